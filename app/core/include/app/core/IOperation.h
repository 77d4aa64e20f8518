#pragma once

#include "app/framework/Event.h"
#include "app/framework/ObservableCollection.h"

#include <cstdint>
#include <functional>
#include <string>

/// The id of an operation, unique in the operation database.
using OperationID = std::uint64_t;

/// One progress report of an operation.
class OperationProgressUpdate
{
public:
    explicit OperationProgressUpdate(bool complete) : _complete(complete) {}
    /// True for the report of the operation's end.
    bool IsProgressComplete() const { return _complete; }

private:
    bool _complete;
};

/// A unit of long work with progress. Its progress event is raised on the UI thread.
class IOperation
{
public:
    using ProgressHandler = std::function<void(OperationID, OperationProgressUpdate const&)>;

    virtual ~IOperation() = default;
    virtual OperationID GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetProgressMessage() const = 0;
    virtual std::string GetOutputFilePath() const = 0;
    virtual std::string GetErrorMessage() const = 0;
    /// Progress, 0 to 1.
    virtual float GetProgressValue() const = 0;
    /// Seconds.
    virtual float GetEstimatedExecutionTime() const = 0;
    /// Seconds.
    virtual float GetRemainingExecutionTime() const = 0;
    /// Millimetres of filament.
    virtual float GetRemainingFilament() const = 0;
    virtual bool GetProgressComplete() const = 0;
    virtual EventHandlerId AddProgressHandler(ProgressHandler handler) = 0;
    virtual void RemoveProgressHandler(EventHandlerId id) = 0;
};

/// All operations of the program.
class OperationDatabase : public ObservableCollection<IOperation>
{
public:
    /// The first operation with `id`; throws ItemNotFoundException when there is none.
    IOperation& FindById(OperationID id)
    {
        return GetFirstItemWhere([id](IOperation const& operation) { return operation.GetID() == id; });
    }
};
