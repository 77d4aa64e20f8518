#pragma once
// The manual printer controls as the user interface sees them: nozzles, bed, fan, head moves, ports,
// connection, a typed G-code line and the emergency stop.

#include "app/printer/PrinterControlModel.h"

#include <chrono>
#include <functional>
#include <memory>

class IPropertySet;
class IPropertyMap;
class IPropertyList;
class IPropertyOption;
class IPropertyBool;
class IPropertyInteger;
class IPropertyString;
class IUINotificationService;
class Listener;
class PrinterPreferences;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace Printer
{

class PrinterSelectionModel;
class TemperatureHistory;

/// Publishes "m_printer_control". Targets the printer reports are taken at most once every 10 s and not
/// within 10 s of a user edit that was sent; writing them sends nothing back. Targets outside the page's
/// ranges (nozzle 0 to 275 °C, bed 0 to 150 °C) are set back to the stored ones and never sent. Every
/// report also goes into the temperature history. UI thread; the models, the history and the preferences
/// must outlive the view model.
class PrinterControlViewModel
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using Microseconds = std::chrono::microseconds;

    static constexpr int MaximumNozzleTemperature = 275;
    static constexpr int MaximumBedTemperature = 150;
    /// A report is taken when more than this has passed since the last edit.
    static constexpr Microseconds EditHold{10'000'000};

    /// One nozzle of the list "m_nozzles". Changes do nothing while the nozzle is not available.
    class NozzleControlViewModel
    {
    public:
        NozzleControlViewModel(bool& updating, Microseconds& lastEdit, IPropertyList& nozzles,
                               PrinterControlModel& model, PrinterPreferences& preferences, Clock const& clock);
        ~NozzleControlViewModel();
        NozzleControlViewModel(NozzleControlViewModel const&) = delete;
        NozzleControlViewModel& operator=(NozzleControlViewModel const&) = delete;

        void SetAvailable(bool available);
        void SetCurrentTemperature(int temperature);
        /// Writes a target and the heater switch the printer reported (the updating flag is set).
        void TakeReportedTarget(int target);

    private:
        void _OnTargetChanged(int target);
        void _OnHeatingChanged(bool enabled);
        int _Index() const { return _number - 1; }

        bool& _updating;
        Microseconds& _lastEdit;
        PrinterControlModel& _model;
        PrinterPreferences& _preferences;
        Clock const& _clock;
        int _number;
        IPropertyInteger* _current;
        IPropertyInteger* _target;
        IPropertyBool* _heating;
        IPropertyBool* _available;
    };

    PrinterControlViewModel(IPropertySet& set, PrinterControlModel& model, PrinterSelectionModel& selection,
                            TrevSDK::Common::Logging::ILogger& logger, IUINotificationService& notifications,
                            PrinterPreferences& preferences, TemperatureHistory& history, Clock clock = {});
    /// Clears the model's listeners and leaves the selection event.
    ~PrinterControlViewModel();
    PrinterControlViewModel(PrinterControlViewModel const&) = delete;
    PrinterControlViewModel& operator=(PrinterControlViewModel const&) = delete;

    /// The temperatures listener: the history and the current values always, targets and switches when
    /// the hold has passed.
    void _UpdateTemperatures(PrinterControlModel::TemperatureData const& data);
    /// Fills `options` with `ports` and selects `selected`, else the first port.
    static void _UpdatePorts(IPropertyOption& options, std::vector<std::string> const& ports,
                             std::string const& selected);

private:
    void _AddHeadAxis(IPropertyList& head, int axis);
    void _OnBedTargetChanged(int target);
    void _OnSelectionChanged();
    Microseconds _Now() const;

    PrinterControlModel& _model;
    PrinterSelectionModel& _selection;
    TrevSDK::Common::Logging::ILogger& _logger;
    IUINotificationService& _notifications;
    PrinterPreferences& _preferences;
    TemperatureHistory& _history;
    Clock _clock;
    Microseconds _lastEdit;
    bool _updating = false;

    IPropertyInteger* _numberOfNozzles;
    IPropertyInteger* _bedCurrent;
    IPropertyBool* _bedHeating;
    IPropertyInteger* _bedTarget;
    IPropertyInteger* _fanCurrent;
    IPropertyInteger* _fanTarget;
    IPropertyString* _manualGCode;
    IPropertyOption* _ports;
    std::unique_ptr<NozzleControlViewModel> _nozzle1;
    std::unique_ptr<NozzleControlViewModel> _nozzle2;
    std::unique_ptr<Listener> _selectionListener;
};

} // namespace Printer
