#pragma once
// What the main window's status bar and operations list say of the session's operations: how many run and
// how far they are, the latest result, and the row to bring into view.

#include "app/core/OperationDatabase.h"
#include "common/shared/Event.h"

#include <map>
#include <memory>
#include <string>

/// Follows every operation of the operation database from its addition until its completing progress
/// report or its removal, and sums the session up. UI thread only; the database must outlive it.
class OperationsStatus
{
public:
    /// The sum at one moment.
    struct Summary
    {
        /// What the status bar says. One operation running: its name and message ("Printing project:
        /// Paused"). Several: how many ("3 operations running"). None: the outcome of the operation that
        /// completed last ("Importing project: done", "Importing project failed: <its error>"), so that a
        /// success ends the telling of an earlier failure; "Ready" before any, and once that operation
        /// has left the database.
        std::string text = "Ready";
        bool failed = false;   ///< the text tells of a failure
        int running = 0;       ///< operations not complete
        float progress = 0.0f; ///< mean progress of the running operations, 0 to 1; 0 when none runs
        /// The row (collection index) of the operation added or completed last, for the list to bring
        /// into view; -1 when there is none or it has gone.
        int shownRow = -1;
        /// Counts the additions and completions, so that a view brings the same row into view again.
        int shownCount = 0;
    };

    explicit OperationsStatus(OperationDatabase& operations);
    ~OperationsStatus();
    OperationsStatus(OperationsStatus const&) = delete;
    OperationsStatus& operator=(OperationsStatus const&) = delete;

    Summary const& GetSummary() const { return _summary; }
    /// Raised after each change of the summary.
    Event<>& Event_Changed() { return _changed; }

private:
    struct Followed
    {
        std::weak_ptr<IOperation> operation;
        EventHandlerId handler;
    };

    void _Follow(std::shared_ptr<IOperation> const& operation);
    void _OnProgress(IOperation& operation, OperationProgressUpdate const& update);
    void _Forget(IOperation& operation);
    void _Update();

    OperationDatabase& _operations;
    std::map<OperationID, Followed> _running;
    /// The operation completed last and what it came to.
    OperationID _resultId = 0;
    std::string _result;
    bool _resultFailed = false;
    /// The last operation added when the outcome was told: a success must come from a later one to end a
    /// failure. Identities grow in the order of addition.
    OperationID _failureSeenBy = 0;
    OperationID _lastAddedId = 0;
    OperationID _shownId = 0;
    int _shownCount = 0;
    Summary _summary;
    Event<> _changed;
    std::unique_ptr<Listener> _added;
    std::unique_ptr<Listener> _removing;
    std::unique_ptr<Listener> _removed;
};
