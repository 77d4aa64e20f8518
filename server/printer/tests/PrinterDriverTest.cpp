/*
 * Runs the printer driver against a fake printer on a port of its own and compares the lines that
 * printer recorded with those each call should send. Most tests start from one fixture that
 * connects on construction; the tests on missing or failing connections create the driver
 * themselves. Commands travel to the fake printer asynchronously, so the tests wait for a line
 * count, a value or a final report with an upper time limit before they compare. Files to print
 * are written to a scratch folder, parsed to the end and only then handed to the driver.
 */
#include "CommunicationRig.h"
#include "ParseAndWait.h"

#include "server/printer/IOAdapter.h"
#include "server/printer/IPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>

using namespace Fabrivo::Printer;
using PrinterTest::FakePrinter;
using PrinterTest::QuickTimings;

namespace
{
// A fake printer with a driver already connected to it. The constructor does not check the
// outcome, so tests that depend on the connection first assert that the state is Idle.
struct Driver
{
    // Declared before the driver because the driver is built from the fake printer's paths; in
    // reverse, the driver is destroyed first, while its port still exists.
    FakePrinter fake;
    std::unique_ptr<IPrinter> printer;
    explicit Driver(std::string const& name, EVendor vendor = EVendor::Marlin,
                    std::vector<std::string> options = {})
        : fake(name, options),
          printer(CreateNewPrinter(PortLocations{fake.Sys(), fake.Dev()}, QuickTimings()))
    {
        printer->SetVendorId(vendor);
        printer->Connect(fake.Port(), 115200);
    }
    // The commands the printer accepted after the connection's own, without M80 and M105.
    std::vector<std::string> Sent(std::size_t expected)
    {
        // Polls for at most about 3 s (300 rounds of 10 ms) and then returns whatever has arrived,
        // so callers check the size before indexing. M110 is filtered out as well. The list starts
        // anew each round because the record is read from its beginning every time.
        std::vector<std::string> sent;
        for (int i = 0; i < 300; ++i)
        {
            sent.clear();
            for (auto const& l : fake.Recorded())
                if (l != "M80" && l != "M110" && l.rfind("M105", 0) != 0)
                    sent.push_back(l);
            if (sent.size() >= expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return sent;
    }
};

TEST(PrinterDriver, ConnectsAndReportsIdle)
{
    Driver d("drv-connect");
    // There is no waiting here: Connect returns only once its outcome is settled.
    EXPECT_EQ(d.printer->GetState(), EState::Idle);
    d.printer->Disconnect();
    EXPECT_EQ(d.printer->GetState(), EState::Disconnected);
}

// Every case runs on the same connected printer, one after the other. An empty list means that the
// call must send nothing, which the marker command after each case makes provable without waiting
// for a timeout.
TEST(PrinterDriver, CommandTexts)
{
    struct Case
    {
        char const* what;
        std::function<void(IPrinter&)> act;
        std::vector<std::string> lines;
    };
    std::vector<Case> const cases = {
        {"nozzle", [](IPrinter& p) { p.SetNozzleTemperature(210, 1); }, {"M104 T1 S210.00"}},
        {"bed", [](IPrinter& p) { p.SetBedTemperature(60); }, {"M140 S60.00"}},
        {"fan 100", [](IPrinter& p) { p.SetFanSpeed(100); }, {"M106 S255"}},
        {"fan 150", [](IPrinter& p) { p.SetFanSpeed(150); }, {"M106 S255"}},
        {"fan -5", [](IPrinter& p) { p.SetFanSpeed(-5); }, {"M106 S0"}},
        {"fan 20", [](IPrinter& p) { p.SetFanSpeed(20); }, {"M106 S51"}},
        {"home x z", [](IPrinter& p) { p.Home(true, false, true); }, {"G28 X Z"}},
        {"home none", [](IPrinter& p) { p.Home(false, false, false); }, {}},
        {"relative zero move", [](IPrinter& p) { p.Move(0, 0, 0, false); }, {}},
        {"absolute zero move",
         [](IPrinter& p) { p.Move(0, 0, 0, true); },
         {"G90", "G1  X0.00 Y0.00 Z0.00 F1000.00"}},
        {"relative move, then absolute",
         [](IPrinter& p) {
             // Each move sends its own mode line, G91 for relative and G90 for absolute, so
             // neither depends on the mode that an earlier command left.
             p.Move(1.5f, 0, -2, false);
             p.Move(3, 4, 5, true);
         },
         {"G91", "G1  X1.50 Y0.00 Z-2.00 F1000.00", "G90", "G1  X3.00 Y4.00 Z5.00 F1000.00"}},
        {"reset position",
         [](IPrinter& p) { p.ResetAbsolutePosition(1, 2.5f, 0, -4.25f); },
         {"G92 X1.00 Y2.50 Z0.00 E-4.25"}},
        {"calibrate other vendor",
         [](IPrinter& p) {
             // The vendor is put back to Marlin afterwards because the later cases share this
             // printer.
             p.SetVendorId(EVendor::Other);
             p.CalibrateXYOffset(12.7f, -3.2f, 1);
             p.SetVendorId(EVendor::Marlin);
         },
         {}},
        {"extrude",
         [](IPrinter& p) { p.ExtrudeFilament(5, 0.5f, 0); },
         {"T0", "G91", "G1  E5.00 F1.00", "G90"}},
        {"calibrate marlin",
         [](IPrinter& p) { p.CalibrateXYOffset(12.7f, -3.2f, 1); },
         {"M50 X12.70 Y-3.20", "M500"}},
        {"platform",
         [](IPrinter& p) {
             // The speed set here appears as the feed rate of the platform move. It belongs to the
             // shared printer, so the moves that expect F1000.00 stand before this case.
             p.SetSpeed(3000);
             p.CalibratePlatform(10, 20);
         },
         {"G90", "G1  X10.00 Y20.00 F3000.00"}},
        {"nan dropped", [](IPrinter& p) { p.SetBedTemperature(std::nanf("")); }, {}},
        {"inf move dropped",
         [](IPrinter& p) { p.Move(std::numeric_limits<float>::infinity(), 0, 0, true); },
         {}},
        {"manual", [](IPrinter& p) { p.ExecuteManualCommand("M117 hi"); }, {"M117 hi"}},
    };
    Driver d("drv-commands");
    ASSERT_EQ(d.printer->GetState(), EState::Idle);
    // Counts the recorded lines already checked, markers included; the lines of the current case
    // start at this index.
    std::size_t seen = 0;
    for (auto const& c : cases)
    {
        c.act(*d.printer);
        d.printer->SetTool(7); // a marker that ends each case
        // Waits for the case's own lines plus the marker. For a case that sends nothing this is
        // just the marker, and an unexpected line would take its place or stand before it, failing
        // the checks below.
        auto const sent = d.Sent(seen + c.lines.size() + 1);
        ASSERT_GE(sent.size(), seen + c.lines.size() + 1) << c.what;
        // Drops the earlier cases in front and the marker at the end. The size assertion above
        // keeps both iterators within the list.
        std::vector<std::string> const got(sent.begin() + static_cast<long>(seen), sent.end() - 1);
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ(sent.back(), "T7") << c.what;
        seen = sent.size();
    }
}

TEST(PrinterDriver, RepetierCalibrationAndOtherVendors)
{
    Driver d("drv-repetier", EVendor::Repetier, {"--mode", "repetier"});
    ASSERT_EQ(d.printer->GetState(), EState::Idle);
    d.printer->CalibrateXYOffset(12.7f, -3.2f, 1);
    // Cutting towards zero makes -12.7 into -12 and -3.7 into -3, where rounding would give -13
    // and -4.
    d.printer->CalibrateXYOffset(-12.7f, -3.7f, 1); // cut towards zero, not rounded
    d.printer->SetTool(7);
    // Two calibrations write two values each, x and then y, and the marker makes five lines.
    auto const sent = d.Sent(5);
    ASSERT_GE(sent.size(), 5u);
    // The binary packets as the printer decoded them.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 5, sent.end()),
              (std::vector<std::string>{"M206 T2 S12 P331", "M206 T2 S-3 P335", "M206 T2 S-12 P331",
                                        "M206 T2 S-3 P335", "T7"}));
}

TEST(PrinterDriver, RepetierTwoNozzleCalibrationReadsTheEepromOffsetsAndWritesTheCorrectedOnes)
{
    Driver d("drv-calibrate", EVendor::Repetier, {"--mode", "repetier"});
    ASSERT_EQ(d.printer->GetState(), EState::Idle);
    // As the server calibrates: M205 makes the printer report its EEPROM, the offsets are polled until
    // they are known, and the offsets with the chosen steps are written back.
    auto const report = [&](float& x, float& y) {
        // The answer to M205 arrives later on the connection, so the offsets are polled; x and y
        // are filled through the references once they are known.
        d.printer->ExecuteManualCommand("M205");
        return PrinterTest::WaitUntil([&] { return d.printer->GetXYOffsets(x, y); });
    };
    float x = 0;
    float y = 0;
    ASSERT_TRUE(report(x, y));
    EXPECT_EQ(x, -1219.0f); // the fake printer's positions 331 and 335
    EXPECT_EQ(y, 37.0f);
    // The new offsets are absolute values, the reported ones plus the correction: -1219 + 8 =
    // -1211 and 37 - 15 = 22.
    d.printer->CalibrateXYOffset(x + 8, y - 15, 1);
    ASSERT_TRUE(report(x, y));
    EXPECT_EQ(x, -1211.0f);
    EXPECT_EQ(y, 22.0f);
}

// Sends a file of 1000 lines through the whole driver while some packets are damaged. Comparing
// the accepted moves as a sequence catches a lost line, a repeated one and a wrong order alike.
TEST(PrinterDriver, RepetierPrintAtOnePercentDamagedPacketsExecutesEveryLineOnce)
{
    Driver d("drv-damaged", EVendor::Repetier, {"--mode", "repetier", "--corrupt", "0.01", "--seed", "21"});
    ASSERT_EQ(d.printer->GetState(), EState::Idle);
    auto const lines = PrinterTest::FileLines(1000);
    std::string const dir = PrinterTest::ScratchDir("drv-damaged-file");
    std::string const path = dir + "/part.gcode";
    {
        // The inner block closes the stream, so the file is complete on disk before it is parsed.
        std::ofstream out(path);
        for (auto const& line : lines)
            out << line << "\n";
    }
    auto file = CreateGCodeFile();
    PrinterTest::ParseAndWait(*file, path);
    PrinterTest::Final final;
    d.printer->PrintGCodeFile(*file, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(final.value, 1.0f);
    EXPECT_TRUE(PrinterTest::AcceptedMoves(d.fake) == PrinterTest::ExpectedMoves(lines, EVendor::Repetier));
    std::error_code error;
    // The overload with an error code does not throw, so a failed cleanup cannot fail the test.
    std::filesystem::remove_all(dir, error);
}

TEST(PrinterDriver, RemainingPrintingTimeIsTheEstimateWithAMargin)
{
    // Two moves of 100 mm at 600 mm/min, ten seconds each: once the last one is written the connection
    // counts ten seconds still to go, and the driver reports them with its margin of 8 %.
    Driver d("drv-remaining");
    ASSERT_EQ(d.printer->GetState(), EState::Idle);
    std::string const dir = PrinterTest::ScratchDir("drv-remaining-file");
    std::string const path = dir + "/part.gcode";
    {
        std::ofstream out(path);
        out << "G1 X100 F600\nG1 X200 F600\n";
    }
    auto file = CreateGCodeFile();
    PrinterTest::ParseAndWait(*file, path);
    PrinterTest::Final final;
    d.printer->PrintGCodeFile(*file, final.Callback());
    // The remaining time is read only after the final report, when both moves have been written
    // and the value is the one worked out above.
    ASSERT_TRUE(final.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(final.value, 1.0f);
    EXPECT_DOUBLE_EQ(d.printer->GetRemainingPrintingTime(), 10.0 * 1.08);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// A driver that was never connected must take every call quietly: commands vanish, queries give
// false or 0, and a print is answered with a failure report.
TEST(PrinterDriver, WithoutConnectionCommandsAreDroppedAndPrintsRefused)
{
    auto printer = CreateNewPrinter();
    EXPECT_EQ(printer->GetState(), EState::Disconnected);
    printer->SetBedTemperature(60);
    float x = 0, y = 0;
    EXPECT_FALSE(printer->GetXYOffsets(x, y));
    EXPECT_EQ(printer->GetRemainingPrintingTime(), 0);
    auto file = CreateGCodeFile();
    // Starts at 5, a value no report should carry, so the -1 below must have come from the
    // callback.
    float final = 5;
    int reports = 0;
    printer->PrintGCodeFile(*file, [&](float p, bool f) {
        if (f)
        {
            final = p;
            ++reports;
        }
    });
    // Checked without waiting: the refusal is reported before PrintGCodeFile returns, and exactly
    // once.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(final, -1.0f);
}

// Each row makes one connection attempt and compares the message word for word. The last row
// succeeds on the same fake printer that was missing or busy before, and its message must be
// empty.
TEST(PrinterDriver, AFailedConnectSaysWhy)
{
    FakePrinter fake("drv-why");
    FakePrinter silent("drv-why-silent", {"--silent"});
    // A board that resets as its port opens, prints its banner and then takes nothing.
    FakePrinter booting("drv-why-booting", {"--reset-on-open", "0.1", "--silent"});
    struct Case
    {
        char const* what;
        FakePrinter* printer;
        std::string port;
        bool holdPort; ///< another program has the port open
        std::string failure;
        int handshakeReadMs = 100;
    };
    for (auto const& row :
         {Case{"no such port", &fake, "/dev/ttyNOPE", false, "The port /dev/ttyNOPE was not found."},
          Case{"port in use", &fake, fake.Port(), true,
               "The port " + fake.Port() + " is in use by another program."},
          Case{"no answer", &silent, silent.Port(), false,
               "The printer on " + silent.Port() + " did not answer."},
          Case{"booted, no answer", &booting, booting.Port(), false,
               "The printer on " + booting.Port() +
                   " restarted as its port was opened and did not answer within 3 s.",
               1000},
          Case{"connected", &fake, fake.Port(), false, ""}})
    {
        SCOPED_TRACE(row.what);
        auto holderLog = CreateLogger("holder");
        // Created inside the loop, so the port is released at the end of each row and the next one
        // finds it free.
        std::unique_ptr<IOAdapter> holder;
        if (row.holdPort)
        {
            holder = std::make_unique<IOAdapter>(*holderLog, row.port, 115200, false, row.printer->Sys(),
                                                 row.printer->Dev());
            if (::geteuid() == 0)
                continue; // root opens past the exclusive claim (see Communication.PortIsOpenedExclusively)
        }
        CommunicationTimings timings = QuickTimings();
        // The booting row is given 1000 ms instead of 100, and its message speaks of 3 s; the
        // limit named there depends on these timings.
        timings.handshakeReadMs = row.handshakeReadMs;
        auto printer = CreateNewPrinter(PortLocations{row.printer->Sys(), row.printer->Dev()}, timings);
        printer->SetVendorId(EVendor::Marlin);
        printer->Connect(row.port, 115200);
        EXPECT_EQ(printer->GetConnectFailure(), row.failure);
        // An empty message and the state Idle must go together: neither a silent failure nor a
        // message on a working connection is accepted.
        EXPECT_EQ(printer->GetState() == EState::Idle, row.failure.empty());
        printer->Disconnect();
    }
}

// The fake printer hangs up after a few lines. The driver first reports Disconnected, and the next
// command then tears the connection down and logs that once.
TEST(PrinterDriver, LostPrinterIsTornDownOnTheNextCommand)
{
    Driver d("drv-lost", EVendor::Marlin, {"--hangup-after", "3"});
    std::vector<LogData> log;
    std::mutex mutex;
    // The callback can run on another thread than the test, hence the lock around the list here
    // and again when it is counted.
    d.printer->SetPrinterCommunicationCallback([&](LogData const& e) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(e);
    });
    d.printer->ExecuteManualCommand("G28");
    d.printer->ExecuteManualCommand("G28");
    // Waits up to 3 s for the loss to be noticed; without this the next command could still meet a
    // connection that looks alive.
    for (int i = 0; i < 300 && d.printer->GetState() != EState::Disconnected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    d.printer->SetBedTemperature(10); // tears the dead connection down
    EXPECT_EQ(d.printer->GetState(), EState::Disconnected);
    // Leaves time for the log entries to arrive, and for a second copy of the message to show up
    // if one were sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](LogData const& e) {
                                return e.text == "Error connecting to existing printer" && e.kind == 3;
                            }),
              1);
}
} // namespace
