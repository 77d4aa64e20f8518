// The status bar's map "m_operations_status" over the operations of a session.
#include "CoreQtTestSupport.h"

#include "app/core/OperationBase.h"
#include "app/core/OperationDatabase.h"
#include "app/coreqt/OperationsStatusViewModel.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertySet.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <future>

namespace
{

/// Reports half its work, then waits until it is let go.
class HalfwayOperation final : public OperationBaseSync
{
public:
    explicit HalfwayOperation(std::shared_future<void> release)
        : OperationBaseSync("Slicing"), _release(std::move(release))
    {
    }
    std::string GetOutputFilePath() const override { return {}; }

protected:
    // Holds the thread that runs it until the promise is fulfilled, which keeps the operation at
    // one half for as long as the test needs to look at it.
    void _Execute(IExecuteContext& context) override
    {
        context.UpdateProgress("half", 0.5f);
        _release.wait();
    }
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override {}

private:
    std::shared_future<void> _release;
};

/// Runs the UI messages posted so far, then tells whether `done` holds.
std::function<bool()> Ran(IUIUpdateManager& manager, std::function<bool()> done)
{
    // The manager is captured by reference and must outlive the returned function, while done is
    // copied. Messages run before the question is asked, so each poll sees the latest posted
    // state.
    return [&manager, done] {
        manager.ProcessMessages();
        return done();
    };
}

TEST(OperationsStatusViewModelTest, PublishesTheRunningCountAndProgressAsTheOperationGoes)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    auto manager = CreateUIUpdateManager([] {});
    auto& queue = dynamic_cast<IUIUpdateQueue&>(*manager);
    CoreQtTest::Logger logger;
    std::promise<void> release;
    {
        // The inner scope destroys the view model and then the database before the queue, logger
        // and property set they refer to.
        OperationDatabase operations(queue, logger);
        OperationsStatusViewModel const status(operations, *set);
        auto& map = *dynamic_cast<IPropertyMap*>(
            dynamic_cast<IPropertiesQuery&>(*set)._GetProperty("m_operations_status"));
        auto& running = CoreQtTest::Node<IPropertyInteger>(map, "m_running");
        auto& progress = CoreQtTest::Node<IPropertyReal>(map, "m_progress");
        auto& text = CoreQtTest::Node<IPropertyString>(map, "m_text");
        EXPECT_EQ(text.GetValue(), "Ready");

        // get_future may be called only once per promise; share() turns its result into the
        // copyable future the operation keeps.
        operations.AddOperation(std::make_shared<HalfwayOperation>(release.get_future().share()));
        // Read without processing any messages, so the count has to be raised within AddOperation
        // itself.
        EXPECT_EQ(running.GetValue(), 1) << "counted as it is added";
        // One half is exact in both float and double, so comparing with == is reliable here.
        EXPECT_TRUE(
            CoreQtTest::ProcessEventsUntil(Ran(*manager, [&] { return progress.GetValue() == 0.5; })));
        EXPECT_EQ(text.GetValue(), "Slicing: half");
        // From here the operation can end. The count falls to 0 through a UI message, and progress
        // goes back to 0 instead of staying at 0.5 or reaching 1.
        release.set_value();
        EXPECT_TRUE(CoreQtTest::ProcessEventsUntil(Ran(*manager, [&] { return running.GetValue() == 0; })));
        EXPECT_EQ(progress.GetValue(), 0.0) << "none runs";
        EXPECT_EQ(text.GetValue(), "Slicing: done");
    }
}

} // namespace
