#pragma once
// The platform and nozzle calibration pages' properties and actions.

#include "app/printer/CalibrationModel.h"
#include "app/printer/PrinterStateModel.h"

#include <functional>
#include <memory>

class IPropertySet;
class IPropertyBool;
class IPropertyInteger;
class IPropertyList;
class IPropertyReal;
class IUINotificationService;

namespace Printer
{

/// Publishes "m_platform_calibration_view_model" and "m_head_calibration_view_model". An action while
/// the printer is not connected is logged ("Printer was not connected...") and carried out. UI thread;
/// the models must outlive the view model.
class CalibrationViewModel
{
public:
    CalibrationViewModel(IPropertySet& set, CalibrationModel& model, PrinterStateModel& state,
                         TrevSDK::Common::Logging::ILogger& logger, IUINotificationService& notifications);
    CalibrationViewModel(CalibrationViewModel const&) = delete;
    CalibrationViewModel& operator=(CalibrationViewModel const&) = delete;

private:
    void _ExecuteIfConnected(std::function<void()> const& action);
    void _MovePlatform(bool up);
    void _RebuildSettings();

    CalibrationModel& _model;
    PrinterStateModel& _state;
    TrevSDK::Common::Logging::ILogger& _logger;
    IUINotificationService& _notifications;
    IPropertyReal* _offset;
    IPropertyList* _settingsList;
    IPropertyInteger* _xIndex;
    IPropertyInteger* _yIndex;
    IPropertyBool* _showAutoBedLeveling;
    IPropertyBool* _showAutoNozzleHeight;
    std::unique_ptr<Listener> _listener;
};

} // namespace Printer
