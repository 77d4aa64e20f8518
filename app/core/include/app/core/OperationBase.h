#pragma once

#include "app/core/IOperation.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The common side of every operation: name, identity, progress state and
/// progress event. Subclasses do their work in _Execute and report through
/// the execute context; the reports reach the progress state on the UI thread.
///
/// An operation made with std::make_shared is kept alive by the messages it
/// posts to the UI thread, so it may leave the operation database while it
/// runs or while its messages are pending.
class OperationBase : public IOperation, public std::enable_shared_from_this<OperationBase>
{
public:
    /// What a running operation sees (worker thread).
    class IExecuteContext
    {
    public:
        virtual ~IExecuteContext() = default;
        virtual TrevSDK::Common::Logging::ILogger& GetLogger() = 0;
        virtual IUIUpdateQueue& GetUIUpdateQueue() = 0;
        /// Each form posts a progress update that also marks the operation not complete.
        virtual void UpdateProgress(float value) = 0;
        virtual void UpdateProgress(std::string const& message) = 0;
        virtual void UpdateProgress(std::string const& message, float value) = 0;
        virtual void UpdateProgress(std::string const& message, float value, float estimated, float remaining,
                                    float filament) = 0;
    };

    explicit OperationBase(std::string const& name);
    ~OperationBase() override;

    OperationID GetID() const override { return _id; }
    std::string GetName() const override { return _name; }
    float GetProgressValue() const override { return _progress.value; }
    std::string GetProgressMessage() const override { return _progress.message; }
    bool GetProgressComplete() const override { return _progress.complete.load(); }
    /// The error the work wrote (empty until the work has returned: the list of operations asks a running
    /// operation too), or else the one that the last progress report carried.
    std::string GetErrorMessage() const override;
    float GetEstimatedExecutionTime() const override { return _progress.estimated; }
    float GetRemainingExecutionTime() const override { return _progress.remaining; }
    float GetRemainingFilament() const override { return _progress.filament; }
    EventHandlerId AddProgressHandler(ProgressHandler handler) override;
    void RemoveProgressHandler(EventHandlerId id) override;
    void SetID(OperationID id) override { _id = id; }

    /// Copies the changed fields into the progress state and fires the
    /// progress event; nothing when no field changed. UI thread.
    void _UpdateProgressValue(OperationProgressUpdate const& update);
    /// Posts `function` to run on the UI thread with this operation kept alive
    /// (when it is shared) until the message has run or was dropped.
    void _PostToUIThread(IUIUpdateQueue& queue, std::function<void(OperationBase&)> function);

protected:
    /// The work itself (worker thread).
    virtual void _Execute(IExecuteContext& context) = 0;
    /// Marks the progress state complete without an event (worker thread, after the work).
    void _SetCompleteOnWorker() { _progress.complete = true; }
    /// Keeps `error` as the work's own error, in place of the one kept before (the work's thread, while it
    /// runs); GetErrorMessage gives it once the work has returned.
    void _SetWorkError(std::string error) { _workError = std::move(error); }

private:
    struct ProgressData
    {
        float value = 0.0f;
        std::atomic<bool> complete{false}; ///< also written by the worker when the work returned
        std::string message;
        std::string error;
        float estimated = -1.0f;
        float remaining = -1.0f;
        float filament = -1.0f;
    };

    ProgressData _progress;
    /// Written by the work only, read by others only once the work has returned (`_progress.complete`).
    std::string _workError;
    OperationID _id = 0;
    std::string _name;
    Event<OperationID, OperationProgressUpdate const&> _progressEvent;
};

/// An operation that is complete when its work returns; its completion
/// handler then runs on the UI thread, before the final progress update.
class OperationBaseSync : public OperationBase
{
public:
    explicit OperationBaseSync(std::string const& name) : OperationBase(name) {}
    void Execute(IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger) override;

protected:
    /// The completion handler (UI thread).
    virtual void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) = 0;
};

/// An operation whose work only starts on the worker; it is completed later,
/// from any thread, by MarkComplete.
class OperationBaseAsync : public OperationBase
{
public:
    /// A status report of the running work.
    struct Status
    {
        float progress = 0.0f; ///< 0 to 1
        std::string text;
        float estimatedExecutionTime = -1.0f;
        float remainingExecutionTime = -1.0f;
        float remainingFilament = -1.0f;
    };

    explicit OperationBaseAsync(std::string const& name);
    ~OperationBaseAsync() override;

    void Execute(IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger) override;
    /// Completes the operation (any thread, after Execute); ignored with a
    /// warning before Execute ran.
    void MarkComplete(std::string const& message, bool success, std::string const& error);
    /// Reports progress (any thread, after Execute); ignored with a warning before Execute ran.
    void UpdateStatus(Status const& status);

protected:
    /// Posts the completion to the UI thread: value 1, the message, complete, the error.
    virtual void _MarkComplete(std::string const& message, bool success, std::string const& error);
    /// The context of the last Execute, null before; with the lock that guards it.
    IExecuteContext* _GetContext(std::unique_lock<std::mutex>& lock);

private:
    std::mutex _contextMutex;
    std::unique_ptr<IExecuteContext> _context;
};
