#pragma once

#include "app/core/IService.h"

#include <functional>
#include <memory>

/// Work to be done on the UI thread. Once posted, a message belongs to the
/// queue until it has run; Execute lets no exception escape, and the
/// destructor must not post (it runs under the queue's lock).
class IUIMessage
{
public:
    virtual ~IUIMessage() = default;
    virtual void Execute() = 0;
};

/// A UI message that calls a function.
class UIMessageBase : public IUIMessage
{
public:
    explicit UIMessageBase(std::function<void()> function) : _function(std::move(function)) {}
    void Execute() override { _function(); }

private:
    std::function<void()> _function;
};

/// The side of the UI update queue that any thread uses.
class IUIUpdateQueue
{
public:
    virtual ~IUIUpdateQueue() = default;
    /// Queues `message` (from any thread) and asks for a drain; the message
    /// runs at the next drain, also when posted on the UI thread.
    virtual void Post(std::unique_ptr<IUIMessage> message) = 0;
    /// Runs `function` at once when called on the UI thread, otherwise posts it.
    virtual void RunOnUIThread(std::function<void()> function) = 0;
};

/// The UI thread's side of the queue.
class IUIUpdateManager : public IService
{
public:
    /// Runs every queued message in posting order, including those posted
    /// while it runs. UI thread only.
    virtual void ProcessMessages() = 0;
};

/// The queue of the program, made on the UI thread (the calling thread becomes
/// the UI thread). `wakeUp` (not empty) is called on the posting thread under
/// the queue's lock after each post; it must only schedule a later call of
/// ProcessMessages on the UI thread, never drain. The object is also an
/// IUIUpdateQueue (reach it by dynamic_cast). Destroying it destroys the
/// messages that have not run, without running them.
std::unique_ptr<IUIUpdateManager> CreateUIUpdateManager(std::function<void()> wakeUp);
