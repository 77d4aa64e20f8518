// The printer's own knob hands pause and cancel to the host ("//action:pause", "//action:cancel"), as
// Marlin's host actions do: the host follows them as if the user had pressed Pause or Stop, the state
// shows it, and a heating wait met after such a pause still ends. On both roads and both firmwares.
#include "PrintRoads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace Fabrivo::Printer;
using namespace PrinterTest;

namespace
{
struct KnobCase
{
    char const* name;
    std::vector<std::string> options;
    bool userResumes; ///< the test presses Resume once the print is paused
    float final;      ///< the print's final report
    bool all;         ///< every file move once and in order; otherwise an exact beginning of them
    int heatAt = 500; ///< the file line (from 0) that waits for the nozzle, "M109 S200"
};

struct KnobRun
{
    KnobCase row;
    EVendor vendor;
    Road road;
};

std::string KnobRunName(KnobRun const& run)
{
    std::string name = std::string(run.vendor == EVendor::Repetier ? "Repetier_" : "Marlin_") + run.row.name +
                       (run.road == Road::Driver ? "_driver" : "");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void PrintTo(KnobRun const& run, std::ostream* out)
{
    *out << KnobRunName(run);
}

// The file's own moves as the printer recorded them: the parking and return moves of a pause carry no E.
std::vector<std::string> KnobFileMoves(std::vector<std::string> const& recorded)
{
    std::vector<std::string> moves;
    for (auto const& l : recorded)
        if (l.rfind("G1 ", 0) == 0 && l.find(" E") != std::string::npos)
            moves.push_back(l);
    return moves;
}

struct SeenStates
{
    std::mutex mutex;
    std::vector<EState> seen;
    std::function<void(EState)> Callback()
    {
        return [this](EState s) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(s);
        };
    }
    bool Saw(EState state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(seen.begin(), seen.end(), state) != seen.end();
    }
};

class PrinterKnob : public testing::TestWithParam<KnobRun>
{
};

TEST_P(PrinterKnob, PauseAndCancelFromThePrinterAreFollowedAndShown)
{
    KnobRun const& run = GetParam();
    auto options = run.row.options;
    if (run.vendor == EVendor::Repetier)
        options.insert(options.end(), {"--mode", "repetier"});
    FakePrinter fake(std::string("knob-") + run.row.name, options);
    CommunicationTimings timings = QuickTimings();
    timings.temperaturePollMs = 200;
    SeenStates states;
    Final final;
    std::unique_ptr<Printing> c;
    if (run.road == Road::Driver)
        c = std::make_unique<ThroughDriver>(fake, run.vendor, timings, std::string("knob-") + run.row.name);
    else
        c = std::make_unique<ThroughCommunication>(fake, run.vendor, timings);
    ASSERT_TRUE(c->Started());
    c->SetStateCallback(states.Callback());
    auto lines = FileLines(1000);
    lines[static_cast<std::size_t>(run.row.heatAt)] = "M109 S200";
    c->Print(lines, final.Callback());
    if (run.row.userResumes)
    {
        ASSERT_TRUE(WaitUntil([&] { return c->State() == EState::Paused; }))
            << "the printer's pause was not followed";
        c->Resume();
    }
    ASSERT_TRUE(final.Wait(std::chrono::seconds(30))) << "no final report";
    EXPECT_EQ(final.value, run.row.final) << c->Failure();
    // Only the knob's cancel has a reason, which tells its stop from the user's.
    EXPECT_EQ(c->Failure(), run.row.final == 0.0f ? kStoppedAtThePrinterText : "");
    if (run.row.final == 1.0f)
        EXPECT_TRUE(states.Saw(EState::Paused)) << "the pause was not shown";

    auto const expected = ExpectedMoves(lines, run.vendor);
    auto const executed = KnobFileMoves(fake.Recorded());
    if (run.row.all)
        EXPECT_TRUE(executed == expected) << executed.size() << " of " << expected.size() << " moves";
    else
    {
        ASSERT_LT(executed.size(), expected.size());
        EXPECT_GT(executed.size(), 0u);
        EXPECT_TRUE(std::equal(executed.begin(), executed.end(), expected.begin()))
            << "not the file's beginning";
    }
    EXPECT_TRUE(WaitUntil([&] { return c->State() == EState::Idle; }));
    c->SetStateCallback({});
}

// clang-format off
std::vector<KnobCase> const kKnob = {
    // The printer says "wait" while idle more often than the host probes for a lost reply (NO_TIMEOUTS sends one a
    // second, the host probes after 2.5 s): only the temperature polls bring the reports that end a heating wait.
    // Paused at file line 300 and resumed by the user; the heating wait of line 500 comes after it.
    KnobCase{"pause-user-resumes", {"--action-on", "Y300 E", "--action", "pause", "--wait-idle", "0.05"}, true, 1.0f,
             true},
    // The knob pauses, and resumes once the head is parked.
    KnobCase{"pause-knob-resumes", {"--action-on", "Y300 E", "--action", "pause", "--action-resume-on", "G28"},
             false, 1.0f, true},
    // Paused while the file waits for the nozzle: the wait ends, then the pause is taken.
    KnobCase{"pause-during-heating-wait", {"--action-on", "M104 S200", "--action", "pause", "--wait-idle", "0.05"},
             true, 1.0f, true},
    KnobCase{"cancel", {"--action-on", "Y300 E", "--action", "cancel"}, false, 0.0f, false},
};
// clang-format on

std::vector<KnobRun> KnobRuns()
{
    std::vector<KnobRun> runs;
    for (EVendor const vendor : {EVendor::Marlin, EVendor::Repetier})
        for (Road const road : {Road::Communication, Road::Driver})
            for (auto const& row : kKnob)
                runs.push_back(KnobRun{row, vendor, road});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Firmware, PrinterKnob, testing::ValuesIn(KnobRuns()),
                         [](auto const& info) { return KnobRunName(info.param); });
// The user's Pause during a print parks the printer on either road: the state shows it, and Resume prints the
// rest of the file, every move once and in order.
class UserPause : public testing::TestWithParam<Road>
{
};

TEST_P(UserPause, PausesThePrintAndResumeFinishesIt)
{
    Road const road = GetParam();
    // Each move takes the printer 2 ms, so the file lasts about two seconds and the pause comes well before its end.
    FakePrinter fake(road == Road::Driver ? "user-pause-driver" : "user-pause", {"--move-time", "0.002"});
    SeenStates states;
    Final final;
    std::unique_ptr<Printing> c;
    if (road == Road::Driver)
        c = std::make_unique<ThroughDriver>(fake, EVendor::Marlin, QuickTimings(), "user-pause-driver");
    else
        c = std::make_unique<ThroughCommunication>(fake, EVendor::Marlin, QuickTimings());
    ASSERT_TRUE(c->Started());
    c->SetStateCallback(states.Callback());
    auto lines = FileLines(1000);
    c->Print(lines, final.Callback());
    ASSERT_TRUE(WaitUntil([&] { return KnobFileMoves(fake.Recorded()).size() >= 50; }));
    c->Pause();
    ASSERT_TRUE(WaitUntil([&] { return c->State() == EState::Paused; })) << "the pause was not taken";
    EXPECT_LT(KnobFileMoves(fake.Recorded()).size(), 1000u);
    c->Resume();
    ASSERT_TRUE(final.Wait(std::chrono::seconds(60))) << "no final report";
    EXPECT_EQ(final.value, 1.0f) << c->Failure();
    EXPECT_TRUE(states.Saw(EState::Paused));
    EXPECT_TRUE(KnobFileMoves(fake.Recorded()) == ExpectedMoves(lines, EVendor::Marlin));
    EXPECT_TRUE(WaitUntil([&] { return c->State() == EState::Idle; }));
    c->SetStateCallback({});
}

INSTANTIATE_TEST_SUITE_P(Roads, UserPause, testing::Values(Road::Communication, Road::Driver),
                         [](auto const& info) { return info.param == Road::Driver ? "driver" : "communication"; });
} // namespace
