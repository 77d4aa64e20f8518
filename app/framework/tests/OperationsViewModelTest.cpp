/*
 * Checks how a list model over the operation database follows its operations, from being added
 * through progress to completion, removal or the end of the view model. The view model publishes
 * its roles through an adapter that the recording model holds, and the tests read values back
 * through that adapter as a view would. Model calls and log lines go into one shared journal, so
 * their order can be compared as well as their number. Handler counts on the operations show when
 * the view model stops listening.
 */
#include "Recording.h"

#include "app/framework/OperationsViewModel.h"
#include "app/framework/UIUpdateQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkTest::Journal;
using FrameworkTest::RecordingListModel;
using FrameworkTest::RecordingLogger;
using Calls = std::vector<std::string>;

// Each getter answers with a value of its own, so a role wired to the wrong getter shows up.
// GetEndedAsAsked is not overridden here; role 10 is expected to read the inherited answer as an
// empty string.
class TestOperation final : public IOperation
{
public:
    explicit TestOperation(OperationID id) : _id(id) {}

    void Execute(IUIUpdateQueue&, TrevSDK::Common::Logging::ILogger&) override {}
    void SetID(OperationID id) override { _id = id; }
    OperationID GetID() const override { return _id; }
    std::string GetName() const override { return "op" + std::to_string(_id); }
    std::string GetProgressMessage() const override { return "working"; }
    std::string GetOutputFilePath() const override { return "/tmp/out.gcode"; }
    std::string GetErrorMessage() const override { return "no room"; }
    float GetProgressValue() const override { return progress; }
    float GetEstimatedExecutionTime() const override { return 60.0f; }
    float GetRemainingExecutionTime() const override { return 30.0f; }
    float GetRemainingFilament() const override { return 12.5f; }
    bool GetProgressComplete() const override { return complete; }
    EventHandlerId AddProgressHandler(ProgressHandler handler) override { return _progress.AddHandler(std::move(handler)); }
    void RemoveProgressHandler(EventHandlerId id) override { _progress.RemoveHandler(id); }

    void Report(float value, bool done)
    {
        // Stored before the event is raised, and needed there: the update is built from the
        // completion flag alone, so the new value can be read only from the operation.
        progress = value;
        complete = done;
        _progress.NotifyChanged(_id, OperationProgressUpdate(done));
    }
    std::size_t Handlers() const { return _progress.GetHandlerCount(); }

    float progress = 0.0f;
    bool complete = false;

private:
    OperationID _id;
    Event<OperationID, OperationProgressUpdate const&> _progress;
};

class OperationsViewModelTest : public ::testing::Test
{
protected:
    // The test chooses the id, so id and row can differ: Add(4) and then Add(7) put id 7 in row 1.
    // The returned pointer keeps the operation alive after the database has let go of it.
    std::shared_ptr<TestOperation> Add(OperationID id)
    {
        auto operation = std::make_shared<TestOperation>(id);
        operations.AddItem(operation);
        return operation;
    }
    // Counts only journal lines equal to the whole text, so the id and the row both have to match.
    long Refreshes(std::string const& line) { return std::count(journal.calls.begin(), journal.calls.end(), line); }

    Journal journal;
    RecordingListModel model{journal};
    RecordingLogger logger{journal};
    std::unique_ptr<IUIUpdateManager> uiUpdates = CreateUIUpdateManager([] {});
    OperationDatabase operations{dynamic_cast<IUIUpdateQueue&>(*uiUpdates), logger};
    // Declared last, so it is destroyed first, while the model and the database it refers to still
    // exist. Being a pointer, it can also be ended early by a test.
    std::unique_ptr<OperationsViewModel> viewModel = std::make_unique<OperationsViewModel>(model, operations, logger);
};

TEST_F(OperationsViewModelTest, PublishesTheTenRoles)
{
    // The whole map is compared, so a role that is added, lost, renamed or renumbered fails here.
    EXPECT_EQ(model.adapter->GetRoleNames(),
              (std::map<int, std::string>{{1, "m_name"},
                                          {2, "m_progress_value"},
                                          {3, "m_message"},
                                          {4, "m_complete"},
                                          {5, "m_url"},
                                          {6, "m_error_message"},
                                          {7, "m_estimated_execution_time"},
                                          {8, "m_remaining_execution_time"},
                                          {9, "m_remaining_filament"},
                                          {10, "m_ended_as_asked"}}));
}

TEST_F(OperationsViewModelTest, EachRoleReadsItsOwnValueOfTheOperation)
{
    auto const operation = Add(7);
    // Set directly, with no event raised: a role is read from the operation at the moment of
    // asking, not from a copy made at the last report.
    operation->progress = 0.25f;
    struct Row
    {
        int role;
        RoleValue value;
    };
    for (Row const& row : {Row{1, std::string("op7")}, Row{2, 0.25f}, Row{3, std::string("working")},
                           Row{4, false}, Row{5, std::string("/tmp/out.gcode")},
                           Row{6, std::string("no room")}, Row{7, 60.0f}, Row{8, 30.0f}, Row{9, 12.5f},
                           Row{10, std::string()}})
    {
        RoleValue const read = model.adapter->GetData(row.role, 0);
        // The held type is compared first, so a failure tells a wrong type from a wrong value.
        EXPECT_EQ(read.which(), row.value.which()) << "role " << row.role;
        EXPECT_TRUE(read == row.value) << "role " << row.role;
    }
    // The role has no setter, and calling an empty std::function throws this exception.
    EXPECT_THROW(model.adapter->SetData(1, 0, RoleValue(std::string("x"))), std::bad_function_call);
}

TEST_F(OperationsViewModelTest, FollowsProgressUntilCompletion)
{
    Add(4);
    auto const operation = Add(7);
    EXPECT_EQ(journal.calls[journal.calls.size() - 1], "trace: added operation with id: 7");
    // Id 4 took row 0, so the new operation is added as row 1. The model is told before the trace
    // line is written.
    EXPECT_EQ(journal.calls[journal.calls.size() - 3], "add 1");
    EXPECT_EQ(operation->Handlers(), 1u);
    journal.Clear();
    operation->Report(0.3f, false);
    EXPECT_EQ(boost::get<float>(model.adapter->GetData(2, 1)), 0.3f);
    operation->Report(0.6f, false);
    operation->Report(1.0f, true);
    // One refresh for each of the three reports, the completing one included.
    EXPECT_EQ(Refreshes("changed 7 row 1"), 3);
    EXPECT_TRUE(boost::get<bool>(model.adapter->GetData(4, 1)));
    // The handler is withdrawn in the course of the completing report, so the further report below
    // leaves the count at three.
    EXPECT_EQ(operation->Handlers(), 0u);
    operation->Report(1.0f, true);
    EXPECT_EQ(Refreshes("changed 7 row 1"), 3);
}

TEST_F(OperationsViewModelTest, ProgressAfterLeavingTheDatabaseRefreshesNothing)
{
    auto const operation = Add(3);
    journal.Clear();
    operations.RemoveItems([](IOperation const&) { return true; });
    EXPECT_EQ(journal.calls, (Calls{"trace: removing item with id = 3", "trace: ItemRemoving", "remove 0"}));
    // Removal from the database does not withdraw the handler, so later reports still reach the
    // view model. It must then find that the operation has no row any more and refresh nothing.
    EXPECT_EQ(operation->Handlers(), 1u);
    journal.Clear();
    EXPECT_NO_THROW(operation->Report(0.5f, false));
    EXPECT_NO_THROW(operation->Report(1.0f, true));
    EXPECT_TRUE(journal.calls.empty());
    // Completion withdraws the handler even though the operation has already left the list.
    EXPECT_EQ(operation->Handlers(), 0u);
}

TEST_F(OperationsViewModelTest, DestructionWithdrawsTheHandlersOfUnfinishedOperations)
{
    auto const running = Add(1);
    auto const finished = Add(2);
    auto const removed = Add(3);
    finished->Report(1.0f, true);
    operations.RemoveItems([](IOperation const& operation) { return operation.GetID() == 3; });
    // The view model has to remember the removed operation too, as it still holds a handler there
    // and can no longer find the operation through the database.
    viewModel.reset();
    EXPECT_EQ(running->Handlers(), 0u);
    EXPECT_EQ(removed->Handlers(), 0u);
    journal.Clear();
    running->Report(0.5f, false);
    EXPECT_TRUE(journal.calls.empty());
}

} // namespace
