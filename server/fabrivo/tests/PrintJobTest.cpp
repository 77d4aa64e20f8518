/*
 * Runs whole print jobs through the job queue against a fake printer, then two of their steps
 * alone against scripted objects, and checks the statuses that come out. In the job tests a G-code
 * file is written to scratch space, the job is run to its end, and the recorded statuses are read
 * back in order; the last one carries the outcome and the error text. Tests that go through a
 * table of rows give each row its own channel, so statuses of one row cannot mix with those of the
 * next. The step tests call their callbacks on the test's own thread, which lets them compare
 * complete report lists.
 */
#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/JobPrintFile.h"
#include "server/fabrivo/jobs/SubJobGCode.h"

#include "FakePrinter.h"
#include "PrintJobFixture.h"
#include "QueueTestSupport.h"
#include "ServerTestSupport.h"
#include "common/logging/Logging.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <thread>

namespace
{

using namespace PrintJobTest;

TEST_F(PrintFixture, PrintFileJobStreamsEveryLineWithRisingProgress)
{
    PrinterTest::FakePrinter fake("fabrivo-print-ok");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("print.gcode", 300);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(11, "print", path));

    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, Status::ECompletedSuccessfully);
    EXPECT_EQ(statuses.back().message, "Succesfully printed GCode file.");
    EXPECT_DOUBLE_EQ(statuses.back().progress, 1.0);
    // Counts the statuses that are not ERunning. A job may end only once, so the count has to be
    // exactly 1 whatever the number of running reports.
    int finals = 0;
    bool sawDone = false;
    double last = 0;
    for (auto const& s : statuses) {
        // Equal values pass: progress may stand still between two reports but never fall. The
        // first report is compared with 0.
        EXPECT_GE(s.progress, last) << s.message;
        EXPECT_LE(s.progress, 1.0);
        last = s.progress;
        finals += s.status != Status::ERunning;
        if (s.message == "Done printing file.") {
            // The printing share ends the job: its last report is at 1 before the final one.
            EXPECT_NEAR(s.progress, 1.0, 1e-6);
            sawDone = true;
        }
    }
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(sawDone);

    // What the printer accepted, its own polls left out, is the file's command lines.
    auto file = Fabrivo::Printer::CreateGCodeFile();
    // The parse callback opens this latch through a reference, so the latch has to outlive every
    // call of the callback.
    FabrivoTest::Latch parsed;
    file->Parse(path, [&](float, bool done) {
        if (done)
            parsed.Open();
    });
    // An assertion that ends the test here is needed: without the end of parsing, the list read
    // from the file below would not be complete.
    ASSERT_TRUE(parsed.WaitOpen());
    file->StopParsing(); // the parser thread is done with the latch before it goes
    std::vector<std::string> expected;
    file->GetGCodes(expected);
    std::vector<std::string> received;
    // M80 and M110 are dropped only as whole lines, M105 by its first four characters, so a poll
    // with arguments goes too. The comparison holds only as long as the written file has none of
    // these commands itself, since `expected` is not filtered.
    for (auto const& line : fake.Recorded())
        if (line != "M80" && line != "M110" && line.rfind("M105", 0) != 0)
            received.push_back(line);
    EXPECT_EQ(received, expected);
}

TEST_F(PrintFixture, PrintFileJobCarriesTheFilesEstimateAndThenThePrintersRemainingTime)
{
    PrinterTest::FakePrinter fake("fabrivo-print-times");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("times.gcode", 300);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(12, "times", path));
    ASSERT_FALSE(statuses.empty());
    // The error text is added to the failure output because the tests below depend on a print that
    // went through.
    ASSERT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;

    // This message marks the border between the two parts of the job: parsing is over and no line
    // has been reported as printed. Its figures are therefore still those of the file, and serve
    // as the reference for the later reports.
    auto const start = std::find_if(statuses.begin(), statuses.end(),
                                    [](auto const& s) { return s.message == "Printing GCode ."; });
    ASSERT_NE(start, statuses.end());
    // Parsing fills the first 0.02 of the job, and leaves the file's estimate as both times and its filament.
    EXPECT_NEAR(start->progress, 0.02, 1e-6);
    EXPECT_GT(start->estimated, 0);
    EXPECT_DOUBLE_EQ(start->remaining, start->estimated);
    EXPECT_GT(start->filament, 0);
    std::vector<RecordingChannel::Status> printing;
    // The text must match in full, so the start message "Printing GCode ." and the closing "Done
    // printing file." are not counted among the running reports.
    std::copy_if(start, statuses.end(), std::back_inserter(printing),
                 [](auto const& s) { return s.message == "Printing"; });
    ASSERT_FALSE(printing.empty());
    for (auto const& s : printing)
    {
        EXPECT_DOUBLE_EQ(s.estimated, start->estimated) << "the estimate stays the file's";
        EXPECT_GE(s.remaining, 0);
        EXPECT_GE(s.filament, 0);
    }
    // The printer's own figures replace the file's as the print goes on; before its last line it still has
    // time to go.
    EXPECT_TRUE(std::any_of(printing.begin(), printing.end(), [](auto const& s) { return s.remaining > 0; }));
    // Strictly less: if the job kept repeating the file's estimate instead of asking the printer,
    // both values would stay equal to those of the start report and fail here.
    EXPECT_LT(printing.back().remaining, start->remaining);
    EXPECT_LT(printing.back().filament, start->filament);
}

// Both rows must end in the same status and message; only the error text tells the causes apart.
TEST_F(PrintFixture, PrintFileJobFailsAtOnceNamingWhatIsWrong)
{
    struct Row
    {
        char const* what;
        bool connect;
        bool fileExists;
        // Only the start of the error is given, so a row can leave out what differs from run to
        // run.
        char const* error;
    };
    for (Row const row : {Row{"missing file", true, false, "Could not open the G-code file "},
                          Row{"no printer", false, true, "The printer is not ready to print"}}) {
        SCOPED_TRACE(row.what);
        RecordingChannel rowChannel;
        // Declared before the printer, so it is destroyed after it: the printer object never
        // outlives the fake it is connected to. It stays empty in the row without a connection.
        std::unique_ptr<PrinterTest::FakePrinter> fake;
        std::unique_ptr<IPrinter> printer;
        if (row.connect) {
            fake = std::make_unique<PrinterTest::FakePrinter>("fabrivo-print-fail");
            printer = Connected(*fake);
        } else {
            // Created but never connected, which is what the "no printer" row is about. The G-code
            // file does exist in that row, so the file cannot be the cause of the failure.
            printer = Fabrivo::Printer::CreateNewPrinter();
        }
        // For the missing file only a path is made up; nothing is written to it here.
        std::string path = row.fileExists ? WriteGCode("fail.gcode", 5) : TrevTest::ScratchPath("absent.gcode");
        auto const statuses = RunOn(rowChannel, *printer, std::make_unique<JobPrintFile>(12, "print", path));
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
        EXPECT_EQ(statuses.back().message, "Job execution failed. ");
        // rfind with position 0 can match only at the very start, so 0 means that the error begins
        // with the expected text and npos means that it does not.
        EXPECT_EQ(statuses.back().error.rfind(row.error, 0), 0u) << statuses.back().error;
    }
}

// Each row makes the printer fail in another way, and the error has to match in full. The two halt
// rows differ only in the text the fake prints, which shows that the printer's own words are
// passed on after "The printer stopped: ".
TEST_F(PrintFixture, AFailedPrintReportsWhatThePrinterDid)
{
    struct Row
    {
        char const* what;
        // Passed to the fake printer as they are. Empty for the row that is halted by the test
        // itself.
        std::vector<std::string> options;
        bool haltFirst; ///< an emergency stop before the job
        char const* error;
    };
    for (Row const& row :
         {Row{"halt", {"--halt-after", "100"}, false, "The printer stopped: Error:Printer halted. kill() called!"},
          Row{"thermal runaway",
              {"--halt-after", "100", "--halt-text", "Error:Thermal Runaway, system stopped! Heater_ID: 0"},
              false,
              "The printer stopped: Error:Thermal Runaway, system stopped! Heater_ID: 0"},
          Row{"restart", {"--reset-after", "100"}, false,
              "The printer restarted during the print; the rest of the file was not sent."},
          Row{"unplugged", {"--hangup-after", "100"}, false, "The connection to the printer was lost."},
          Row{"halted before the job", {}, true, "The printer is halted: reset the printer."}}) {
        SCOPED_TRACE(row.what);
        RecordingChannel rowChannel;
        // The condition also guards the index: the row with haltFirst has no options, so
        // options[1] may be read only in the other rows.
        PrinterTest::FakePrinter fake(std::string("fabrivo-print-cause-") + (row.haltFirst ? "halted" : row.options[1]),
                                      row.options);
        auto printer = Connected(fake);
        // Comes after connecting and before the job is queued, so the job meets a printer that is
        // connected but already halted.
        if (row.haltFirst)
            printer->EmergencyStop();
        std::string const path = WriteGCode("cause.gcode", 300);
        auto const statuses = RunOn(rowChannel, *printer, std::make_unique<JobPrintFile>(14, "print", path));
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
        EXPECT_EQ(statuses.back().error, row.error);
    }
}

// The file is long, 20000 against the 300 used elsewhere, so that the print is still under way
// when the cancel arrives.
TEST_F(PrintFixture, ACancelMidPrintEndsWithOneFailureStatus)
{
    PrinterTest::FakePrinter fake("fabrivo-print-cancel");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("long.gcode", 20000);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(13, "print", path), [&](JobQueue& queue) {
        // As the server context does on a cancel: flag the job, then stop the printer.
        for (int i = 0; i < 3000; ++i) {
            // Waits for the first moment the newest status is "Printing", looking every 5 ms and
            // at most 3000 times, about 15 seconds. If it never comes, the loop simply ends and
            // the job is cancelled all the same, so the test cannot hang here.
            auto const s = channel.Statuses();
            if (!s.empty() && s.back().message == "Printing")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        queue.CancelJob();
        printer->StopPrintingGCodeFile();
    });
    ASSERT_FALSE(statuses.empty());
    int finals = 0;
    for (auto const& s : statuses)
        finals += s.status != Status::ERunning;
    // The cancel flag and the stopped printer could each end the job; together they must still
    // give a single final status, and its error names the cancel.
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
    EXPECT_EQ(statuses.back().error, "Job was manually aborted.");
}

// A blocking heating command holds the file until its heater is warm: the job says which heater it waits
// for and how far it is, each report with its temperature rising to the target, then prints again.
TEST_F(PrintFixture, AHeatingWaitIsReportedWithItsHeaterUntilItEnds)
{
    struct Row
    {
        char const* command;
        char const* heater; ///< the start of the heating reports
        // In °C, the same number as in the command's S argument.
        long target;
    };
    for (Row const row : {Row{"M109 S190", "Heating nozzle 1: ", 190}, Row{"M190 S110", "Heating the bed: ", 110}}) {
        SCOPED_TRACE(row.command);
        RecordingChannel rowChannel;
        // 25 °C a second: a wait of a few seconds, a report each second.
        PrinterTest::FakePrinter fake("fabrivo-print-heating", {"--heat-rate", "25"});
        auto printer = Connected(fake);
        std::string const path = TrevTest::ScratchPath("heating.gcode");
        {
            // The inner block closes the stream, so everything is on disk before the job opens the
            // file.
            std::ofstream out(path);
            // Absolute positions and absolute extrusion are set first, so the loop can write
            // growing values: the last move, i = 50, goes to X50 Y50 with E2.5. The heating
            // command stands before all moves, so the wait comes at the start of the print.
            out << "G21\nG90\nM82\n" << row.command << "\n";
            for (int i = 1; i <= 50; ++i)
                out << "G1 X" << i << " Y" << i << " E" << i * 0.05 << " F1800\n";
        }
        auto const statuses = RunOn(rowChannel, *printer, std::make_unique<JobPrintFile>(13, "heating", path));
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;
        std::vector<long> temperatures;
        // Stays at end() until a heating report is found, then points to the latest one.
        auto last = statuses.end();
        for (auto it = statuses.begin(); it != statuses.end(); ++it) {
            if (it->message.rfind(row.heater, 0) != 0)
                continue;
            long current = 0, target = 0;
            // Reads the two numbers that follow the prefix: "Heating nozzle 1: 85 / 190 °C" gives
            // 85 and 190. Anything but two numbers ends the test, because the checks below would
            // work on zeros.
            ASSERT_EQ(std::sscanf(it->message.c_str() + std::string(row.heater).size(), "%ld / %ld", &current, &target), 2)
                << it->message;
            // sscanf ignores what follows the second number, so the text is built again from the
            // numbers and compared whole, spaces and unit included.
            EXPECT_EQ(it->message, row.heater + std::to_string(current) + " / " + std::to_string(target) + " °C");
            EXPECT_EQ(target, row.target) << it->message;
            temperatures.push_back(current);
            last = it;
        }
        // Has to end the test on failure: with no report, front() would be read from an empty
        // vector and `last + 1` would step past end().
        ASSERT_GE(temperatures.size(), 2u) << "the wait is reported as it goes on";
        // Two equal neighbours are accepted, a falling temperature is not.
        EXPECT_TRUE(std::is_sorted(temperatures.begin(), temperatures.end()));
        // The first report must come early in the wait: below 180 for the nozzle's 190, below 100
        // for the bed's 110.
        EXPECT_LT(temperatures.front(), row.target - 10);
        ASSERT_NE(last + 1, statuses.end());
        EXPECT_EQ((last + 1)->message, "Printing") << "the end of the wait is said at once";
    }
}

} // namespace

namespace
{
/// A G-code reader that reports the given fractions, then its end, while Parse runs, with fixed figures.
class ScriptedGCodeFile : public Fabrivo::Printer::IGCodeFile
{
public:
    explicit ScriptedGCodeFile(std::vector<float> fractions) : _fractions(std::move(fractions)) {}
    // Calls back on the caller's thread and returns only after the end was reported, so the tests
    // need no latch. The path is not used.
    void Parse(std::string const&, std::function<void(float, bool)> callback) override
    {
        for (float const fraction : _fractions)
            callback(fraction, false);
        // The end carries 2.0, outside the range of a fraction. A step that used it as progress
        // would add a report or overshoot its share, and the expected list would no longer match.
        callback(2.0f, true);
    }
    void StopParsing() override {}
    double GetEstimatedPrintingTime() override { return 120.0; }
    double GetFilament() override { return 33.0; }
    void GetGCodes(std::vector<std::string>&) override {}
    bool ParseFailed() const override { return false; }

private:
    std::vector<float> _fractions;
};

/// An idle printer that prints by reporting half the file done, with 40 s and 7 mm to go, and then its end.
class ScriptedPrinter : public FabrivoTest::RecordingPrinter
{
public:
    ScriptedPrinter() { state = EState::Idle; }
    // Both calls happen before this returns, and the file is never looked at.
    void PrintGCodeFile(Fabrivo::Printer::IGCodeFile&, std::function<void(float, bool)> callback) override
    {
        callback(0.5f, false);
        callback(1.0f, true);
    }
    double GetRemainingPrintingTime() override { return 40.0; }
    double GetRemainingFilament() override { return 7.0; }
};

// A copy of what one callback was given. The job's progress object changes as the step goes on, so
// its values have to be taken at the moment of the report.
struct Report
{
    std::string text;
    float progress;
    double remaining;
    double filament;
    // Compares the numbers exactly, without tolerance.
    bool operator==(Report const&) const = default;
};

// Lets GoogleTest print a readable report when two lists differ.
std::ostream& operator<<(std::ostream& out, Report const& r)
{
    return out << '"' << r.text << "\" " << r.progress << ' ' << r.remaining << ' ' << r.filament;
}

TEST(GCodeSteps, ParsingFillsItsShareKeepsItAtAFractionOfOneAndLeavesTheFilesEstimate)
{
    FabrivoTest::CapturingLogger log("GCodeSteps");
    std::string const path = WriteGCode("parse.gcode", 3);
    // With a share of 0.4 starting at 0.1, 0.5 gives 0.1 + 0.4 * 0.5 = 0.3, the 1.0 leaves it at
    // 0.3, and 0.75 gives 0.1 + 0.4 * 0.75 = 0.4. The 0.75 after the 1.0 shows that later
    // fractions still count.
    ScriptedGCodeFile file({0.5f, 1.0f, 0.75f});
    Fabrivo::Server::JobProgress job(31, "parse");
    // Figures unlike the file's 120 and 33, so the reports show whether the estimate was taken
    // over too early.
    job.SetRemainingExecutionTime(5.0);
    job.SetRemainingFilament(6.0);
    Fabrivo::Server::SubJobProgress share(job, 0.4f, 0.1f); // from 0.1 to 0.5 of the job
    Fabrivo::Server::SubJobParseGCode step(share, path, file);
    std::vector<Report> reports;
    EXPECT_TRUE(step.ParseGCodeFile(
        log.Get(),
        [&](Fabrivo::Server::JobProgressMessage const& m, Fabrivo::Server::JobProgress const& p) {
            reports.push_back(
                {m.GetStatus(), p.GetProgress(), p.GetRemainingExecutionTime(), p.GetRemainingFilament()});
        },
        [] { return false; }));
    // A fraction of exactly 1 moves nothing but is still reported; the estimate comes after the last report.
    EXPECT_EQ(reports, (std::vector<Report>{{"Parsing GCode.", 0.1f, 5, 6},
                                            {"Parsing", 0.3f, 5, 6},
                                            {"Parsing", 0.3f, 5, 6},
                                            {"Parsing", 0.4f, 5, 6}}));
    // The file's time is stored twice, as the estimate for the whole job and as the time still to
    // go, which replaces the 5 set above.
    EXPECT_DOUBLE_EQ(job.GetEstimatedExecutionTime(), 120.0);
    EXPECT_DOUBLE_EQ(job.GetRemainingExecutionTime(), 120.0);
    EXPECT_DOUBLE_EQ(job.GetRemainingFilament(), 33.0);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"TRACE:Start parsing GCode",
                                        "TRACE:Completed Parsing GCode file. Sending estimation updates."}));
}

TEST(GCodeSteps, PrintingCarriesThePrintersFiguresAndEndsAtTheEndOfItsShare)
{
    FabrivoTest::CapturingLogger log("GCodeSteps");
    // No fractions are needed, because this step prints and does not parse.
    ScriptedGCodeFile file({});
    ScriptedPrinter printer;
    Fabrivo::Server::JobProgress job(32, "print");
    // Set as parsing would leave them. The first report still shows 120 and 33; from the printer's
    // first callback on, its 40 and 7 take their place.
    job.SetRemainingExecutionTime(120.0);
    job.SetRemainingFilament(33.0);
    Fabrivo::Server::SubJobProgress share(job, 0.5f, 0.25f); // from 0.25 to 0.75 of the job
    Fabrivo::Server::SubJobPrintGCode step(share, file);
    Fabrivo::Server::JobExecutionContext context{printer, log.Get()};
    std::vector<Report> reports;
    step.Print(
        context,
        [&](Fabrivo::Server::JobProgressMessage const& m, Fabrivo::Server::JobProgress const& p) {
            reports.push_back(
                {m.GetStatus(), p.GetProgress(), p.GetRemainingExecutionTime(), p.GetRemainingFilament()});
        },
        [] { return false; });
    // Half the file is 0.25 + 0.5 * 0.5 = 0.5 of the job. The end gives one report, "Done printing
    // file.", at 0.75, and no further "Printing" before it.
    EXPECT_EQ(reports, (std::vector<Report>{{"Printing GCode .", 0.25f, 120, 33},
                                            {"Printing", 0.5f, 40, 7},
                                            {"Done printing file.", 0.75f, 40, 7}}));
    std::vector<std::string> steps;
    for (auto const& line : log.Lines())
        if (line.find("power change on Mac OSX") == std::string::npos &&
            line.find("Power change on Mac OSX") == std::string::npos) // the guard's own lines
            steps.push_back(line);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"TRACE:Start printing file", "TRACE:Completed Printing file"}));
}
} // namespace
