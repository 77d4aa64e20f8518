#pragma once

#include "app/framework/ObservableCollection.h"
#include "common/shared/Event.h"

#include <cstdint>
#include <functional>
#include <string>

class IUIUpdateQueue;
namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The identity of an operation: 0 until it is stored, then 1, 2, 3 and so on.
using OperationID = std::uint64_t;

/// One change of an operation's progress state: which fields changed and
/// their new values. Times and filament are -1 when not given; a completing
/// update resets them to -1.
class OperationProgressUpdate
{
public:
    OperationProgressUpdate(float value, std::string const& message, bool complete, std::string const& error);
    OperationProgressUpdate(float value, std::string const& message, bool complete, float estimated, float remaining,
                            float filament);
    OperationProgressUpdate(float value, std::string const& message, bool complete);
    OperationProgressUpdate(float value, bool complete);
    OperationProgressUpdate(std::string const& message, bool complete);
    /// Only the completion flag (views that follow the end of an operation).
    explicit OperationProgressUpdate(bool complete);

    bool HasProgressValueChanged() const { return _valueChanged; }
    bool HasProgressMessageChanged() const { return _messageChanged; }
    bool HasProgressCompleteChanged() const { return _completeChanged; }
    bool HasErrorMessageChanged() const { return _errorChanged; }
    bool HasEstimatedExecutionTimeChanged() const { return _estimatedChanged; }
    bool HasRemainingExecutionTimeChanged() const { return _remainingChanged; }
    bool HasRemainingFilamentChanged() const { return _filamentChanged; }
    /// True when any field changed.
    bool HasAnyChange() const;

    float GetProgressValue() const { return _value; }
    std::string const& GetProgressMessage() const { return _message; }
    bool IsProgressComplete() const { return _complete; }
    std::string const& GetErrorMessage() const { return _error; }
    float GetEstimatedExecutionTime() const { return _estimated; }
    float GetRemainingExecutionTime() const { return _remaining; }
    float GetRemainingFilament() const { return _filament; }

private:
    bool _valueChanged = false;
    bool _messageChanged = false;
    bool _completeChanged = false;
    bool _errorChanged = false;
    bool _estimatedChanged = false;
    bool _remainingChanged = false;
    bool _filamentChanged = false;
    float _value = 0.0f;
    std::string _message;
    bool _complete = false;
    std::string _error;
    float _estimated = -1.0f;
    float _remaining = -1.0f;
    float _filament = -1.0f;
};

/// A unit of long work with progress. It runs once on the operation worker;
/// its progress state changes, and its progress event fires, on the UI thread.
class IOperation
{
public:
    using ProgressHandler = std::function<void(OperationID, OperationProgressUpdate const&)>;

    virtual ~IOperation() = default;
    /// Runs the operation (worker thread).
    virtual void Execute(IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger) = 0;
    virtual OperationID GetID() const = 0;
    virtual std::string GetName() const = 0;
    /// Progress, 0 to 1.
    virtual float GetProgressValue() const = 0;
    virtual std::string GetProgressMessage() const = 0;
    virtual bool GetProgressComplete() const = 0;
    /// A file the operation produced; empty when none.
    virtual std::string GetOutputFilePath() const = 0;
    virtual std::string GetErrorMessage() const = 0;
    /// How an operation ended that the user stopped ("Stopped as you asked."): it keeps its error, but its
    /// end is no failure. Empty for any other end and while it runs.
    virtual std::string GetEndedAsAsked() const { return {}; }
    /// As the print job reports it; -1 when not given.
    virtual float GetEstimatedExecutionTime() const = 0;
    virtual float GetRemainingExecutionTime() const = 0;
    virtual float GetRemainingFilament() const = 0;
    virtual EventHandlerId AddProgressHandler(ProgressHandler handler) = 0;
    virtual void RemoveProgressHandler(EventHandlerId id) = 0;
    virtual void SetID(OperationID id) = 0;
};
