#pragma once
// The sum of the session's operations as the main window's status bar and operations list bind to it.

#include "app/framework/OperationsStatus.h"

#include <memory>

class IPropertyBool;
class IPropertyInteger;
class IPropertyMap;
class IPropertyReal;
class IPropertySet;
class IPropertyString;

/// Publishes the map "m_operations_status" in `set`: "m_text" (what the status bar says), "m_failed" (it
/// tells of a failure), "m_running" (operations not complete), "m_progress" (their mean progress, 0 to 1),
/// "m_shown_row" (the row to bring into view, -1 for none) and "m_shown_count" (grows each time a row is to
/// be brought into view), kept equal to the operations' summary (OperationsStatus). UI thread; the database
/// and the set must outlive it.
class OperationsStatusViewModel
{
public:
    OperationsStatusViewModel(OperationDatabase& operations, IPropertySet& set);
    ~OperationsStatusViewModel();
    OperationsStatusViewModel(OperationsStatusViewModel const&) = delete;
    OperationsStatusViewModel& operator=(OperationsStatusViewModel const&) = delete;

private:
    void _Publish();

    OperationsStatus _status;
    IPropertyMap* _map;
    IPropertyString* _text;
    IPropertyBool* _failed;
    IPropertyInteger* _running;
    IPropertyReal* _progress;
    IPropertyInteger* _shownRow;
    IPropertyInteger* _shownCount;
    std::unique_ptr<Listener> _listener;
};
