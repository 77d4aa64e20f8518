/*
 * Drives a JobQueue from the test thread while scripted jobs run on its worker, and checks how
 * pause, resume, cancel and stop requests change a running job and the queue's state word. Latches
 * make the timing exact: a job signals that it has begun, then waits while the test makes its
 * requests, and acts on them at its abort check. Results come back through a recording channel,
 * the completion listener and flags the job sets. The tests share one shutdown order: wait for the
 * expected statuses, stop the queue, wait for the worker to exit, then read what was collected.
 */
#include "server/fabrivo/JobQueue.h"

#include "QueueTestSupport.h"
#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

using Fabrivo::Server::AbortCheck;
using Fabrivo::Server::JobProgress;
using Fabrivo::Server::JobQueue;
using FabrivoTest::CheckAbort;
using FabrivoTest::Latch;
using FabrivoTest::RecordingChannel;
using FabrivoTest::ScriptedJob;

using Status = TrevSDK::IPC::BP_Message_JobStatus;

// Queues are locals of the test bodies and hold on to these members, which outlive them because
// the fixture object is destroyed after the body has returned.
struct QueueFixture : ::testing::Test
{
    QueueFixture()
        : printer(Fabrivo::Printer::CreateNewPrinter()),
          logger(TrevSDK::Common::Logging::GetLogger("JobQueueTest"))
    {
    }

    /// Starts a job that signals `reached` at its first step, waits for `go`, then runs its abort check.
    std::unique_ptr<Fabrivo::Server::IJob> HeldJob(int id, Latch& reached, Latch& go, std::atomic<bool>& finished)
    {
        // The body keeps references to the latches and the flag, so the caller must keep them
        // alive until the job has ended. finished becomes true only if CheckAbort returns; an
        // abort leaves it false.
        return std::make_unique<ScriptedJob>(id, [&](JobProgress& progress, AbortCheck const& abortCheck) {
            progress.SetProgress(0.5f);
            reached.Open();
            go.WaitOpen();
            CheckAbort(abortCheck);
            finished = true;
        });
    }

    // Polls the fixture's own channel up to 1000 times at 5 ms, about five seconds. It returns
    // without failing when the time is up, so callers check the count afterwards. The channel
    // keeps earlier statuses, so count is a total for the whole test, not for the latest job.
    void WaitForStatuses(JobQueue& queue, std::size_t count)
    {
        for (int i = 0; i < 1000 && channel.Statuses().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)queue;
    }

    RecordingChannel channel;
    std::unique_ptr<Fabrivo::Printer::IPrinter> printer;
    TrevSDK::Common::Logging::ILogger& logger;
};

/// One request case: the requests made while the job waits before its abort check.
struct RequestCase
{
    char const* name;
    std::vector<char> requests; ///< 'p' pause, 'r' resume, 'c' cancel, 's' stop
    bool finishes;              ///< the job's work after the check ran
    int status;                 ///< the final status reported
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from QueueFixture.
class JobQueueRequests : public QueueFixture, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(JobQueueRequests, EndsTheJobAsTheRequestsSay)
{
    RequestCase const& row = GetParam();
    JobQueue queue(channel, *printer, logger);
    // Filled by the completion listener without a lock, and read only after WaitForExit.
    std::vector<std::pair<int, int>> completions;
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    queue.SetJobCompletionListener(
        [&](Fabrivo::Server::JobStatus status, Fabrivo::Server::JobType type) { completions.emplace_back(status, type); });
    Latch reached, go;
    std::atomic<bool> finished{false};
    auto job = HeldJob(7, reached, go, finished);
    queue.StartJob(job);
    // StartJob takes the job over and leaves the caller's pointer empty.
    EXPECT_EQ(job, nullptr);
    // The job must be running before the first request is made, since requests made to an idle
    // queue are cleared and would not reach it.
    ASSERT_TRUE(reached.WaitOpen());
    for (char request : row.requests) {
        switch (request) {
        case 'p': queue.PauseJob(); break;
        case 'r': queue.ResumeJob(); break;
        case 'c': queue.CancelJob(); break;
        case 's': queue.StopProcessing(); break;
        }
    }
    // With the requests in place the job moves on to its abort check, which sees them together:
    // for CancelAndResume both are pending at that moment.
    go.Open();
    // The final status is awaited before the stop below. A stop sent earlier could reach the job
    // at its check and turn an expected success into an abort.
    WaitForStatuses(queue, 1);
    // WaitForExit needs a stop to have been requested. The Stop row has already made one in the
    // loop above.
    if (std::find(row.requests.begin(), row.requests.end(), 's') == row.requests.end())
        queue.StopProcessing();
    queue.WaitForExit();

    auto const statuses = channel.Statuses();
    // One status in total: the 0.5 set inside the held job is not sent as a status of its own.
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].jobId, 7);
    EXPECT_EQ(statuses[0].status, row.status);
    EXPECT_DOUBLE_EQ(statuses[0].progress, 1.0);
    EXPECT_EQ(finished.load(), row.finishes);
    if (row.status == Status::ECompletedWithFailure) {
        EXPECT_EQ(statuses[0].message, "Job execution failed. ");
        EXPECT_EQ(statuses[0].error, "Job was manually aborted.");
    } else {
        EXPECT_EQ(statuses[0].message, "done");
        EXPECT_EQ(statuses[0].error, "");
    }
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].first, row.status);
    // Compares the whole word, so no request bit may be left beside the stopped state.
    EXPECT_EQ(queue.GetState(), JobQueue::S_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobQueueRequests,
    ::testing::Values(
        // nothing pending: the check lets the job go on
        RequestCase{"None", {}, true, Status::ECompletedSuccessfully},
        // a cancel before the first check aborts the job
        RequestCase{"Cancel", {'c'}, false, Status::ECompletedWithFailure},
        // a stop ends the running job at its check
        RequestCase{"Stop", {'s'}, false, Status::ECompletedWithFailure},
        // a pending resume outranks a pending cancel; both are cleared
        RequestCase{"CancelAndResume", {'c', 'r'}, true, Status::ECompletedSuccessfully},
        // a lone resume does nothing
        RequestCase{"Resume", {'r'}, true, Status::ECompletedSuccessfully}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(QueueFixture, JobQueuePauseHoldsTheJobUntilResumeOrCancel)
{
    struct Row
    {
        char const* what;
        bool resume; ///< resume, else cancel
        int status;
    };
    for (Row const row : {Row{"resume", true, Status::ECompletedSuccessfully},
                          Row{"cancel", false, Status::ECompletedWithFailure}}) {
        SCOPED_TRACE(row.what);
        // A channel for this row alone, so the second row does not count the status of the first.
        // This is also why the loops below poll it directly instead of calling WaitForStatuses.
        RecordingChannel rowChannel;
        JobQueue queue(rowChannel, *printer, logger);
        queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
        queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
        Latch reached, go;
        std::atomic<bool> finished{false};
        auto job = HeldJob(1, reached, go, finished);
        queue.StartJob(job);
        ASSERT_TRUE(reached.WaitOpen());
        // Requested while the job still waits at go, so the pause is pending by the time the job
        // reaches its check.
        queue.PauseJob();
        go.Open();
        // The mask keeps the low byte, so the loop can end while a request bit above it is still
        // set. The comparison after the loop then demands the bare paused state.
        for (int i = 0; i < 2000 && (queue.GetState() & 0xFF) != JobQueue::S_PAUSED; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(queue.GetState(), JobQueue::S_PAUSED);
        // Gives a job that failed to hold the time to finish and show itself before the two checks
        // below.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(finished.load());
        EXPECT_TRUE(rowChannel.Statuses().empty());
        if (row.resume)
            queue.ResumeJob();
        else
            queue.CancelJob();
        // The end of the job has to come from the resume or the cancel, so it is awaited before
        // StopProcessing could end the job as well.
        for (int i = 0; i < 2000 && rowChannel.Statuses().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queue.StopProcessing();
        queue.WaitForExit();
        auto const statuses = rowChannel.Statuses();
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].status, row.status);
        EXPECT_EQ(finished.load(), row.resume);
    }
}

TEST_F(QueueFixture, JobQueueRunsJobsInOrderOneAtATimeAndDropsQueuedJobsAtStop)
{
    JobQueue queue(channel, *printer, logger);
    std::vector<int> started;
    std::mutex startedMutex;
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    for (int id = 1; id <= 3; ++id) {
        // Typed as a pointer to IJob because StartJob empties the pointer passed to it, and a
        // unique_ptr to ScriptedJob is a different type. The id is captured by value, since the
        // loop variable has moved on or is gone when the job runs.
        std::unique_ptr<Fabrivo::Server::IJob> job =
            std::make_unique<ScriptedJob>(id, [&, id](JobProgress&, AbortCheck const&) {
                // fetch_add returns the value before the addition: 0 when no other job is inside,
                // 1 or more when two bodies overlap.
                if (running.fetch_add(1) != 0)
                    ++overlaps;
                {
                    // The inner block releases the lock before the sleep, so an overlapping job
                    // would not be held up here and would be counted.
                    std::lock_guard lock(startedMutex);
                    started.push_back(id);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                running.fetch_sub(1);
            });
        queue.StartJob(job);
    }
    // The first three must be finished before the stop further down, or it could abort or drop
    // them.
    WaitForStatuses(queue, 3);
    // A job held at its first step keeps the worker busy while a fourth and fifth wait behind it.
    Latch reached, go;
    std::atomic<bool> finished{false};
    auto held = HeldJob(4, reached, go, finished);
    queue.StartJob(held);
    bool ranLater = false;
    std::unique_ptr<Fabrivo::Server::IJob> later =
        std::make_unique<ScriptedJob>(5, [&](JobProgress&, AbortCheck const&) { ranLater = true; });
    queue.StartJob(later);
    // Job 4 has to be running, not just queued, when the stop arrives. It then ends at its check
    // with a status, while job 5, still waiting, is dropped.
    ASSERT_TRUE(reached.WaitOpen());
    queue.StopProcessing();
    go.Open();
    queue.WaitForExit();
    queue.WaitForExit(); // a second wait returns at once

    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(ranLater);
    auto const statuses = channel.Statuses();
    // Jobs 1 to 3 succeed and job 4 is aborted, which makes four. Job 5 never ran and sends no
    // status.
    ASSERT_EQ(statuses.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statuses[i].status, Status::ECompletedSuccessfully);
    EXPECT_EQ(statuses[3].jobId, 4);
    EXPECT_EQ(statuses[3].status, Status::ECompletedWithFailure);
}

TEST_F(QueueFixture, JobQueueStatusCarriesEveryFieldOfTheProgressAndEachJobIsFramedInTheTrace)
{
    namespace Logging = TrevSDK::Common::Logging;
    std::vector<std::string> traced;
    std::mutex tracedMutex;
    // The handler locks because the test cannot assume that lines are delivered on its own thread.
    Logging::GetLoggerConfiguration("JobQueueTest.Trace")
        .AddHandler(
            Logging::ILoggerConfiguration::LogTypeTrace,
            [&](Logging::LogInfo const& e) {
                std::lock_guard lock(tracedMutex);
                // rfind with position 0 matches at the start of the text and nowhere else, so it
                // is a prefix test. Other trace lines are ignored.
                if (e.message.rfind("JOB ", 0) == 0)
                    traced.push_back(e.message);
            },
            true);
    auto& traceLogger = Logging::GetLogger("JobQueueTest.Trace");
    {
        JobQueue queue(channel, *printer, traceLogger);
        queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
        queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
        std::unique_ptr<Fabrivo::Server::IJob> known =
            std::make_unique<ScriptedJob>(9, [](JobProgress& progress, AbortCheck const&) {
                progress.SetEstimatedExecutionTime(120);
                progress.SetRemainingExecutionTime(30);
                progress.SetRemainingFilament(4.5);
            });
        std::unique_ptr<Fabrivo::Server::IJob> unknown =
            std::make_unique<ScriptedJob>(10, [](JobProgress&, AbortCheck const&) {});
        queue.StartJob(known);
        queue.StartJob(unknown);
        WaitForStatuses(queue, 2);
        queue.StopProcessing();
        queue.WaitForExit();
    }
    // The queue is gone by now and can add no more lines; the flush delivers those still pending
    // before they are compared.
    traceLogger.Flush();
    std::vector<Status const*> sent;
    // The channel records messages of any type, and the cast keeps the job statuses in sending
    // order.
    for (auto const* m : channel.Messages())
        if (auto const* status = dynamic_cast<Status const*>(m))
            sent.push_back(status);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->GetName(), "Job.Status");
    EXPECT_EQ(sent[0]->jobId, 9);
    EXPECT_EQ(sent[0]->name, "job 9");
    EXPECT_EQ(sent[0]->status, Status::ECompletedSuccessfully);
    EXPECT_DOUBLE_EQ(sent[0]->estimated, 120);
    EXPECT_DOUBLE_EQ(sent[0]->remaining, 30);
    EXPECT_DOUBLE_EQ(sent[0]->filament, 4.5);
    // Figures a job never learnt go out as -1.
    EXPECT_EQ(sent[1]->name, "job 10");
    EXPECT_DOUBLE_EQ(sent[1]->estimated, -1);
    EXPECT_DOUBLE_EQ(sent[1]->remaining, -1);
    EXPECT_DOUBLE_EQ(sent[1]->filament, -1);
    {
        std::lock_guard lock(tracedMutex);
        // The pairs do not interleave: the first job's DONE comes before the second job's START.
        EXPECT_EQ(traced, (std::vector<std::string>{"JOB START", "JOB DONE", "JOB START", "JOB DONE"}));
    }
    Logging::ClearLoggers(); // the handler above refers to this test's locals
}

TEST_F(QueueFixture, JobQueueClearsRequestsMadeWhileIdle)
{
    JobQueue queue(channel, *printer, logger);
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
    // Both come before any job exists. A cancel that stayed pending would abort the job at its
    // check, and a pause would hold it there until WaitForStatuses gave up.
    queue.CancelJob();
    queue.PauseJob();
    std::unique_ptr<Fabrivo::Server::IJob> job =
        std::make_unique<ScriptedJob>(1, [](JobProgress&, AbortCheck const& check) { CheckAbort(check); });
    queue.StartJob(job);
    WaitForStatuses(queue, 1);
    queue.StopProcessing();
    queue.WaitForExit();
    auto const statuses = channel.Statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].status, Status::ECompletedSuccessfully);
}

TEST_F(QueueFixture, JobQueueDestructionStopsAnIdleWorker)
{
    auto queue = std::make_unique<JobQueue>(channel, *printer, logger);
    // Waits up to about 200 ms for the worker to come up and report idle, so that the destructor
    // meets a waiting worker.
    for (int i = 0; i < 200 && (queue->GetState() & 0xFF) != JobQueue::S_IDLE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(queue->GetState(), JobQueue::S_IDLE);
    // Neither StopProcessing nor WaitForExit is called first, so the destructor alone has to end
    // the worker.
    queue.reset();
    EXPECT_TRUE(channel.Statuses().empty());
}

TEST_F(QueueFixture, JobQueueMayGoOnceItsWorkerEndedAfterAStopFromAnotherThread)
{
    // As the build processor ends: the channel's thread asks the queue to stop, the main thread waits for the
    // worker and destroys the queue at once. The stopping thread is done with the queue by then.
    auto queue = std::make_unique<JobQueue>(channel, *printer, logger);
    // A plain pointer taken before the thread starts, so the stopper does not read the unique_ptr
    // while this thread resets it.
    JobQueue* const stopped = queue.get();
    std::thread stopper([stopped] { stopped->StopProcessing(); });
    queue->WaitForExit();
    queue.reset();
    // Joined after the reset on purpose: joining earlier would remove the overlap between the
    // stopping thread and the destruction that this test is about.
    stopper.join();
    EXPECT_TRUE(channel.Statuses().empty());
}

/// A job whose body also sees the execution context the queue hands it.
class ContextJob : public Fabrivo::Server::JobBase
{
public:
    using Body = std::function<void(Fabrivo::Server::JobExecutionContext&, AbortCheck const&)>;
    ContextJob(int id, Body body)
        : JobBase(id, "job " + std::to_string(id), TrevSDK::IPC::BP_Message_JobStart::EGenerateFile),
          _body(std::move(body))
    {
    }

protected:
    // Ignores the progress callback, as JobBase makes the final report itself. The context is
    // passed on by reference, so the body asks the very object the queue supplied.
    void _Execute(Fabrivo::Server::JobExecutionContext& context, Fabrivo::Server::ProgressCallback,
                  AbortCheck abortCheck) override
    {
        _body(context, abortCheck);
    }
    std::string _GetCompletionMessage() const override { return "done"; }

private:
    Body _body;
};

TEST_F(QueueFixture, TheStateWordAfterEachRequestAsTheRunningJobSeesIt)
{
    JobQueue queue(channel, *printer, logger);
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
    struct Seen
    {
        bool pending = false; ///< the context's own question: is an abort pending?
        bool aborted = false; ///< the abort check's answer
        std::uint32_t state = 0;
    };
    // Held at `go`, then the job asks and reads the word the check leaves.
    auto held = [&](int id, Latch& reached, Latch& go, Seen& seen) -> std::unique_ptr<Fabrivo::Server::IJob> {
        // The latches and the Seen are captured by reference and must outlive the job.
        return std::make_unique<ContextJob>(
            id, [&](Fabrivo::Server::JobExecutionContext& context, AbortCheck const& check) {
                reached.Open();
                go.WaitOpen();
                // The order matters: the check consumes a pending cancel or resume, so the context
                // is asked before it and the state word is read after it.
                seen.pending = context.abortPending();
                seen.aborted = check();
                seen.state = queue.GetState();
            });
    };
    Seen cancelled, resumed, stopped;
    {
        // A cancel ends the job at its check and leaves no request behind.
        Latch reached, go;
        auto job = held(1, reached, go, cancelled);
        queue.StartJob(job);
        ASSERT_TRUE(reached.WaitOpen());
        queue.CancelJob();
        go.Open();
        // The final status follows the end of the body, so this wait also keeps the block's
        // latches alive for as long as the job uses them.
        WaitForStatuses(queue, 1);
    }
    {
        // Pause and resume both pending: the job runs on, as running, with no request left.
        Latch reached, go;
        auto job = held(2, reached, go, resumed);
        queue.StartJob(job);
        ASSERT_TRUE(reached.WaitOpen());
        queue.PauseJob();
        queue.ResumeJob();
        go.Open();
        WaitForStatuses(queue, 2);
    }
    {
        // A stop replaces the whole word: no queue state until the worker sets one again.
        Latch reached, go;
        auto job = held(3, reached, go, stopped);
        queue.StartJob(job);
        ASSERT_TRUE(reached.WaitOpen());
        queue.StopProcessing();
        // Read while the job is still held at go, so the worker has had no chance to set a state
        // again.
        EXPECT_EQ(queue.GetState(), JobQueue::S_REQUEST_STOP);
        go.Open();
        queue.WaitForExit();
    }
    EXPECT_TRUE(cancelled.pending);
    EXPECT_TRUE(cancelled.aborted);
    EXPECT_EQ(cancelled.state, JobQueue::S_RUNNING);
    EXPECT_FALSE(resumed.pending);
    EXPECT_FALSE(resumed.aborted);
    EXPECT_EQ(resumed.state, JobQueue::S_RUNNING);
    // Unlike a cancel, a stop outlasts the check: the word read after it is still S_REQUEST_STOP,
    // whereas the cancelled job read S_RUNNING.
    EXPECT_TRUE(stopped.pending);
    EXPECT_TRUE(stopped.aborted);
    EXPECT_EQ(stopped.state, JobQueue::S_REQUEST_STOP);
}

} // namespace
