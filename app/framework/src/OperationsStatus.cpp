#include "app/framework/OperationsStatus.h"

#include <algorithm>

namespace
{

/// "Generating GCode file." reads "Generating GCode file" inside a sentence.
std::string Named(IOperation const& operation)
{
    std::string name = operation.GetName();
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

} // namespace

OperationsStatus::OperationsStatus(OperationDatabase& operations) : _operations(operations)
{
    _operations.Event_ItemsAdded().AddManagedHandler(_added, [this](auto const& added) {
        for (IOperation& operation : added)
            if (std::shared_ptr<IOperation> const item = _operations.GetShared(operation))
            {
                _Follow(item);
                _shownId = operation.GetID();
                _lastAddedId = std::max(_lastAddedId, _shownId);
                ++_shownCount;
            }
        _Update();
    });
    _operations.Event_ItemsRemoving().AddManagedHandler(_removing, [this](auto const& removing) {
        for (IOperation& operation : removing)
            _Forget(operation);
    });
    // The rows behind the removed ones have moved up.
    _operations.Event_ItemsRemoved().AddManagedHandler(_removed, [this](auto const&) { _Update(); });
    for (auto const& item : _operations.GetItems())
        if (!item->GetProgressComplete())
            _Follow(item);
    _Update();
}

OperationsStatus::~OperationsStatus()
{
    for (auto& [id, followed] : _running)
        if (std::shared_ptr<IOperation> const operation = followed.operation.lock())
            operation->RemoveProgressHandler(followed.handler);
}

void OperationsStatus::_Follow(std::shared_ptr<IOperation> const& operation)
{
    IOperation* const raw = operation.get();
    // The operation raising its progress event is alive while the handler runs.
    EventHandlerId const handler = operation->AddProgressHandler(
        [this, raw](OperationID, OperationProgressUpdate const& update) { _OnProgress(*raw, update); });
    _running[operation->GetID()] = Followed{operation, handler};
}

void OperationsStatus::_OnProgress(IOperation& operation, OperationProgressUpdate const& update)
{
    if (update.IsProgressComplete())
    {
        auto const found = _running.find(operation.GetID());
        if (found == _running.end())
            return;
        // Withdrawn while the operation's event runs, which the event allows: it is called no more.
        operation.RemoveProgressHandler(found->second.handler);
        _running.erase(found);
        std::string const error = operation.GetErrorMessage();
        // Work queued before a failure was told (the placement after a failed import) leaves it told; what
        // the user starts afterwards ends it by succeeding.
        bool const told = !_resultFailed || !error.empty() || operation.GetID() > _failureSeenBy;
        if (told)
        {
            _resultId = operation.GetID();
            std::string const asked = operation.GetEndedAsAsked();
            _resultFailed = !error.empty() && asked.empty();
            _result = Named(operation) +
                      (_resultFailed ? " failed: " + error : ": " + (asked.empty() ? "done" : asked));
            _failureSeenBy = _lastAddedId;
        }
        _shownId = operation.GetID();
        ++_shownCount;
    }
    _Update();
}

void OperationsStatus::_Forget(IOperation& operation)
{
    OperationID const id = operation.GetID();
    if (auto const found = _running.find(id); found != _running.end())
    {
        operation.RemoveProgressHandler(found->second.handler);
        _running.erase(found);
    }
    if (id == _resultId)
    {
        _resultId = 0;
        _result.clear();
        _resultFailed = false;
    }
    if (id == _shownId)
        _shownId = 0;
}

void OperationsStatus::_Update()
{
    Summary next;
    next.shownCount = _shownCount;
    float sum = 0.0f;
    std::shared_ptr<IOperation> single;
    for (auto const& [id, followed] : _running)
        if (std::shared_ptr<IOperation> operation = followed.operation.lock())
        {
            ++next.running;
            sum += std::clamp(operation->GetProgressValue(), 0.0f, 1.0f);
            single = std::move(operation);
        }
    next.progress = next.running > 0 ? sum / static_cast<float>(next.running) : 0.0f;
    if (next.running == 1)
    {
        std::string const message = single->GetProgressMessage();
        next.text = Named(*single) + (message.empty() ? "" : ": " + message);
    }
    else if (next.running > 1)
        next.text = std::to_string(next.running) + " operations running";
    else if (!_result.empty())
    {
        next.text = _result;
        next.failed = _resultFailed;
    }
    auto const& items = _operations.GetItems();
    auto const shown = std::find_if(items.begin(), items.end(), [this](auto const& item) {
        return _shownId != 0 && item->GetID() == _shownId;
    });
    next.shownRow = shown == items.end() ? -1 : static_cast<int>(shown - items.begin());
    bool const changed = next.text != _summary.text || next.failed != _summary.failed ||
                         next.running != _summary.running || next.progress != _summary.progress ||
                         next.shownRow != _summary.shownRow || next.shownCount != _summary.shownCount;
    _summary = next;
    if (changed)
        _changed.NotifyChanged();
}
