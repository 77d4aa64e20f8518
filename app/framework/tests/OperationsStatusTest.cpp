// The status bar's sum of the session's operations, step by step as a session runs them.
#include "Recording.h"

#include "app/framework/OperationsStatus.h"
#include "app/framework/UIUpdateQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkTest::Journal;
using FrameworkTest::RecordingLogger;

// An operation whose state changes only when the test says so: it does no work itself, and Report
// and Complete stand in for a running job. The time and filament estimates are fixed at -1, so
// nothing the tests check can come from them.
class NamedOperation final : public IOperation
{
public:
    explicit NamedOperation(std::string name) : _name(std::move(name)) {}

    void Execute(IUIUpdateQueue&, TrevSDK::Common::Logging::ILogger&) override {}
    void SetID(OperationID id) override { _id = id; }
    OperationID GetID() const override { return _id; }
    std::string GetName() const override { return _name; }
    std::string GetProgressMessage() const override { return _message; }
    std::string GetOutputFilePath() const override { return {}; }
    std::string GetErrorMessage() const override { return _error; }
    std::string GetEndedAsAsked() const override { return asked; }
    float GetProgressValue() const override { return _value; }
    float GetEstimatedExecutionTime() const override { return -1.0f; }
    float GetRemainingExecutionTime() const override { return -1.0f; }
    float GetRemainingFilament() const override { return -1.0f; }
    bool GetProgressComplete() const override { return _complete; }
    EventHandlerId AddProgressHandler(ProgressHandler handler) override
    {
        return _progress.AddHandler(std::move(handler));
    }
    void RemoveProgressHandler(EventHandlerId id) override { _progress.RemoveHandler(id); }

    /// A progress report, as the operation framework raises it on the UI thread.
    void Report(float value, std::string const& message)
    {
        // The getters' values are stored before the event is raised, so a handler that reads the
        // operation itself sees the same state as one that reads the update it is handed.
        _value = value;
        _message = message;
        _progress.NotifyChanged(_id, OperationProgressUpdate(value, message, false));
    }
    /// The completing report; a failure carries its error.
    void Complete(std::string const& error)
    {
        // An empty error means success. The last progress message is kept, so after Report(0.5f,
        // "Reading the file") the completing update still carries "Reading the file", with the
        // error beside it.
        _value = 1.0f;
        _complete = true;
        _error = error;
        _progress.NotifyChanged(_id, OperationProgressUpdate(1.0f, _message, true, error));
    }
    // Lets a test see whether somebody still listens to this operation, without raising an event.
    std::size_t Handlers() const { return _progress.GetHandlerCount(); }

    std::string asked; ///< how it ended, when the user stopped it

private:
    std::string _name;
    OperationID _id = 0;
    float _value = 0.0f;
    std::string _message;
    std::string _error;
    bool _complete = false;
    Event<OperationID, OperationProgressUpdate const&> _progress;
};

class OperationsStatusTest : public ::testing::Test
{
protected:
    /// Stores an operation as the program does (it gets the next id); it never runs, the test reports.
    NamedOperation& Add(std::string const& name)
    {
        auto operation = std::make_shared<NamedOperation>(name);
        // Kept before the id is taken from the size, so the first operation gets id 1. The list
        // never shrinks, so an id is not used twice even after rows have left the database.
        kept.push_back(operation);
        // The id has to be set before AddItem, so that whoever is told of the new item already
        // finds it there.
        operation->SetID(kept.size());
        operations.AddItem(operation);
        return *operation;
    }

    // The order of these members matters: the logger refers to the journal, and the database to
    // the update queue and the logger, so each is built after what it uses and destroyed before
    // it.
    Journal journal;
    RecordingLogger logger{journal};
    std::unique_ptr<IUIUpdateManager> uiUpdates = CreateUIUpdateManager([] {});
    OperationDatabase operations{dynamic_cast<IUIUpdateQueue&>(*uiUpdates), logger};
    // A second owner of every operation added. The references and pointers the tests hold stay
    // valid after RemoveItems has taken an operation out of the database.
    std::vector<std::shared_ptr<NamedOperation>> kept;
};

// Runs one long session against a single status object. Each step starts from the rows, failures
// and running operations the earlier ones left, so a step can't be moved, added or dropped without
// working out the expectations after it again.
TEST_F(OperationsStatusTest, TheBarTellsTheLatestResultAndTheListShowsTheLatestRow)
{
    OperationsStatus status(operations);
    int changes = 0;
    status.Event_Changed().AddHandler([&] { ++changes; });
    EXPECT_EQ(status.GetSummary().text, "Ready");
    EXPECT_EQ(status.GetSummary().shownRow, -1);

    // One action and the whole summary expected after it. The row is a position in the database,
    // not an operation id, and -1 means that there is no row to show.
    struct Step
    {
        char const* what;
        std::function<void()> act;
        char const* text;
        bool failed;
        int running;
        float progress;
        int shownRow;
    };
    // Filled in by the steps as they run and captured by reference, so that a later step can
    // report on an operation which an earlier one added.
    NamedOperation* damaged = nullptr;
    NamedOperation* import = nullptr;
    NamedOperation* place = nullptr;
    NamedOperation* print = nullptr;
    Step const steps[] = {
        {"a project opens", [&] { damaged = &Add("Importing project"); }, "Importing project", false, 1, 0.0f,
         0},
        {"its progress", [&] { damaged->Report(0.5f, "Reading the file"); },
         "Importing project: Reading the file", false, 1, 0.5f, 0},
        {"it is refused", [&] { damaged->Complete("The file is damaged."); },
         "Importing project failed: The file is damaged.", true, 0, 0.0f, 0},
        {"two operations run",
         [&] {
             import = &Add("STL Import");
             // Rows 1 and 2 now run, beside the failed row 0. Progress is the mean over the
             // running operations only, (0.25 + 0) / 2 = 0.125, and the shown row is that of the
             // latest addition, 2. The full stop that ends this name is dropped when the bar shows
             // it, as the next step's text tells.
             place = &Add("Autoplace parts.");
             import->Report(0.25f, "Importing STL file: cube.stl");
         },
         "2 operations running", false, 2, 0.125f, 2},
        {"the import fails", [&] { import->Complete("broken.stl: its header counts no triangles."); },
         "Autoplace parts", false, 1, 0.0f, 1},
        {"the placement queued with it succeeds: the import's failure stays told",
         [&] { place->Complete(""); }, "STL Import failed: broken.stl: its header counts no triangles.", true,
         0, 0.0f, 2},
        {"work started afterwards succeeds: the failure is told no more",
         [&] { Add("STL Import").Complete(""); }, "STL Import: done", false, 0, 0.0f, 3},
        {"a print pauses",
         [&] {
             // A paused print still counts as running and keeps its progress of 0.4. Its name
             // loses the full stop before the colon and the message are added.
             print = &Add("Printing project.");
             print->Report(0.4f, "Paused");
         },
         "Printing project: Paused", false, 1, 0.4f, 4},
        {"the print ends: no old failure comes back", [&] { print->Complete(""); }, "Printing project: done",
         false, 0, 0.0f, 4},
        {"a print the user stopped keeps its error, but its end is no failure",
         [&] {
             NamedOperation& stopped = Add("Printing project.");
             // Set before Complete, because the status forms its text while the completing report
             // is being raised. The bar then shows this sentence instead of the error, and the
             // result does not count as a failure.
             stopped.asked = "Stopped as you asked.";
             stopped.Complete("Job was manually aborted.");
         },
         "Printing project: Stopped as you asked.", false, 0, 0.0f, 5},
        {"the operation told of goes with a new project",
         [&] { operations.RemoveItems([](IOperation const&) { return true; }); }, "Ready", false, 0, 0.0f,
         -1},
        {"a failure after the rows were removed",
         [&] { Add("Importing project").Complete("The file is damaged."); },
         "Importing project failed: The file is damaged.", true, 0, 0.0f, 0},
        {"the next one succeeds", [&] { Add("Importing project").Complete(""); }, "Importing project: done",
         false, 0, 0.0f, 1},
        {"an earlier row goes: the shown one moves up",
         [&] { operations.RemoveItems([](IOperation const& o) { return !o.GetErrorMessage().empty(); }); },
         "Importing project: done", false, 0, 0.0f, 0},
        {"two run together and the later added ends first: the one ending last is told",
         [&] {
             // The earlier step left one row, so this operation is row 1 and the analysis row 2.
             // The analysis ends first and the import last, so the bar tells of row 1: the order
             // of ending decides, not the order of adding.
             NamedOperation& first = Add("STL Import");
             Add("STL Analysis").Complete("");
             first.Complete("");
         },
         "STL Import: done", false, 0, 0.0f, 1},
    };
    for (Step const& step : steps)
    {
        // Taken anew for each step, so every step must raise at least one change of its own. How
        // many it raises is left open, since one step may add, report and complete.
        int const before = changes;
        step.act();
        OperationsStatus::Summary const& summary = status.GetSummary();
        EXPECT_EQ(summary.text, step.text) << step.what;
        EXPECT_EQ(summary.failed, step.failed) << step.what;
        EXPECT_EQ(summary.running, step.running) << step.what;
        // Compared with a tolerance, as the progress may be a computed mean.
        EXPECT_FLOAT_EQ(summary.progress, step.progress) << step.what;
        EXPECT_EQ(summary.shownRow, step.shownRow) << step.what;
        EXPECT_GT(changes, before) << step.what << ": the change is told";
    }
}

// The row number alone can't ask for the same row twice, so the summary also has a count that
// rises each time a row is to be brought into view.
TEST_F(OperationsStatusTest, ARowIsBroughtIntoViewAgainWhenItsOperationCompletes)
{
    OperationsStatus status(operations);
    NamedOperation& only = Add("Generating GCode file.");
    // Read after the operation was added, so the showing caused by the addition is already in the
    // count.
    int const added = status.GetSummary().shownCount;
    EXPECT_EQ(status.GetSummary().shownRow, 0);
    only.Report(0.5f, "Slicing");
    EXPECT_EQ(status.GetSummary().shownCount, added) << "progress brings nothing into view";
    only.Complete("");
    EXPECT_EQ(status.GetSummary().shownRow, 0);
    EXPECT_GT(status.GetSummary().shownCount, added) << "the same row, brought into view once more";
}

TEST_F(OperationsStatusTest, HandlersGoAtCompletionRemovalAndDestruction)
{
    // Declared outside the block, because the handler counts are looked at again after the status
    // has been destroyed.
    NamedOperation* completing = nullptr;
    NamedOperation* removed = nullptr;
    NamedOperation* running = nullptr;
    {
        OperationsStatus status(operations);
        completing = &Add("STL Import");
        removed = &Add("STL Analysis");
        running = &Add("STL Fix");
        EXPECT_EQ(completing->Handlers(), 1u);
        completing->Complete("");
        EXPECT_EQ(completing->Handlers(), 0u);
        // Picked by address, so exactly this operation leaves while it is still unfinished.
        operations.RemoveItems([removed](IOperation const& o) { return &o == removed; });
        EXPECT_EQ(removed->Handlers(), 0u);
        // Of three operations one has completed and one was removed, which leaves one running.
        EXPECT_EQ(status.GetSummary().running, 1);
        // A report of an operation that left the database reaches nothing.
        removed->Report(0.5f, "late");
        // The remaining operation has reported no message yet, so its name stands alone; a late
        // report that got through would have changed the text.
        EXPECT_EQ(status.GetSummary().text, "STL Fix");
        EXPECT_EQ(running->Handlers(), 1u);
    }
    EXPECT_EQ(running->Handlers(), 0u) << "withdrawn when the status goes";
    // Raised when the status no longer exists: a handler left behind would call into a destroyed
    // object.
    running->Report(0.5f, "after");
}

} // namespace
