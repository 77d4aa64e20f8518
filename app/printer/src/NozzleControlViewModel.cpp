/*
 * Shows one nozzle as a map of property nodes and passes the user's edits to the printer control
 * model. Values flow both ways through the same nodes: edits reach the change handlers, and so may
 * values set by reports. The `_updating` flag, shared by reference with the creator, tells the two
 * apart and keeps reported values from being sent back as commands. Non-zero targets are also
 * saved in the preferences.
 */
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/IPropertyList.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/printer/PrinterControlViewModel.h"

namespace Printer
{

using NozzleControlViewModel = PrinterControlViewModel::NozzleControlViewModel;

NozzleControlViewModel::NozzleControlViewModel(bool& updating, Microseconds& lastEdit, IPropertyList& nozzles,
                                               PrinterControlModel& model, PrinterPreferences& preferences,
                                               Clock const& clock)
    : _updating(updating), _lastEdit(lastEdit), _model(model), _preferences(preferences), _clock(clock)
{
    IPropertyMap& map = *nozzles.AddMap();
    // Read after AddMap, so the count includes this nozzle and numbering starts at 1: the first
    // map in an empty list becomes "Nozzle 1".
    _number = nozzles.Count();
    map.AddInteger("m_nozzle_index", _number);
    map.AddString("m_name", "Nozzle " + std::to_string(_number));
    _current = map.AddInteger("m_current_temperature", 0);
    _target = map.AddInteger("m_target_temperature", _preferences.GetTemperature(static_cast<std::size_t>(_Index())));
    map.AddInteger("m_distance", 5);
    _heating = map.AddBoolean("m_heating_enabled", false);
    // Starts as false, and until SetAvailable(true) the handlers and both move actions do nothing.
    _available = map.AddBoolean("m_is_available", false);
    _target->RegisterValueChangedHandler([this](int& target) { _OnTargetChanged(target); });
    _heating->RegisterValueChangedHandler([this](bool& enabled) { _OnHeatingChanged(enabled); });
    map.AddAction("m_action_in", [this] {
        if (_available->GetValue())
            _model.NozzleMove(-12.0, 1200.0, _Index());
    });
    map.AddAction("m_action_out", [this] {
        if (_available->GetValue())
            _model.NozzleMove(1.5, 150.0, _Index());
    });
}

NozzleControlViewModel::~NozzleControlViewModel()
{
    // The nodes stay with the list; nothing may reach this object through them any more.
    _target->RegisterValueChangedHandler([](int&) {});
    _heating->RegisterValueChangedHandler([](bool&) {});
}

void NozzleControlViewModel::SetAvailable(bool available)
{
    _available->SetValue(available);
}

void NozzleControlViewModel::SetCurrentTemperature(int temperature)
{
    _current->SetValue(temperature);
}

// With `_updating` set by the caller, nothing here is sent to the model. A reported 0 means
// heating is off; _OnTargetChanged does not save it.
void NozzleControlViewModel::TakeReportedTarget(int target)
{
    _target->SetValue(target);
    _heating->SetValue(target > 0);
}

void NozzleControlViewModel::_OnTargetChanged(int target)
{
    if (!_available->GetValue())
        return;
    auto const index = static_cast<std::size_t>(_Index());
    if (target < 0 || target > MaximumNozzleTemperature)
    {
        // The saved temperature replaces the rejected one, with `_updating` set so that this
        // correction is not sent as an edit. The earlier value is put back rather than false,
        // because an outer update may still be in progress.
        bool const before = _updating;
        _updating = true;
        _target->SetValue(_preferences.GetTemperature(index));
        _updating = before;
        return;
    }
    if (_heating->GetValue() && !_updating)
    {
        // The time of the edit is noted before the model is told, in a variable shared with the
        // creator.
        _lastEdit = std::chrono::duration_cast<Microseconds>(_clock().time_since_epoch());
        _model.NozzleUpdateTargetTemperature(target, _Index());
    }
    // 0 is never saved, so the last real temperature survives switching off. With 210 saved and a
    // report of 0, the preference stays 210 and the node is set back to it.
    if (target != 0)
        _preferences.SetTemperature(index, target);
    else
        _target->SetValue(_preferences.GetTemperature(index));
}

void NozzleControlViewModel::_OnHeatingChanged(bool enabled)
{
    if (!_available->GetValue() || _updating)
        return;
    // The target goes along, so switching on heats to the temperature the node holds.
    _model.NozzleUpdateHeatingEnabled(enabled, _Index(), _target->GetValue());
}

} // namespace Printer
