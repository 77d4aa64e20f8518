// Prints through firmware faults of the fake printer: each case checks what the printer executed
// against the file (all of it once and in order, the exact beginning before a halt or a restart, or
// nothing) and the host's final report with its message. The rows of the firmware's own habits run
// through the printer driver as well.
#include "PrintRoads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

using namespace Fabrivo::Printer;
using namespace PrinterTest;

namespace
{
enum class PrinterExecuted
{
    All,    ///< every line once, in order
    Prefix, ///< the file's first lines, none missing, none twice, and not all of them
    None,   ///< no line of the file
};

struct FirmwareFault
{
    char const* name;
    std::vector<std::string> options;
    int lines;
    PrinterExecuted executed;
    float final;
    char const* message;      ///< part of the print's failure text; empty: none
    EState after;             ///< the connection's state once the print ended
    double seconds;           ///< the print ends within this time
    bool longLine = false;    ///< line 58 is an M117 too long for a 95-character line buffer
    bool realTimings = false; ///< the waits of a real printer (lost replies cost 2.5 s)
    int hostLineBuffer = 95;  ///< what the host takes the printer's line buffer for
    std::vector<std::string> repetierOptions = {}; ///< added for Repetier firmware (a later option wins)
    bool refusedInTextModeOnly = false; ///< a binary packet carries the line whole: Repetier prints all
    bool throughDriver = false;         ///< also printed through the printer driver, from a parsed file
    /// Lines of the file given instead: (index from 0, text).
    std::vector<std::pair<int, std::string>> fileLines = {};
};

// A row as the firmware meets it: Repetier's runs the fake printer in its binary mode.
struct FaultRun
{
    FirmwareFault row;
    EVendor vendor;
    Road road = Road::Communication;
    std::vector<std::string> Options() const
    {
        auto options = row.options;
        if (vendor == EVendor::Repetier)
        {
            options.insert(options.end(), {"--mode", "repetier"});
            options.insert(options.end(), row.repetierOptions.begin(), row.repetierOptions.end());
        }
        return options;
    }
    bool PrintsAll() const { return vendor == EVendor::Repetier && row.refusedInTextModeOnly; }
    PrinterExecuted Executed() const { return PrintsAll() ? PrinterExecuted::All : row.executed; }
    float FinalReport() const { return PrintsAll() ? 1.0f : row.final; }
    char const* Message() const { return PrintsAll() ? "" : row.message; }
};

std::string CaseName(FaultRun const& run)
{
    return std::string(run.row.name) + (run.vendor == EVendor::Repetier ? " (Repetier)" : "") +
           (run.road == Road::Driver ? " (driver)" : "");
}

void PrintTo(FaultRun const& run, std::ostream* out)
{
    *out << CaseName(run) << (run.vendor == EVendor::Repetier ? "" : " (Marlin)");
}

std::vector<std::string> FaultFileLines(FirmwareFault const& c)
{
    auto lines = FileLines(c.lines);
    if (c.longLine)
        lines[57] = "M117 " + std::string(85, 'x');
    for (auto const& [index, text] : c.fileLines)
        lines[static_cast<std::size_t>(index)] = text;
    return lines;
}

class PrintFaults : public testing::TestWithParam<FaultRun>
{
};

TEST_P(PrintFaults, PrinterExecutesTheFileOrAnExactBeginningAndTheHostSaysWhy)
{
    FaultRun const& run = GetParam();
    FirmwareFault const& row = run.row;
    FakePrinter fake(std::string("fault-") + row.name, run.Options());
    CommunicationTimings timings = row.realTimings ? CommunicationTimings{} : QuickTimings();
    timings.temperaturePollMs = 200;
    timings.lineBufferSize = row.hostLineBuffer;
    // Before the connection, whose threads call them until it goes.
    WrittenLines counter;
    Final final;
    Final refused;
    std::unique_ptr<Printing> c;
    if (run.road == Road::Driver)
        c = std::make_unique<ThroughDriver>(fake, run.vendor, timings, std::string("fault-") + row.name);
    else
        c = std::make_unique<ThroughCommunication>(fake, run.vendor, timings);
    ASSERT_TRUE(c->Started());
    c->SetLogCallback(counter.Callback());
    auto lines = FaultFileLines(row);
    auto const start = std::chrono::steady_clock::now();
    c->Print(lines, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(static_cast<int>(row.seconds) + 1))) << "no final report";
    double const took = std::chrono::duration<double>(final.when - start).count();
    EXPECT_EQ(final.value, run.FinalReport());
    EXPECT_LT(took, row.seconds);
    std::string const failure = c->Failure();
    if (*run.Message() == '\0')
        EXPECT_EQ(failure, "");
    else
        EXPECT_NE(failure.find(run.Message()), std::string::npos) << failure;

    // The printer's own log: the file lines it executed (moves; the long line is an M117).
    auto const expected = ExpectedMoves(lines, run.vendor);
    auto const accepted = AcceptedMoves(fake);
    // Read by bench/printhost/compare_printcore.py.
    std::cout << "[ fault case ] " << CaseName(run) << ": " << lines.size() << " lines, " << accepted.size()
              << " moves executed, " << counter.resendRequests << " resend requests, final " << final.value
              << " after " << took << " s; " << failure << "\n";
    switch (run.Executed())
    {
    case PrinterExecuted::All:
        EXPECT_TRUE(accepted == expected) << accepted.size() << " of " << expected.size() << " moves";
        break;
    case PrinterExecuted::Prefix:
        ASSERT_LT(accepted.size(), expected.size());
        EXPECT_GT(accepted.size(), 0u);
        EXPECT_TRUE(std::equal(accepted.begin(), accepted.end(), expected.begin()))
            << "not the file's beginning";
        break;
    case PrinterExecuted::None:
        EXPECT_TRUE(accepted.empty()) << accepted.size() << " moves";
        break;
    }
    // After a restart the printer got no more of the file.
    auto const recorded = fake.Recorded();
    auto const restart = std::find(recorded.begin(), recorded.end(), "RESTART");
    if (restart != recorded.end())
        EXPECT_TRUE(
            std::none_of(restart, recorded.end(), [](auto const& l) { return l.rfind("G1 ", 0) == 0; }));

    for (int i = 0; i < 200 && c->State() != row.after; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(c->State(), row.after);
    if (row.after == EState::Halted)
    {
        // Nothing more goes to a halted printer: no polls, no new print.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        int const before = counter.sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(counter.sent, before) << "the host went on writing to a halted printer";
        std::vector<std::string> again = {"G1 X1"};
        c->Print(again, refused.Callback());
        ASSERT_TRUE(refused.Wait(std::chrono::seconds(1)));
        EXPECT_EQ(refused.value, -1.0f);
        EXPECT_NE(c->Failure().find(kHaltedText), std::string::npos);
    }
    c->ResetLogCallback();
}

// clang-format off
std::vector<FirmwareFault> const kFaults = {
    FirmwareFault{"clean", {}, 2000, PrinterExecuted::All, 1.0f, "", EState::Idle, 30},
    FirmwareFault{"rs-form", {"--corrupt", "0.01", "--resend-form", "rs", "--seed", "5"}, 3000, PrinterExecuted::All,
                  1.0f, "", EState::Idle, 60},
    // Every resend would wait 2.5 s for the lost reply: 60 of them would take 150 s.
    FirmwareFault{"no-ok-after-resend", {"--corrupt", "0.02", "--no-resend-ok", "--seed", "9"}, 3000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 40, false, true},
    FirmwareFault{"lost-ok-while-waiting", {"--lose-ok", "0.01", "--wait-idle", "0.01", "--seed", "4"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 60},
    FirmwareFault{"lost-ok-under-autoreport", {"--lose-ok", "0.01", "--autoreport", "0.01", "--seed", "6"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 60},
    FirmwareFault{"halt", {"--halt-after", "300"}, 1000, PrinterExecuted::Prefix, -1.0f,
                  "Error:Printer halted. kill() called!", EState::Halted, 30},
    FirmwareFault{"thermal-runaway",
                  {"--halt-after", "200", "--halt-text", "Error:Thermal Runaway, system stopped! Heater_ID: 0"}, 1000,
                  PrinterExecuted::Prefix, -1.0f, "Thermal Runaway, system stopped! Heater_ID: 0", EState::Halted, 30},
    FirmwareFault{"printer-stopped",
                  {"--halt-after", "100", "--halt-text",
                   "Error:Printer stopped due to errors. Fix the error and use M999 to restart."},
                  1000, PrinterExecuted::Prefix, -1.0f, "Printer stopped due to errors", EState::Halted, 30},
    FirmwareFault{"restart", {"--reset-after", "300"}, 1000, PrinterExecuted::Prefix, -1.0f, "printer restarted",
                  EState::Idle, 30},
    // A binary packet carries the display text whole (cut to 79 characters): only the text line is refused.
    FirmwareFault{"line-too-long", {"--line-buffer", "95"}, 200, PrinterExecuted::None, -1.0f, "Line 58 ", EState::Idle,
                  10, true, false, 95, {}, true},
    // Repetier's firmware keeps 64 bytes of a packet: the display line's packet of 90 is refused every time.
    FirmwareFault{"resend-limit", {"--line-buffer", "95"}, 200, PrinterExecuted::Prefix, -1.0f,
                  "line 58 of the file (M117 xxx", EState::Idle, 30, true, false, 1000, {"--line-buffer", "64"}},
    // Lost packets or lines: at given arrivals, at 0.5 %, and with a command buffer of four.
    FirmwareFault{"lost-at-lines", {"--drop-at", "100,101,500,997"}, 1000, PrinterExecuted::All, 1.0f, "",
                  EState::Idle, 30},
    FirmwareFault{"lost-half-percent", {"--drop", "0.005", "--seed", "12"}, 1000, PrinterExecuted::All, 1.0f, "",
                  EState::Idle, 30},
    FirmwareFault{"buffer-of-four-lost-packet", {"--buffer", "4", "--drop-at", "300"}, 1000, PrinterExecuted::All,
                  1.0f, "", EState::Idle, 30},
    FirmwareFault{"lost-ok-without-wait", {"--lose-ok", "0.01", "--wait-idle", "0", "--seed", "8"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 60},
    FirmwareFault{"wait-while-busy", {"--spurious-wait", "0.02", "--seed", "10"}, 1000, PrinterExecuted::All, 1.0f, "",
                  EState::Idle, 30},
    // Damaged lines or packets.
    FirmwareFault{"damaged-1-percent", {"--corrupt", "0.01", "--seed", "13"}, 1000, PrinterExecuted::All, 1.0f, "",
                  EState::Idle, 30},
    FirmwareFault{"damaged-10-percent", {"--corrupt", "0.1", "--seed", "14"}, 1000, PrinterExecuted::All, 1.0f, "",
                  EState::Idle, 60},
    FirmwareFault{"damaged-1-percent-20000-lines", {"--corrupt", "0.01", "--seed", "15"}, 20000, PrinterExecuted::All,
                  1.0f, "", EState::Idle, 120},
    // The firmware's own habits. Repetier discards the lines after a refused one with "skip N" while it waits
    // for the line it asked for; Marlin has no such habit and meets the same damage without it.
    FirmwareFault{"skip-while-waiting-1-percent", {"--corrupt", "0.01", "--seed", "16", "--skip-while-waiting"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {}, false, true},
    FirmwareFault{"skip-while-waiting-10-percent", {"--corrupt", "0.1", "--seed", "17", "--skip-while-waiting"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 60, false, false, 95, {}, false, true},
    // File line 996 damaged and its resent copy lost: the lines after it, in flight, are skipped; and the same
    // at the last line of the file.
    FirmwareFault{"skip-while-waiting-resent-copy-lost-in-the-last-five",
                  {"--skip-while-waiting", "--target", "Y995 E", "--target-faults", "corrupt,drop"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {}, false, true},
    FirmwareFault{"skip-while-waiting-resent-copy-lost-at-the-last-line",
                  {"--skip-while-waiting", "--target", "Y999 E", "--target-faults", "corrupt,drop"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {}, false, true},
    // A lost packet, and line noise hides the printer's request for it. Repetier repeats its request every 0.2 s
    // while it waits, and line noise hides those too; Marlin asks once, at the next line, and that request is
    // the one hidden. No "wait" says that the printer is idle.
    FirmwareFault{"resend-request-lost", {"--drop-at", "300", "--wait-idle", "0", "--garble-reply", "Resend:"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {"--garble-times", "1000"}, false,
                  true},
    FirmwareFault{"resend-request-lost-skip-while-waiting",
                  {"--drop-at", "300", "--wait-idle", "0", "--garble-reply", "Resend:", "--skip-while-waiting"}, 1000,
                  PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {"--garble-times", "1000"}, false,
                  true},
    // Repetier's "ok 300" arrives as "ok 800", beyond the last line written, and a packet is damaged later
    // (file line 400); Marlin's oks name no line, and only the damage meets it.
    FirmwareFault{"garbled-ok-number", {"--change-digit", "ok 300", "--target", "Y399 E", "--target-faults", "corrupt"},
                  1000, PrinterExecuted::All, 1.0f, "", EState::Idle, 30, false, false, 95, {}, false, true},
    // Habits of Marlin boards. A reset glitches the line: a byte of noise before the restart's "start", or
    // the banner lost whole, after which the restarted printer asks for line 1, which it had taken.
    FirmwareFault{"restart-with-noise", {"--reset-after", "400", "--reset-noise", "ff"}, 1000,
                  PrinterExecuted::Prefix, -1.0f, "printer restarted", EState::Idle, 30, false, false, 95, {}, false,
                  true},
    FirmwareFault{"restart-banner-lost", {"--reset-after", "400", "--reset-banner-lost"}, 1000,
                  PrinterExecuted::Prefix, -1.0f, "which it had already taken", EState::Idle, 30, false, false, 95,
                  {}, false, true},
    // The board resets when its port opens and its bootloader takes nothing for 1.5 s.
    FirmwareFault{"reset-on-open", {"--reset-on-open", "1.5"}, 300, PrinterExecuted::All, 1.0f, "", EState::Idle,
                  30, false, false, 95, {}, false, true},
    // A two-nozzle file on a printer whose reports carry one nozzle: the wait for the second ends the print.
    FirmwareFault{"second-nozzle-never-reported", {}, 300, PrinterExecuted::Prefix, -1.0f, "nozzle 2",
                  EState::Idle, 30, false, false, 95, {}, false, true, {{100, "T1"}, {101, "M109 S200"}}},
    // One damaged byte in the unnumbered "M110 N0" that restarts the numbering after 65000 lines; a binary
    // packet of it is refused by its checksum and goes again.
    FirmwareFault{"numbering-restart-damaged", {"--target", "M110 N0", "--target-faults", "corrupt", "--seed", "3"},
                  65100, PrinterExecuted::Prefix, -1.0f, "of the file (G1 X", EState::Idle, 60, false, false, 95,
                  {}, true}};
// clang-format on

std::vector<FaultRun> Runs()
{
    std::vector<FaultRun> runs;
    for (EVendor const vendor : {EVendor::Marlin, EVendor::Repetier})
        for (auto const& row : kFaults)
        {
            runs.push_back(FaultRun{row, vendor});
            if (row.throughDriver)
                runs.push_back(FaultRun{row, vendor, Road::Driver});
        }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Firmware, PrintFaults, testing::ValuesIn(Runs()), [](auto const& info) {
    std::string name = std::string(info.param.vendor == EVendor::Repetier ? "Repetier_" : "Marlin_") +
                       info.param.row.name + (info.param.road == Road::Driver ? "_driver" : "");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});
} // namespace
