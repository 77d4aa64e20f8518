/*
 * Provides the application context of the test program, built from recording services whose
 * effects end up in one process-wide TestContextRecord. The record outlives the context, so a test
 * can still read from it that the context was closed and destroyed.
 */
#include "TestApplicationContext.h"

#include "RecordingScene.h"

#include "app/framework/UIUpdateQueue.h"

#include <utility>

namespace
{
// Counts the drains and forwards them to the real queue.
class CountingUpdateManager final : public IUIUpdateManager, public IUIUpdateQueue
{
public:
    explicit CountingUpdateManager(std::function<void()> wakeUp) : _queue(CreateUIUpdateManager(std::move(wakeUp))) {}
    void ProcessMessages() override
    {
        // Counted before forwarding, so a function run by this drain already sees it in the count.
        ++TheTestContextRecord().drains;
        _queue->ProcessMessages();
    }
    void Post(std::unique_ptr<IUIMessage> message) override { Queue().Post(std::move(message)); }
    void RunOnUIThread(std::function<void()> function) override { Queue().RunOnUIThread(std::move(function)); }

private:
    // The real queue is owned through its manager interface and posted to through the other one;
    // the reference cast throws std::bad_cast if the object does not offer both.
    IUIUpdateQueue& Queue() { return dynamic_cast<IUIUpdateQueue&>(*_queue); }
    std::unique_ptr<IUIUpdateManager> _queue;
};

class RecordingCommandManager final : public ICommandManager
{
public:
    void InvokeCommand(std::string const& text) override { TheTestContextRecord().commands.push_back(text); }
    void RegisterCommand(std::string const&, CommandHandler) override {}
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
};

class TestApplicationContext final : public IApplicationContext
{
public:
    TestApplicationContext(std::string folder, std::function<void()> wakeUp)
        : _folder(std::move(folder)), _updates(std::move(wakeUp))
    {
        // The list points at members of this object, which owns them; the pointers end with the
        // context and must not be deleted.
        _services = {&_commands, &_updates, &_scene, &_states};
    }
    ~TestApplicationContext() override { ++TheTestContextRecord().destroyed; }
    void OnApplicationClosed() override { ++TheTestContextRecord().closed; }
    std::vector<IService*> const& _GetServices() const override { return _services; }
    std::string GetApplicationDirectory() const override { return _folder; }

private:
    std::string _folder;
    RecordingCommandManager _commands;
    CountingUpdateManager _updates;
    RecordingScene3D _scene;
    // Declared after _scene because it binds to that scene's record, and destroyed before it for
    // the same reason.
    RecordingStateManager _states{_scene.calls};
    std::vector<IService*> _services;
};
}

TestContextRecord& TheTestContextRecord()
{
    // Made on first use and kept until the process ends, so counts add up across contexts until a
    // test resets them.
    static TestContextRecord record;
    return record;
}

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& propertySet,
                                                              std::function<void()> wakeUp)
{
    TheTestContextRecord().folder = folder;
    propertySet.AddString("m_test_property", "published");
    return std::make_unique<TestApplicationContext>(folder, std::move(wakeUp));
}
