/*
 * Ties the printer control properties to the control model in both directions. Edits and actions
 * go to the model, while ports, temperatures and fan speed come back through listeners and are
 * written to the properties. Two shared values keep the directions apart: _updating stops a value
 * written from a report from being sent back as a command, and _lastEdit keeps reported targets
 * away for EditHold after an edit. Both are handed to the nozzle view models too.
 */
#include "app/printer/PrinterControlViewModel.h"

#include "OptionSelection.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/framework/Axis.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/TemperatureHistory.h"
#include "common/logging/ILogger.h"
#include "common/shared/Event.h"

#include <iostream>

namespace Printer
{

namespace
{

/// Runs `write` with the updating flag set, so that the change handlers it reaches send nothing.
template <class Write> void WhileUpdating(bool& updating, Write const& write)
{
    // The earlier value is put back, not simply false, so a nested call does not lift the flag
    // while the outer one is still writing.
    bool const before = updating;
    updating = true;
    write();
    updating = before;
}

} // namespace

PrinterControlViewModel::PrinterControlViewModel(IPropertySet& set, PrinterControlModel& model,
                                                 PrinterSelectionModel& selection,
                                                 TrevSDK::Common::Logging::ILogger& logger,
                                                 IUINotificationService& notifications,
                                                 PrinterPreferences& preferences, TemperatureHistory& history,
                                                 Clock clock)
    : _model(model),
      _selection(selection),
      _logger(logger),
      _notifications(notifications),
      _preferences(preferences),
      _history(history),
      _clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      // Just past the hold, so that the first report is taken at once.
      _lastEdit(_Now() - EditHold - Microseconds(1))
{
    IPropertyMap& control = *set.AddMap("m_printer_control");
    IPropertyList& nozzles = *control.AddList("m_nozzles");
    _nozzle1 = std::make_unique<NozzleControlViewModel>(_updating, _lastEdit, nozzles, _model, _preferences, _clock);
    _nozzle2 = std::make_unique<NozzleControlViewModel>(_updating, _lastEdit, nozzles, _model, _preferences, _clock);
    _numberOfNozzles = control.AddInteger("m_number_of_nozzles", _selection.GetNozzleInfo().nozzles);

    IPropertyMap& bed = *control.AddMap("m_platform_bed");
    _bedCurrent = bed.AddInteger("m_current_temperature", 0);
    _bedHeating = bed.AddBoolean("m_heating_enabled", false);
    _bedTarget = bed.AddInteger("m_target_temperature", _preferences.temperature_bed.Get());
    // Registered after the property has its starting value, so that value is not sent to the
    // printer.
    _bedTarget->RegisterValueChangedHandler([this](int& target) { _OnBedTargetChanged(target); });
    _bedHeating->RegisterValueChangedHandler([this](bool& enabled) {
        if (!_updating)
            _model.PlatformBedUpdateHeatingEnabled(enabled, _bedTarget->GetValue());
    });

    _fanCurrent = control.AddInteger("m_fan_current_speed", 0);
    _fanTarget = control.AddInteger("m_fan_target_speed", 0);
    // Needs no test of _updating, because reports write the current speed and not this target.
    _fanTarget->RegisterValueChangedHandler([this](int& speed) {
        _logger.Trace(TrevSDK::Common::Logging::LogMessage("fan_target_speed == ") << speed << ".");
        _model.SetTargetFanSpeed(static_cast<float>(speed));
    });
    _manualGCode = control.AddString("m_manual_gcode", "");
    _ports = control.AddOption("m_ports");

    IPropertyList& head = *control.AddList("m_printer_head");
    for (int axis = 0; axis < GetNumberOfDimensions(); ++axis)
        _AddHeadAxis(head, axis);

    control.AddAction("m_refresh_ports_list", [this] { _model.RequestPrinterPortsList(); });
    control.AddAction("m_printer_connect", [this] {
        // With no valid port selected the text is null and the action does nothing.
        if (std::string const* port = SelectedOptionText(*_ports))
            _model.Connect(*port, _selection.GetSelectedPrinter());
    });
    control.AddAction("m_printer_disconnect", [this] { _model.Disconnect(); });
    control.AddAction("m_execute_manuel_gcode", [this] { _model.ManualCommand(_manualGCode->GetValue()); });
    control.AddAction("m_action_emergency_stop", [this] { _model.EmergencyStop(); });
    control.AddAction("m_action_send_all_home", [this] { _model.PrinterHeadMoveToOrigin(true, true, true); });

    _model.SetPrinterPortsListener([this](std::vector<std::string> const& ports) {
        _UpdatePorts(*_ports, ports, _model.GetSelectedPort());
    });
    _model.SetCurrentTemperaturesListener(
        [this](PrinterControlModel::TemperatureData const& data) { _UpdateTemperatures(data); });
    _model.SetFanSpeedListener([this](float speed) {
        _logger.Trace(TrevSDK::Common::Logging::LogMessage("fan_source_speed == ") << speed << ".");
        _fanCurrent->SetValue(static_cast<int>(speed));
    });
    _selection.Event_PrinterSelectionChanged().AddManagedHandler(_selectionListener,
                                                                 [this] { _OnSelectionChanged(); });
    // The event tells only of later changes, so the nozzles available now are set here.
    _OnSelectionChanged();
}

PrinterControlViewModel::~PrinterControlViewModel()
{
    // These listeners capture this and are kept by the model, which would otherwise call into a
    // destroyed object.
    _model.SetPrinterPortsListener({});
    _model.SetCurrentTemperaturesListener({});
    _model.SetFanSpeedListener({});
    // The selection listener leaves the event when it goes.
}

void PrinterControlViewModel::_AddHeadAxis(IPropertyList& head, int axis)
{
    IPropertyMap& map = *head.AddMap();
    map.AddString("m_name", GetAxisTrevName(axis));
    IPropertyInteger* distance = map.AddInteger("m_distance", 6);
    // Reads the distance when the action runs, so an edited value counts. For axis 1 and the
    // starting distance of 6, decrease moves by (0, -6, 0).
    auto move = [this, axis, distance](int sign) {
        int steps[3] = {0, 0, 0};
        steps[axis] = sign * distance->GetValue();
        _model.PrinterHeadMove(steps[0], steps[1], steps[2]);
    };
    map.AddAction("m_action_decrease", [move] { move(-1); });
    map.AddAction("m_action_increase", [move] { move(1); });
    map.AddAction("m_action_home", [this, axis] { _model.PrinterHeadMoveToOrigin(axis == 0, axis == 1, axis == 2); });
}

// Runs for edits by the user and for targets written from a report. Values from 0 to
// MaximumBedTemperature, both included, are accepted.
void PrinterControlViewModel::_OnBedTargetChanged(int target)
{
    if (target < 0 || target > MaximumBedTemperature)
    {
        _logger.Warning(TrevSDK::Common::Logging::LogMessage("Bed target out of range, set back: ") << target);
        // Writing the stored value can bring this handler up again; the flag keeps that pass from
        // sending it.
        WhileUpdating(_updating, [this] { _bedTarget->SetValue(_preferences.temperature_bed.Get()); });
        return;
    }
    // With the heating off an edit is only stored; switching the heating on sends it later. A
    // target from a report is not sent back, nor does it count as an edit.
    if (_bedHeating->GetValue() && !_updating)
    {
        _lastEdit = _Now();
        _model.PlatformBedUpdateTargetTemperature(target);
    }
    // A reported 0 means no heating and must not replace the stored temperature: with 60 stored,
    // the field returns to 60. Any other accepted target becomes the stored one.
    if (target != 0)
        _preferences.temperature_bed.Set(target);
    else
        _bedTarget->SetValue(_preferences.temperature_bed.Get());
}

void PrinterControlViewModel::_OnSelectionChanged()
{
    int const count = _selection.GetNozzleInfo().nozzles;
    _numberOfNozzles->SetValue(count);
    // One nozzle makes only the first available, two make both, and 0 makes neither.
    _nozzle1->SetAvailable(count > 0);
    _nozzle2->SetAvailable(count > 1);
}

void PrinterControlViewModel::_UpdateTemperatures(PrinterControlModel::TemperatureData const& data)
{
    // The history and the current temperatures take every report; the hold below concerns the
    // targets alone.
    _history.Add(data);
    // The cast cuts off the fraction, so 59.9 shows as 59.
    _bedCurrent->SetValue(static_cast<int>(data.bed));
    _nozzle1->SetCurrentTemperature(static_cast<int>(data.nozzle1));
    _nozzle2->SetCurrentTemperature(static_cast<int>(data.nozzle2));
    Microseconds const now = _Now();
    // A report may still carry the target from before an edit and would undo it on screen. Exactly
    // EditHold still counts as held, which is why the constructor starts one microsecond beyond
    // it.
    if (now - _lastEdit <= EditHold)
        return;
    // Taking a report restarts the hold, so reported targets are taken less often than the reports
    // arrive if these come faster than EditHold.
    _lastEdit = now;
    WhileUpdating(_updating, [&] {
        _bedTarget->SetValue(static_cast<int>(data.bedTarget));
        _nozzle1->TakeReportedTarget(static_cast<int>(data.nozzle1Target));
        _nozzle2->TakeReportedTarget(static_cast<int>(data.nozzle2Target));
        std::cerr << "updating target temp " << data.bedTarget << std::endl;
        // The report has no separate heating flag, so a target above 0 counts as on. The flag set
        // around this write keeps the switch from sending a command.
        _bedHeating->SetValue(data.bedTarget > 0);
    });
}

void PrinterControlViewModel::_UpdatePorts(IPropertyOption& options, std::vector<std::string> const& ports,
                                           std::string const& selected)
{
    options.Clear();
    options.AddOptions(ports);
    // Leaves the cleared list without a valid selection, so the connect action finds no port.
    if (ports.empty())
        return;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i] == selected)
        {
            options.SetSelectedOptionByIndex(i);
            return;
        }
    // Reached when the wanted port is not in the list, so that a list with ports has one selected.
    options.SetSelectedOptionByIndex(0);
}

// Time since the clock's epoch in microseconds, to be compared with _lastEdit and EditHold. It
// goes through the clock given to the constructor, or the system clock if that was empty.
PrinterControlViewModel::Microseconds PrinterControlViewModel::_Now() const
{
    return std::chrono::duration_cast<Microseconds>(_clock().time_since_epoch());
}

} // namespace Printer
