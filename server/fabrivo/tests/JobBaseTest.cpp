/*
 * Runs scripted jobs directly through Execute, with no queue involved, and checks what the caller
 * hears from one run: the start callback, a single final report, then the completion. The
 * parameter rows differ in what the job's body does (return, throw a standard exception, abort,
 * throw an int), and one shared test compares status, texts and error log with the row. The
 * callbacks append to local vectors, so the order of events is compared as a whole. A separate
 * test covers the progress object and the sub-job view that writes through to it.
 */
#include "server/fabrivo/jobs/JobBase.h"

#include "QueueTestSupport.h"
#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using Fabrivo::Server::AbortCheck;
using Fabrivo::Server::JobProgress;
using Fabrivo::Server::JobProgressMessage;
using Status = TrevSDK::IPC::BP_Message_JobStatus;
namespace Logging = TrevSDK::Common::Logging;

struct FailureCase
{
    char const* name;
    std::function<void(AbortCheck const&)> body;
    int status;
    char const* message;
    char const* error;
    char const* logLine; ///< the error line logged, or empty
};

class JobBaseOutcome : public ::testing::TestWithParam<FailureCase>
{
protected:
    // The error handler captures a vector local to the test body, so the loggers are cleared
    // before another test can log through it.
    void TearDown() override { Logging::ClearLoggers(); }
};

TEST_P(JobBaseOutcome, EndsWithOneFinalReportThenTheCompletion)
{
    FailureCase const& row = GetParam();
    std::vector<std::string> errors;
    // The row's name goes into the logger id, giving for example JobBaseTest.Abort, so the rows do
    // not add their handlers to one shared logger.
    std::string const loggerId = std::string("JobBaseTest.") + row.name;
    Logging::GetLoggerConfiguration(loggerId).AddHandler(
        Logging::ILoggerConfiguration::LogTypeError, [&](Logging::LogInfo const& e) { errors.push_back(e.message); }, true);
    auto& logger = Logging::GetLogger(loggerId);
    auto printer = Fabrivo::Printer::CreateNewPrinter();
    Fabrivo::Server::JobExecutionContext context{*printer, logger};

    FabrivoTest::ScriptedJob job(3, [&](JobProgress& progress, AbortCheck const& check) {
        progress.SetProgress(0.6f);
        progress.SetProgress(0.2f); // never goes back
        EXPECT_FLOAT_EQ(progress.GetProgress(), 0.6f);
        row.body(check);
    });
    std::vector<std::string> events;
    std::vector<std::tuple<int, float, std::string, std::string>> reports;
    job.Execute(
        context,
        [&](JobProgressMessage const& m, JobProgress const& p) {
            events.push_back("progress");
            reports.emplace_back(p.GetStatus(), p.GetProgress(), m.GetStatus(), m.GetError());
        },
        [] { return true; }, [&](Fabrivo::Server::JobType const&) { events.push_back("start"); },
        [&](Fabrivo::Server::JobStatus const& s, Fabrivo::Server::JobType const&) {
            events.push_back("completion " + std::to_string(s));
        });
    // Flushed before errors is read, so that lines still on their way to the handler are counted.
    logger.Flush();

    EXPECT_EQ(events, (std::vector<std::string>{"start", "progress", "completion " + std::to_string(row.status)}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<0>(reports[0]), row.status);
    // The body left the progress at 0.6, yet the final report carries 1, after a failure just as
    // after a success.
    EXPECT_FLOAT_EQ(std::get<1>(reports[0]), 1.0f);
    EXPECT_EQ(std::get<2>(reports[0]), row.message);
    EXPECT_EQ(std::get<3>(reports[0]), row.error);
    if (*row.logLine == '\0')
        EXPECT_TRUE(errors.empty());
    else
        EXPECT_EQ(errors, (std::vector<std::string>{row.logLine}));
}

// The texts are compared exactly: the failure text ends in a space when the exception brought its
// own message and has no trailing space for the unknown one.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobBaseOutcome,
    ::testing::Values(
        // success: the completion text and no error
        FailureCase{"Success", [](AbortCheck const&) {}, Status::ECompletedSuccessfully, "done", "", ""},
        // a failure with a text reaches the report and the error log
        FailureCase{"StdException", [](AbortCheck const&) { throw std::runtime_error("Failed reading project file"); },
                    Status::ECompletedWithFailure, "Job execution failed. ", "Failed reading project file",
                    "Failed reading project file"},
        // an abort is a failure named as such
        FailureCase{"Abort", [](AbortCheck const& check) { FabrivoTest::CheckAbort(check); },
                    Status::ECompletedWithFailure, "Job execution failed. ", "Job was manually aborted.",
                    "Job was manually aborted."},
        // something that is no std::exception
        FailureCase{"Unknown", [](AbortCheck const&) { throw 42; }, Status::ECompletedWithFailure,
                    "Job execution failed.", "The cause of the error could not be detected.",
                    "An unknown exception occurred..."}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(JobProgressTest, StartsRunningWithUnknownTimesAndSubJobsForwardToIt)
{
    JobProgress progress(5, "cube");
    EXPECT_EQ(progress.GetStatus(), Status::ERunning);
    EXPECT_EQ(progress.GetEstimatedExecutionTime(), -1);
    EXPECT_EQ(progress.GetRemainingExecutionTime(), -1);
    EXPECT_EQ(progress.GetRemainingFilament(), -1);
    // The arguments are the parent, the fraction and the start, in that order. What is set on the
    // sub-job is read back from the parent below.
    Fabrivo::Server::SubJobProgress sub(progress, 0.8f, 0.1f);
    sub.SetProgress(0.5f);
    sub.SetRemainingFilament(12.5);
    EXPECT_FLOAT_EQ(progress.GetProgress(), 0.5f);
    EXPECT_EQ(progress.GetRemainingFilament(), 12.5);
    EXPECT_FLOAT_EQ(sub.GetProgressFraction(), 0.8f);
    EXPECT_FLOAT_EQ(sub.GetProgressStart(), 0.1f);
    EXPECT_STREQ(Fabrivo::Server::AbortJobException().what(), "Job was manually aborted.");
}

} // namespace
