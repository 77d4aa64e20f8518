/*
 * Tests operations from storing to completion. The database hands synchronous work to a worker
 * thread, which posts progress and completion messages to a queue; the test plays the UI thread by
 * draining that queue. Small operation classes write a journal or block on a future, so a test can
 * hold the work at a known point. Most tests wait for a number of messages, drain them, and
 * compare journal, recorded updates and log. Others look at progress flags, saved-file rows and
 * the wording for unwritable files.
 */
#include "CoreTestDoubles.h"

#include "app/core/OperationBase.h"
#include "app/core/OperationDatabase.h"
#include "app/core/OperationFileSaved.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

using CoreTest::TestLogger;
using CoreTest::TestQueue;

/// Records what it did into a shared journal; its work waits for `release` when given.
class JournalOperation final : public OperationBaseSync
{
public:
    // The default future is invalid and makes the work run straight through; a valid one holds it
    // until the test sets the promise.
    JournalOperation(std::string name, std::vector<std::string>& journal, std::mutex& mutex,
                     std::shared_future<void> release = {})
        : OperationBaseSync(name), _journal(journal), _mutex(mutex), _release(std::move(release))
    {
    }
    bool throwInWork = false;
    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(IExecuteContext& context) override
    {
        _Note("run " + GetName());
        // Reported before the wait, so one posted message tells the test that the work has begun
        // and is held.
        context.UpdateProgress("half", 0.5f);
        if (_release.valid())
            _release.wait();
        // Thrown after the report, so a failing operation still posts two messages: its progress
        // and its failure.
        if (throwInWork)
            throw std::runtime_error("disk full");
        _Note("done " + GetName());
    }
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override { _Note("complete " + GetName()); }

private:
    void _Note(std::string line)
    {
        // The worker writes the journal while the test thread may be reading it, so both sides
        // take the same mutex.
        std::lock_guard const lock(_mutex);
        _journal.push_back(std::move(line));
    }
    std::vector<std::string>& _journal;
    std::mutex& _mutex;
    std::shared_future<void> _release;
};

// Its work returns at once without completing the operation; completion comes from a later
// MarkComplete call, as for a print that goes on elsewhere.
class AsyncOperation final : public OperationBaseAsync
{
public:
    AsyncOperation() : OperationBaseAsync("async") {}
    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(IExecuteContext&) override {}
};

// A copy of one progress event, kept so that a test can check the sequence after the queue has
// been drained.
struct Update
{
    OperationID id;
    float value;
    std::string message;
    bool complete;
    std::string error;
};

// Shared state for the tests that use a database. Each test creates its database as a local, so
// the worker is gone before the queue, logger and journal it uses are destroyed.
struct OperationFixture : ::testing::Test
{
    // Returns a copy taken under the lock, so a comparison can't see the vector change halfway.
    std::vector<std::string> Journal()
    {
        std::lock_guard const lock(mutex);
        return journal;
    }
    void Record(IOperation& operation)
    {
        operation.AddProgressHandler([this](OperationID id, OperationProgressUpdate const& u) {
            updates.push_back(Update{id, u.GetProgressValue(), u.GetProgressMessage(), u.IsProgressComplete(),
                                     u.GetErrorMessage()});
        });
    }
    /// Waits until the worker has posted `count` messages in all and runs them.
    void RunPosted(std::size_t count)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on and may report further
        // failures.
        ASSERT_TRUE(queue.WaitFor(count));
        queue.Drain();
    }

    std::mutex mutex;
    std::vector<std::string> journal;
    std::vector<Update> updates;
    TestQueue queue;
    TestLogger logger;
};

TEST_F(OperationFixture, SyncOperationsRunInStoringOrderAndCompleteOnTheUIThread)
{
    OperationDatabase operations(queue, logger);
    std::vector<OperationID> seenAtAdd;
    // Reads the ID inside the event, which shows that IDs are assigned before listeners hear of
    // the operation.
    operations.Event_ItemsAdded().AddHandler([&](auto const& list) {
        for (IOperation& o : list)
            seenAtAdd.push_back(o.GetID());
    });
    std::promise<void> release;
    auto first = std::make_shared<JournalOperation>("first", journal, mutex, release.get_future().share());
    auto second = std::make_shared<JournalOperation>("second", journal, mutex);
    // Only the first is recorded, so updates later holds two entries although four messages were
    // posted.
    Record(*first);
    EXPECT_EQ(operations.AddOperation(first), 1u);
    EXPECT_EQ(operations.AddOperation(second), 2u);
    EXPECT_EQ(seenAtAdd, (std::vector<OperationID>{1, 2}));

    // Both operations are stored before the first may finish, which leaves the second waiting in
    // the queue and makes the order visible.
    release.set_value();
    // Each operation posts one progress report and one completion.
    ASSERT_TRUE(queue.WaitFor(4));
    // State and events part here: the complete flag is set by the worker, while handlers run when
    // the queue is drained.
    EXPECT_TRUE(first->GetProgressComplete()) << "complete as soon as the work returned";
    EXPECT_TRUE(updates.empty()) << "no event before the UI thread ran the messages";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run first", "done first", "run second", "done second"}))
        << "the second started without waiting for the first's completion";
    queue.Drain();
    // ExecuteComplete runs from the queue, so the "complete" lines come after all "run" and "done"
    // lines.
    EXPECT_EQ(Journal().back(), "complete second");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].value, 0.5f);
    EXPECT_EQ(updates[0].message, "half");
    EXPECT_FALSE(updates[0].complete);
    EXPECT_EQ(updates[1].id, 1u);
    // The work reported no more than 0.5; the final update brings the value to 1.
    EXPECT_EQ(updates[1].value, 1.0f);
    EXPECT_TRUE(updates[1].complete);
    EXPECT_EQ(first->GetProgressMessage(), "half") << "the final update keeps the message";
    EXPECT_EQ(&operations.FindById(2), second.get());
    EXPECT_THROW(operations.FindById(9), OperationDatabase::ItemNotFoundException);
}

TEST_F(OperationFixture, ThrowingOperationCompletesWithErrorAndTheWorkerGoesOn)
{
    OperationDatabase operations(queue, logger);
    auto failing = std::make_shared<JournalOperation>("failing", journal, mutex);
    failing->throwInWork = true;
    auto next = std::make_shared<JournalOperation>("next", journal, mutex);
    operations.AddOperation(failing);
    operations.AddOperation(next);
    // The second pair of messages also proves that the worker survived the exception.
    RunPosted(4); // progress + failure, progress + completion
    EXPECT_TRUE(failing->GetProgressComplete());
    EXPECT_EQ(failing->GetProgressValue(), 1.0f) << "a whole bar, not more";
    EXPECT_EQ(failing->GetErrorMessage(), "An error occurred: disk full");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run failing", "run next", "done next", "complete next"}))
        << "no completion handler for the failed work";
    auto const lines = logger.Lines();
    // Searches for the line instead of comparing the whole log, so other log lines don't matter
    // here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "warning: Operation failing failed: disk full"),
              lines.end());
}

TEST_F(OperationFixture, RemovedOperationsStayAliveOrAreSkipped)
{
    std::promise<void> release;
    // Weak pointers outside the inner scope tell who still owns the operations without keeping
    // them alive.
    std::weak_ptr<JournalOperation> running;
    std::weak_ptr<JournalOperation> queued;
    {
        OperationDatabase operations(queue, logger);
        auto first =
            std::make_shared<JournalOperation>("first", journal, mutex, release.get_future().share());
        auto second = std::make_shared<JournalOperation>("second", journal, mutex);
        running = first;
        queued = second;
        operations.AddOperation(first);
        operations.AddOperation(second);
        ASSERT_TRUE(queue.WaitFor(1)); // the first is running
        // The test gives up its own references, so from here on the weak pointers reflect only the
        // other holders.
        first.reset();
        second.reset();
        operations.RemoveItems([](IOperation const&) { return true; });
        EXPECT_TRUE(queued.expired()) << "withdrawn from the queue and freed";
        EXPECT_FALSE(running.expired()) << "the worker still holds the running one";
        release.set_value();
        // Progress and completion of the first. It completes normally although the database no
        // longer lists it.
        RunPosted(2);
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run first", "done first", "complete first"}));
    // With the work done and the messages run, the last references are gone as well.
    EXPECT_TRUE(running.expired());
}

TEST_F(OperationFixture, DestroyingTheDatabaseRunsNoQueuedOperation)
{
    std::promise<void> release;
    // Lives outside the inner scope, because it has to be joined after the database's destruction.
    std::thread releaser;
    {
        OperationDatabase operations(queue, logger);
        operations.AddOperation(
            std::make_shared<JournalOperation>("first", journal, mutex, release.get_future().share()));
        operations.AddOperation(std::make_shared<JournalOperation>("second", journal, mutex));
        ASSERT_TRUE(queue.WaitFor(1));
        // The delay lets the destructor start while the first operation is still held. The
        // destructor has to wait for that work, and the release must come from another thread
        // because this one is busy destroying.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
    }
    releaser.join();
    // The completion of the first was posted before the database went and still runs now, without
    // needing it.
    queue.Drain();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run first", "done first", "complete first"}));
}

TEST_F(OperationFixture, AStoppedWorkerFinishesTheRunningOperationAndStartsNoOther)
{
    std::promise<void> release;
    OperationDatabase operations(queue, logger);
    operations.AddOperation(
        std::make_shared<JournalOperation>("first", journal, mutex, release.get_future().share()));
    operations.AddOperation(std::make_shared<JournalOperation>("second", journal, mutex));
    ASSERT_TRUE(queue.WaitFor(1));
    // The release has to come from another thread, since StopWorker blocks this one until the held
    // work returns.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    operations.StopWorker();
    // Read before the drain, so "complete first" is not there yet.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run first", "done first"}))
        << "the stop waits for the work";
    releaser.join();
    // Storing still works after the stop, but nobody runs the operation. The pause below gives a
    // worker that is still active the time to show itself in the journal.
    operations.AddOperation(std::make_shared<JournalOperation>("third", journal, mutex));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.Drain();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"run first", "done first", "complete first"}));
    EXPECT_EQ(operations.GetItems().size(), 3u) << "the database keeps what it stored";
}

TEST_F(OperationFixture, AsyncOperationCompletesByMarkComplete)
{
    OperationDatabase operations(queue, logger);
    auto async = std::make_shared<AsyncOperation>();
    Record(*async);
    // Before the worker has run the operation there is no context to post through, so both calls
    // are dropped without a message.
    async->MarkComplete("early", true, "");
    async->UpdateStatus({0.5f, "early", 1, 2, 3});
    EXPECT_EQ(queue.Pending(), 0u) << "ignored before it ran";

    std::atomic<bool> started{false};
    operations.AddOperation(async);
    // The worker runs the (empty) work; wait until its context exists.
    for (int i = 0; i < 1000 && !started; ++i)
    {
        // Repeated because updates are ignored until the worker has run the operation. The first
        // one that posts a message ends the loop, which gives up after 1000 tries.
        async->UpdateStatus({0.25f, "printing", 100, 50, 7});
        started = queue.Pending() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    queue.Drain();
    EXPECT_FALSE(async->GetProgressComplete());
    // The numbers after the text are, in order, estimated time, remaining time and remaining
    // filament.
    EXPECT_EQ(async->GetEstimatedExecutionTime(), 100.0f);
    EXPECT_EQ(async->GetRemainingExecutionTime(), 50.0f);
    EXPECT_EQ(async->GetRemainingFilament(), 7.0f);
    async->MarkComplete("printed", true, "");
    queue.Drain();
    // Completion resets both times and the filament to -1, which stands for no value.
    EXPECT_EQ(async->GetEstimatedExecutionTime(), -1.0f);
    EXPECT_EQ(async->GetRemainingExecutionTime(), -1.0f);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().value, 1.0f);
    EXPECT_EQ(updates.back().message, "printed");
    EXPECT_TRUE(updates.back().complete);
    EXPECT_EQ(async->GetRemainingFilament(), -1.0f);
    auto const lines = logger.Lines();
    // The value is logged as a percentage, so 0.25 appears as 25%.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "trace: Operation status : [printing] : 25%"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "trace: Printer operation complete : printed "),
              lines.end());
}

// The booleans tell which fields an update claims to change; times covers the estimated time and
// the filament.
struct UpdateRow
{
    char const* what;
    OperationProgressUpdate update;
    bool value, message, complete, error, times;
};

// Each constructor marks the fields it carries, so an update leaves the others of an operation as
// they are. The times are marked when they are given or when the update completes the operation,
// as the first, third and fifth rows show.
TEST(OperationProgressUpdateTest, ConstructorsSetTheirFlags)
{
    UpdateRow const rows[] = {
        {"value message complete error", OperationProgressUpdate(1, "m", true, "e"), true, true, true, true,
         true},
        {"same, not complete", OperationProgressUpdate(1, "m", false, "e"), true, true, true, true, false},
        {"with times", OperationProgressUpdate(0.5f, "m", false, 1, 2, 3), true, true, true, true, true},
        {"value message", OperationProgressUpdate(0.5f, "m", false), true, true, true, false, false},
        {"value", OperationProgressUpdate(1, true), true, false, true, false, true},
        {"message", OperationProgressUpdate("m", false), false, true, true, false, false},
    };
    for (UpdateRow const& row : rows)
    {
        OperationProgressUpdate const& u = row.update;
        EXPECT_EQ(u.HasProgressValueChanged(), row.value) << row.what;
        EXPECT_EQ(u.HasProgressMessageChanged(), row.message) << row.what;
        EXPECT_EQ(u.HasProgressCompleteChanged(), row.complete) << row.what;
        EXPECT_EQ(u.HasErrorMessageChanged(), row.error) << row.what;
        EXPECT_EQ(u.HasEstimatedExecutionTimeChanged(), row.times) << row.what;
        EXPECT_EQ(u.HasRemainingFilamentChanged(), row.times) << row.what;
    }
    // A completing update carries no times of its own and marks them as changed to -1, which
    // clears what earlier reports had set.
    EXPECT_EQ(OperationProgressUpdate(1, true).GetRemainingExecutionTime(), -1.0f);
    EXPECT_EQ(OperationProgressUpdate(0.5f, "m", false, 1, 2, 3).GetRemainingExecutionTime(), 2.0f);
}

} // namespace

namespace
{

/// Fails in its work, writing its error there, as the import, repair, export and placement operations do.
class FailingOperation final : public OperationBaseSync
{
public:
    FailingOperation() : OperationBaseSync("Failing") {}
    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(IExecuteContext&) override
    {
        // Rewrites the error 200 times to give the reading thread many chances to meet a half-done
        // state; the text of step 199 is the one that stays.
        for (int i = 0; i < 200; ++i)
            _SetWorkError("An error occurred in step " + std::to_string(i) +
                          " of the work, which was not done.");
    }
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override {}
};

} // namespace

// The list of operations reads the error of a running operation on the UI thread while the worker writes it.
TEST(OperationErrorText, IsEmptyWhileTheWorkRunsAndTheWorksOwnOnceItReturned)
{
    TestQueue queue;
    TestLogger logger;
    auto const operation = std::make_shared<FailingOperation>();
    // Runs Execute directly on its own thread, so no database or worker is involved.
    std::thread worker([&] { operation->Execute(queue, logger); });
    std::vector<std::string> seen;
    // Polls while the work runs. The completion may fall between the check and the read, so the
    // last text seen may already be the final one.
    while (!operation->GetProgressComplete())
        seen.push_back(operation->GetErrorMessage());
    worker.join();
    // Accepts nothing or the final text. A text such as that of step 5 would mean that the error
    // showed before the work returned.
    for (auto const& text : seen)
        EXPECT_TRUE(text.empty() || text == operation->GetErrorMessage()) << text;
    EXPECT_EQ(operation->GetErrorMessage(), "An error occurred in step 199 of the work, which was not done.");
    queue.Drain();
}

namespace
{

TEST_F(OperationFixture, AReportAfterTheCompletionMakesTheOperationIncompleteAgain)
{
    OperationDatabase operations(queue, logger);
    auto async = std::make_shared<AsyncOperation>();
    Record(*async);
    operations.AddOperation(async);
    // The worker runs the (empty) work; wait until its context exists (reports before are ignored).
    bool started = false;
    // Bounded by a clock, so an operation that doesn't start fails the test instead of hanging it.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!started && std::chrono::steady_clock::now() < deadline)
    {
        async->UpdateStatus({0.25f, "printing", 100, 50, 7});
        started = queue.Pending() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    async->MarkComplete("printed", true, "");
    queue.Drain();
    ASSERT_TRUE(async->GetProgressComplete());
    // The latest update decides: its complete flag is false, so it takes back the completion and
    // sets value and message anew.
    async->UpdateStatus({0.5f, "again", 10, 5, 1});
    queue.Drain();
    EXPECT_FALSE(async->GetProgressComplete());
    ASSERT_FALSE(updates.empty());
    EXPECT_FALSE(updates.back().complete);
    EXPECT_EQ(updates.back().value, 0.5f);
    EXPECT_EQ(updates.back().message, "again");
}

} // namespace

namespace
{

// The outcome is known when the row is created: an empty last argument means the file was saved,
// otherwise it is the reason for the failure.
TEST_F(OperationFixture, AFileSavedRowCompletesAsItRunsWithWhereTheFileWentOrWhyNot)
{
    OperationDatabase operations(queue, logger);
    auto saved = std::make_shared<OperationFileSaved>("Saving project", "/home/u/box.qrx", "");
    auto refused =
        std::make_shared<OperationFileSaved>("Saving project", "/home/u/box.qrx", "The disk is full.");
    Record(*saved);
    Record(*refused);
    operations.AddOperation(saved);
    operations.AddOperation(refused);
    // One message for each row: there is no separate progress report before the completion.
    RunPosted(2);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].id, 1u);
    EXPECT_EQ(updates[0].message, "Saved to /home/u/box.qrx");
    EXPECT_TRUE(updates[0].complete);
    EXPECT_EQ(updates[0].error, "");
    // The folder of the file, not the file itself.
    EXPECT_EQ(saved->GetOutputFilePath(), "/home/u");
    EXPECT_EQ(updates[1].id, 2u);
    EXPECT_EQ(updates[1].message, "");
    EXPECT_TRUE(updates[1].complete);
    EXPECT_EQ(updates[1].error, "The disk is full.");
    EXPECT_EQ(refused->GetOutputFilePath(), "") << "no folder to open for a file not written";
}

TEST(DescribeUnwritableFileTest, TellsAMissingFolderFromAReadOnlyOne)
{
    // Neither level exists, and the message names the direct parent folder, not the topmost
    // missing one.
    std::string const missing = ::testing::TempDir() + "h-no-such-folder/inner";
    EXPECT_EQ(DescribeUnwritableFile(missing + "/box.qrx"), "The folder " + missing + " does not exist.");
    if (::geteuid() != 0) // the superuser writes anywhere
        EXPECT_EQ(DescribeUnwritableFile("/proc/box.qrx"), "The folder /proc cannot be written to.");
    std::string const folder = ::testing::TempDir();
    // TempDir may end in a slash; without the trim the path would hold two in a row.
    std::string const trimmed = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    // The folder exists and can be written to, so neither specific reason applies and the general
    // text is used.
    EXPECT_EQ(DescribeUnwritableFile(trimmed + "/box.qrx"), "The file could not be written there.");
}

} // namespace

namespace
{

/// Reports a value alone, then a message alone, writes its error, and waits until it is let go.
class StepOperation final : public OperationBaseSync
{
public:
    explicit StepOperation(std::shared_future<void> release)
        : OperationBaseSync("steps"), _release(std::move(release))
    {
    }
    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(IExecuteContext& context) override
    {
        context.UpdateProgress(0.25f);
        context.UpdateProgress(std::string("reading"));
        // Posts no message by itself, so the work produces three before it waits.
        _SetWorkError("The file is damaged.");
        context.UpdateProgress(std::string("waiting"));
        _release.wait();
    }
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override {}

private:
    std::shared_future<void> _release;
};

// A report of one field must not reset the others, and an error written during the work stays
// hidden until that work returns.
TEST_F(OperationFixture, AValueOrAMessageAloneChangesOnlyItselfAndTheErrorShowsOnceTheWorkReturned)
{
    std::promise<void> release;
    OperationDatabase operations(queue, logger);
    auto steps = std::make_shared<StepOperation>(release.get_future().share());
    Record(*steps);
    operations.AddOperation(steps);
    // Checked with EXPECT, and the reads below are guarded by the size, because leaving the test
    // before set_value would make the database's destructor wait for work that can't end.
    EXPECT_TRUE(queue.WaitFor(3));
    queue.Drain();
    EXPECT_EQ(updates.size(), 3u);
    if (updates.size() >= 2)
    {
        EXPECT_EQ(updates[0].value, 0.25f);
        EXPECT_EQ(updates[1].message, "reading");
    }
    EXPECT_EQ(steps->GetProgressValue(), 0.25f) << "the message alone keeps the value";
    EXPECT_EQ(steps->GetProgressMessage(), "waiting");
    EXPECT_EQ(steps->GetErrorMessage(), "") << "not while the work runs";
    release.set_value();
    // The release lets the work return, which posts the completion; only then does the error text
    // appear.
    RunPosted(1);
    EXPECT_TRUE(steps->GetProgressComplete());
    EXPECT_EQ(steps->GetErrorMessage(), "The file is damaged.");
}

// Each round starts after the previous operation has completed, so the worker has run out of work
// and must be woken anew. A lost wake-up would show as a wait that fails in one of the 20 rounds.
TEST_F(OperationFixture, OperationsStoredOneAfterTheOtherWhileTheWorkerIsIdleAllRun)
{
    OperationDatabase operations(queue, logger);
    for (int i = 0; i < 20; ++i)
    {
        auto next = std::make_shared<JournalOperation>("op" + std::to_string(i), journal, mutex);
        operations.AddOperation(next);
        RunPosted(2); // its progress and its completion
        ASSERT_TRUE(next->GetProgressComplete()) << i;
    }
}

} // namespace
