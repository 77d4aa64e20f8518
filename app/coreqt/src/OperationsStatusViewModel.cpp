/*
 * Mirrors the summary of the operations in properties of the map m_operations_status, where a view
 * can follow them. Each change event of _status leads to _Publish, which copies the complete
 * summary rather than just the value that changed.
 */
#include "app/coreqt/OperationsStatusViewModel.h"

#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"

OperationsStatusViewModel::OperationsStatusViewModel(OperationDatabase& operations, IPropertySet& set)
    : _status(operations), _map(set.AddMap("m_operations_status")),
      _text(_map->AddString("m_text", _status.GetSummary().text)),
      _failed(_map->AddBoolean("m_failed", false)), _running(_map->AddInteger("m_running", 0)),
      _progress(_map->AddReal("m_progress", 0.0)), _shownRow(_map->AddInteger("m_shown_row", -1)),
      _shownCount(_map->AddInteger("m_shown_count", 0))
{
    _status.Event_Changed().AddManagedHandler(_listener, [this] { _Publish(); });
    // The handler only runs on later changes, so this call brings the properties from their
    // starting values to the present state.
    _Publish();
}

OperationsStatusViewModel::~OperationsStatusViewModel() = default;

void OperationsStatusViewModel::_Publish()
{
    OperationsStatus::Summary const& summary = _status.GetSummary();
    // The row first and its count last: a view that follows the count finds the row already set.
    _shownRow->SetValue(summary.shownRow);
    _text->SetValue(summary.text);
    _failed->SetValue(summary.failed);
    _running->SetValue(summary.running);
    _progress->SetValue(summary.progress);
    _shownCount->SetValue(summary.shownCount);
}
