/*
 * Checks which changes of state the printer state accepts, that it raises its event for accepted
 * changes only, and that some reply messages carry no parameters. A fresh state is first led to a
 * starting point along allowed changes, then asked for one more change, and the answer, the
 * resulting state and the event are compared with a table.
 */
#include "server/fabrivo/printer/PrinterState.h"

#include "ipc/messages/SystemMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Fabrivo::Server::PrinterState;
using S = TrevSDK::IPC::Message_PrinterState;

/// Brings a fresh state to `target` along allowed changes.
void Reach(PrinterState& state, S::EFinalState target)
{
    // Relies on the order of the enumerators: the disconnected state is below idle and needs no
    // step, while every other target goes through idle first.
    if (target >= S::EIdle) {
        ASSERT_TRUE(state.SetState(S::EIdle));
    }
    if (target == S::EGenerating || target == S::EPaused) {
        ASSERT_TRUE(state.SetState(S::EGenerating));
    }
    if (target == S::EPrinting) {
        ASSERT_TRUE(state.SetState(S::EPrinting));
    }
    if (target == S::EPaused) {
        ASSERT_TRUE(state.SetState(S::EPaused));
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(state.GetState(), target);
}

TEST(PrinterStateTest, AcceptsExactlyTheChangesOfTheTable)
{
    // allowed[from][to] for 1..5; 0 and 6 are never allowed.
    bool const allowed[6][6] = {
        {},
        {false, true, true, false, false, false},
        {false, true, true, true, true, false},
        {false, true, true, true, true, true},
        {false, true, true, false, true, true},
        {false, true, true, true, true, true},
    };
    for (int from = 1; from <= 5; ++from) {
        for (int to = 0; to <= 6; ++to) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            PrinterState state;
            Reach(state, static_cast<S::EFinalState>(from));
            // The handler is added after Reach, so the changes made on the way are not recorded.
            std::vector<std::pair<int, int>> seen;
            state.Event_PrinterStateChanged().AddHandler(
                [&](S::EFinalState o, S::EFinalState n) { seen.emplace_back(o, n); });
            // The range is tested before the table is read, because a `to` of 6 lies outside its
            // six columns. Setting the current state again is allowed throughout, for example 3 to
            // 3, and raises the event as well.
            bool const expected = to >= 1 && to <= 5 && allowed[from][to];
            EXPECT_EQ(state.SetState(static_cast<S::EFinalState>(to)), expected);
            EXPECT_EQ(state.GetState(), expected ? to : from);
            if (expected)
                EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{from, to}}));
            else
                EXPECT_TRUE(seen.empty());
        }
    }
}

TEST(PrinterStateTest, StartsDisconnectedAndAHandlerMaySetTheStateAgain)
{
    PrinterState state;
    EXPECT_EQ(state.GetState(), S::EDisconnected);
    // The inner SetState raises the event again, this time with EPaused, which fails the condition
    // and ends the recursion. The outer call still returns true, although the state has moved on
    // from the one it set.
    state.Event_PrinterStateChanged().AddHandler([&](S::EFinalState, S::EFinalState n) {
        if (n == S::EPrinting)
            state.SetState(S::EPaused);
    });
    ASSERT_TRUE(state.SetState(S::EIdle));
    ASSERT_TRUE(state.SetState(S::EPrinting));
    EXPECT_EQ(state.GetState(), S::EPaused);
}

TEST(ReplyMessages, StopClientAndConfigureResponsesTravelWithoutParameters)
{
    // A null parameter set is how these messages say that they have nothing to carry besides their
    // name.
    EXPECT_EQ(TrevSDK::IPC::BP_Message_System_StopClientResponse().GetMessageParameterSet(), nullptr);
    EXPECT_EQ(TrevSDK::IPC::BP_Message_SystemConfigureResponse().GetMessageParameterSet(), nullptr);
    EXPECT_EQ(TrevSDK::IPC::BP_Message_System_StopClientResponse().GetName(), "System.StopClient.Response");
}

} // namespace
