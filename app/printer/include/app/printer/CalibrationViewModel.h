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
class IPropertyString;
class IUINotificationService;

namespace Printer
{

/// Publishes "m_platform_calibration_view_model" and "m_head_calibration_view_model". An action while
/// the printer is not connected is logged ("Printer was not connected...") and carried out. The head map
/// also tells how far the block print has come ("m_blocks_state": 0 not printed, 1 printing, 2 printed, 3
/// failed) and what the page should say about it or about the finish ("m_calibration_message"); the finish
/// is sent only once the blocks have printed. UI thread; the models must outlive the view model.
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
    void _OnBlockPrintChanged();
    void _FinishCalibration();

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
    IPropertyInteger* _blockPrint;
    IPropertyString* _message;
    std::unique_ptr<Listener> _listener;
    std::unique_ptr<Listener> _blockPrintListener;
};

} // namespace Printer
