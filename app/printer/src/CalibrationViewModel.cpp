/*
 * Binds the calibration screens to CalibrationModel through two property maps, one for the
 * platform and one for the head. Button actions travel from the maps through _ExecuteIfConnected
 * into the model, and changes in the model come back through two listeners that refill the list of
 * points and show the state of the block print. The chosen X and Y block indices are held in the
 * properties and read when calibration is finished. Finishing reaches the model only once it
 * reports the blocks as printed.
 */
#include "app/printer/CalibrationViewModel.h"

#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/PlatformServices.h"
#include "common/logging/ILogger.h"

namespace Printer
{

CalibrationViewModel::CalibrationViewModel(IPropertySet& set, CalibrationModel& model,
                                           PrinterStateModel& state,
                                           TrevSDK::Common::Logging::ILogger& logger,
                                           IUINotificationService& notifications)
    : _model(model), _state(state), _logger(logger), _notifications(notifications)
{
    IPropertyMap& platform = *set.AddMap("m_platform_calibration_view_model");
    _offset = platform.AddReal("m_offset", 0.0);
    _settingsList = platform.AddList("m_settings_list");
    IPropertyMap& head = *set.AddMap("m_head_calibration_view_model");
    _xIndex = head.AddInteger("m_x_index", 0);
    _yIndex = head.AddInteger("m_y_index", 0);
    // This flag and the one for the nozzle height keep their start values until the first
    // _RebuildSettings, which sets both from the files it finds.
    _showAutoBedLeveling = platform.AddBoolean("m_show_auto_bed_leveling", false);
    _showAutoNozzleHeight = head.AddBoolean("m_show_auto_nozzle_height", true);
    platform.AddAction("m_move_platform_up",
                       [this] { _ExecuteIfConnected([this] { _MovePlatform(true); }); });
    platform.AddAction("m_move_platform_down",
                       [this] { _ExecuteIfConnected([this] { _MovePlatform(false); }); });
    head.AddAction("m_print_calibration_parts",
                   [this] { _ExecuteIfConnected([this] { _model.PrintCalibrationParts(); }); });
    platform.AddAction("m_auto_bed_leveling", [this] {
        _ExecuteIfConnected([this] { _model.ExecuteAutoCalibration("AutoBedLeveling"); });
    });
    head.AddAction("m_auto_nozzle_height", [this] {
        _ExecuteIfConnected([this] { _model.ExecuteAutoCalibration("AutoNozzleHeight"); });
    });
    head.AddAction("m_finish_calibration", [this] { _ExecuteIfConnected([this] { _FinishCalibration(); }); });
    _blockPrint = head.AddInteger("m_blocks_state", 0);
    _message = head.AddString("m_calibration_message", "");
    // The listeners come last because _RebuildSettings and _OnBlockPrintChanged write through the
    // property pointers stored above.
    _model.Event_CalibrationSettingsChanged().AddManagedHandler(_listener, [this] { _RebuildSettings(); });
    _model.Event_BlockPrintChanged().AddManagedHandler(_blockPrintListener,
                                                       [this] { _OnBlockPrintChanged(); });
}

// The enumerator's number goes out unchanged in m_blocks_state, so reordering EBlockPrint changes
// what readers of that property see. A state other than Failed clears the message, including one
// left by _FinishCalibration.
void CalibrationViewModel::_OnBlockPrintChanged()
{
    CalibrationModel::EBlockPrint const state = _model.GetBlockPrint();
    _blockPrint->SetValue(static_cast<int>(state));
    _message->SetValue(state == CalibrationModel::EBlockPrint::Failed
                           ? "The calibration blocks were not printed: " + _model.GetBlockPrintMessage()
                           : std::string());
}

void CalibrationViewModel::_FinishCalibration()
{
    // The printer keeps what the finish sends: never for blocks it did not print.
    if (_model.GetBlockPrint() != CalibrationModel::EBlockPrint::Printed)
    {
        _logger.Trace("Finish calibration refused: the calibration blocks were not printed");
        _message->SetValue("Print the calibration blocks first: nothing was stored.");
        return;
    }
    // The indices count from 0 but the text counts from 1: x = 2 and y = 0 go to the model as 2
    // and 0 and read as X block 3 and Y block 1.
    int const x = _xIndex->GetValue();
    int const y = _yIndex->GetValue();
    _model.FinishCalibration(x, y);
    _message->SetValue("Calibration finished: the printer stores the nozzle offset of X block " +
                       std::to_string(x + 1) + " and Y block " + std::to_string(y + 1) + " in its memory.");
}

void CalibrationViewModel::_ExecuteIfConnected(std::function<void()> const& action)
{
    // The step goes out all the same: a print job then fails for want of a printer, and the build
    // processor answers the other steps itself.
    if (!_state.IsConnected())
        _logger.Trace("Printer was not connected...");
    action();
}

void CalibrationViewModel::_MovePlatform(bool up)
{
    double const offset = _offset->GetValue();
    _logger.Trace(TrevSDK::Common::Logging::LogMessage("m_offset.GetValue() == ") << offset);
    // The sign alone carries the direction: an offset of 0.5 goes out as 0.5 for up and as -0.5
    // for down.
    _model.MovePlatform(up ? offset : -offset);
}

void CalibrationViewModel::_RebuildSettings()
{
    // Without this, a further settings change would append the points to those already listed.
    _settingsList->Clear();
    std::string const bed = _model.GetAutoCalibrationFileLocation("AutoBedLeveling");
    std::string const nozzle = _model.GetAutoCalibrationFileLocation("AutoNozzleHeight");
    // A button shows only if the model names a file and that file exists; an empty location is
    // never looked up.
    _showAutoBedLeveling->SetValue(!bed.empty() && PlatformServices::FileExists(bed));
    _showAutoNozzleHeight->SetValue(!nozzle.empty() && PlatformServices::FileExists(nozzle));
    auto const& settings = _model.GetCalibrationSettings();
    for (std::size_t i = 0; i < settings.size(); ++i)
    {
        IPropertyMap& point = *_settingsList->AddMap();
        point.AddReal("m_x", settings[i].x);
        point.AddReal("m_y", settings[i].y);
        // The action keeps its own copy of the index, which is the point's position in the model's
        // settings. Rows must therefore stay in the model's order.
        int const index = static_cast<int>(i);
        point.AddAction("m_select", [this, index] {
            _ExecuteIfConnected([this, index] { _model.AdjustHeaderPosition(index); });
        });
    }
}

} // namespace Printer
