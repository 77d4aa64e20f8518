// The public state each connection state shows. The server acts on it: hearing Idle during a print it
// switches every heater off, so a printer warming up for its print must never show Idle.

#include "CommunicationRig.h"

#include "server/printer/PrinterTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Fabrivo::Printer;
using namespace PrinterTest;

namespace
{

using S = EStateInternal;

std::vector<EState> const kEveryPublicState = {EState::None,     EState::Disconnected, EState::Idle,
                                               EState::Printing, EState::Paused,       EState::Halted};

struct ShownRow
{
    S state;
    EState shown; // whatever the state before showed
};

TEST(PublicState, EachSettledStateShowsItsOwnWhateverCameBefore)
{
    std::vector<ShownRow> const rows = {
        {S::Disconnected, EState::Disconnected}, {S::ConnectionLost, EState::Disconnected},
        {S::Connected, EState::Idle},            {S::Heating, EState::Printing},
        {S::Printing, EState::Printing},         {S::Paused, EState::Paused},
    };
    for (auto const& row : rows)
        for (EState previous : kEveryPublicState)
            EXPECT_EQ(PublicStateOf(row.state, previous), row.shown)
                << "state " << static_cast<int>(row.state) << " after " << static_cast<int>(previous);
}

TEST(PublicState, RequestsUnderWayKeepTheStateBeforeThem)
{
    for (S state : {S::Stopping, S::PauseRequested, S::ResumeRequested, S::Disconnecting})
        for (EState previous : kEveryPublicState)
            EXPECT_EQ(PublicStateOf(state, previous), previous)
                << "state " << static_cast<int>(state) << " after " << static_cast<int>(previous);
}

TEST(StateMachine, EachStateIsGrantedOnlyFromTheStatesOfItsRow)
{
    std::vector<S> const every = {S::Disconnected,  S::Connected,      S::Heating,        S::Printing,
                                  S::Paused,        S::Stopping,       S::PauseRequested, S::ResumeRequested,
                                  S::Disconnecting, S::ConnectionLost, S::Halted};
    auto const allBut = [&](std::vector<S> const& refused) {
        std::vector<S> granted;
        for (S s : every)
            if (std::find(refused.begin(), refused.end(), s) == refused.end())
                granted.push_back(s);
        return granted;
    };
    struct Row
    {
        S requested;
        std::vector<S> grantedFrom;
    };
    std::vector<Row> const rows = {
        {S::Disconnected, {S::Disconnecting, S::ConnectionLost}},
        {S::Connected, {S::Disconnected, S::Stopping}},
        {S::Heating, {S::Printing}},
        {S::Printing, {S::Connected, S::Heating, S::ResumeRequested}},
        {S::Paused, {S::PauseRequested}},
        {S::Stopping, {S::Heating, S::Printing, S::Paused}},
        {S::PauseRequested, {S::Printing}},
        {S::ResumeRequested, {S::Paused}},
        {S::Disconnecting, allBut({S::Disconnected})},
        {S::ConnectionLost, allBut({S::Disconnected})},
        // A halted printer takes nothing more: only leaving the connection is left.
        {S::Halted, allBut({S::Disconnected, S::Disconnecting, S::ConnectionLost, S::Halted})},
    };
    ASSERT_EQ(rows.size(), every.size());
    for (auto const& row : rows)
        for (S current : every)
        {
            bool const granted =
                std::find(row.grantedFrom.begin(), row.grantedFrom.end(), current) != row.grantedFrom.end();
            EXPECT_EQ(IsTransitionAllowed(current, row.requested), granted)
                << static_cast<int>(current) << " -> " << static_cast<int>(row.requested);
        }
}

TEST(PublicState, APrintWaitingForItsHeaterShowsPrinting)
{
    // One degree a second: the nozzle stays far from 200 for the whole test.
    FakePrinter fake("heating-state", {"--heat-rate", "1"});
    Connection c(fake);
    ASSERT_TRUE(c.started);
    std::vector<std::string> lines = {"M109 S200", "G1 X10"};
    Final final;
    c.comm->Print(lines, final.Callback());
    // The queue enters the wait before it writes the M104 that replaces M109: once the printer reports
    // the target, the file is held at the heater.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(c.mutex);
        return !c.temperatures.empty() && c.temperatures.back().Nozzle0Target() == 200.0f;
    }));
    EXPECT_EQ(c.comm->GetState(), EState::Printing);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        EXPECT_EQ(c.states, (std::vector<EState>{EState::Idle, EState::Printing}));
    }
    ASSERT_TRUE(c.comm->StopPrinting());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(final.value, 0.0f);
    // The job's end and the state it leaves are told on their own; wait for the state.
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(c.mutex);
        return c.states.back() == EState::Idle;
    })) << "the printer is idle again after the stopped print";
}

} // namespace
