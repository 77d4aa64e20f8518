/*
 * Connects the printer pages to the selection model through two property maps, one showing an
 * existing printer and one collecting the values for a new or edited one. User actions call the
 * model, and the model's list event refills the options and detail fields. Browsing the options
 * only changes the details shown; the confirm action is what makes the browsed printer the
 * selected one.
 */
#include "app/printer/PrinterSelectionViewModel.h"

#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"

namespace Printer
{

PrinterSelectionViewModel::PrinterSelectionViewModel(IPropertySet& set, PrinterSelectionModel& model,
                                                     TrevSDK::Common::Logging::ILogger& logger,
                                                     IUINotificationService& notifications)
    : _model(model), _logger(logger), _notifications(notifications)
{
    IPropertyMap& shown = *set.AddMap("m_printer_selection_view_model");
    _option = shown.AddOption("m_printer_option");
    // Starts as true and is corrected by the list handler when there are no printers or none is
    // selected.
    _selected = shown.AddBoolean("m_printer_selected", true);
    _xSize = shown.AddInteger("m_x_size", 0);
    _ySize = shown.AddInteger("m_y_size", 0);
    _zSize = shown.AddInteger("m_z_size", 0);
    _nozzles = shown.AddInteger("m_nozzles", 0);
    _switchNozzles = shown.AddBoolean("m_switch_nozzles", false);
    _invertHome = shown.AddBoolean("m_invert_home_position", false);
    _firmware = shown.AddString("m_firmware", "");
    _firmwareIndex = shown.AddInteger("m_firmware_index", 0);
    _baudRate = shown.AddInteger("m_baudrate", 0);
    _directCommunication = shown.AddBoolean("m_direct_communication", false);
    _calibrateNozzles = shown.AddBoolean("m_calibrate_nozzles", false);
    _calibratePlatform = shown.AddBoolean("m_calibrate_platform", false);
    shown.AddAction("m_confirm_selection", [this] {
        _logger.Trace("A printer was selected...");
        // Confirming with nothing chosen is ignored, so SelectPrinter is not handed a name that no
        // option stands for.
        if (_option->GetNumberOfOptions() == 0 || !_option->HasSelectedOption())
            return;
        _model.SelectPrinter(_option->GetSelectedOption());
        // Set even when the model already had this printer selected and therefore announced
        // nothing.
        _selected->SetValue(true);
    });
    _option->RegisterSelectionChangedHandler([this](unsigned long) { _UpdateInfoFields(); });

    IPropertyMap& editor = *set.AddMap("m_printer_creation_view_model");
    _newName = editor.AddString("m_name", "New Printer");
    _newFirmware = editor.AddOption("m_firmware");
    // The order counts: _CreatePrinter turns index 0 into Marlin and index 1 into Repetier, and
    // _UpdateInfoFields reports the same indexes.
    _newFirmware->AddOptions({"Marlin", "Repetier"});
    _newExtruders = editor.AddOption("m_number_of_extruders");
    // _CreatePrinter derives the count from the position, so the entries must stay consecutive and
    // start at 1.
    _newExtruders->AddOptions({"1", "2"});
    _newSwitchNozzles = editor.AddBoolean("m_switch_nozzles", false);
    _newBaudRate = editor.AddInteger("m_baudrate", 0);
    _newDirectCommunication = editor.AddBoolean("m_direct_communication", false);
    _newXSize = editor.AddInteger("m_x_size", 0);
    _newYSize = editor.AddInteger("m_y_size", 0);
    _newZSize = editor.AddInteger("m_z_size", 0);
    editor.AddAction("m_create_printer", [this] { _CreatePrinter(); });
    // Removes the printer named in the editor's name field, which need not be the one shown in the
    // selection map.
    editor.AddAction("m_remove_printer", [this] { _model.RemovePrinter(_newName->GetValue()); });
    editor.AddAction("m_refresh_printer_list", [this] { _model.RefreshPrinterList(); });

    // Registered last, when the properties that the handler writes to exist.
    _model.Event_PrinterListChanged().AddManagedHandler(_listListener, [this] { _OnPrinterListChanged(); });
}

void PrinterSelectionViewModel::_OnPrinterListChanged()
{
    PrinterSelectionModel::PrinterList const& list = _model.GetPrinterList();
    // Only the flag changes here; the options and detail fields keep their last values.
    if (list.empty())
    {
        _selected->SetValue(false);
        return;
    }
    // The list arrives whole, so the old options go first; otherwise the names would pile up with
    // each refresh.
    _option->Clear();
    std::vector<std::string> names;
    for (auto const& [name, record] : list)
        names.push_back(StringConversion::ConvertUTF8ToTrevString(name));
    _option->AddOptions(names);
    if (_model.GetSelectedPrinter().empty())
    {
        _selected->SetValue(false);
        return;
    }
    _option->SetSelectedOption(_model.GetSelectedPrinter());
    _selected->SetValue(true);
    // Called directly because an edited printer can come back under the same name: its details
    // must be renewed even though the chosen option stays the same.
    _UpdateInfoFields();
}

// Shows the printer chosen in the options, which may differ from the model's selection until it is
// confirmed.
void PrinterSelectionViewModel::_UpdateInfoFields()
{
    if (!_option->HasSelectedOption())
        return;
    PrinterSelectionModel::PrinterList const& list = _model.GetPrinterList();
    // The options hold converted names, so the name is turned back into the UTF-8 key of the list.
    auto const found = list.find(StringConversion::ConvertNativeToUTF8(_option->GetSelectedOption()));
    if (found == list.end())
        return;
    PrinterSelectionModel::PrinterSettings const& p = found->second;
    // The page shows extents, the counterpart of AddPrinter's bounds. The cast drops the fraction:
    // bounds of -100 and 100.5 show as 200.
    _xSize->SetValue(static_cast<int>(p.xUpper - p.xLower));
    _ySize->SetValue(static_cast<int>(p.yUpper - p.yLower));
    _zSize->SetValue(static_cast<int>(p.zUpper - p.zLower));
    _nozzles->SetValue(p.numberOfNozzles);
    _switchNozzles->SetValue(p.switchedNozzles);
    _invertHome->SetValue(p.invertedHome);
    int const firmware = p.GetFirmware();
    _firmware->SetValue(firmware == 1 ? "Marlin" : firmware == 2 ? "Repetier" : "");
    // Firmware 1 becomes index 0 and 2 becomes index 1; other values give -1 together with an
    // empty name.
    _firmwareIndex->SetValue(firmware == 1 ? 0 : firmware == 2 ? 1 : -1);
    _baudRate->SetValue(p.baudRate);
    _directCommunication->SetValue(p.directCommunication);
    _calibrateNozzles->SetValue(p.nozzleCalibration);
    _calibratePlatform->SetValue(p.platformCalibration);
}

// Sends the editor's values to the model, where a name already in the list means an update. The
// editor keeps its values, and the pages change once the new list arrives.
void PrinterSelectionViewModel::_CreatePrinter()
{
    std::int64_t const firmwareIndex = _newFirmware->GetSelectedOptionIndex();
    auto const firmware = firmwareIndex == 0   ? PrinterSelectionModel::EFirmware::EFirmwareMarlin
                          : firmwareIndex == 1 ? PrinterSelectionModel::EFirmware::EFirmwareRepetier
                                               : PrinterSelectionModel::EFirmware::EFirmwareOther;
    // The first option has index 0 and stands for one nozzle, the second has index 1 and stands
    // for two.
    int const nozzles = static_cast<int>(_newExtruders->GetSelectedOptionIndex() + 1);
    _model.AddPrinter(_newName->GetValue(), nozzles, _newSwitchNozzles->GetValue(),
                      static_cast<double>(_newXSize->GetValue()), static_cast<double>(_newYSize->GetValue()),
                      static_cast<double>(_newZSize->GetValue()), firmware, _newBaudRate->GetValue(),
                      _newDirectCommunication->GetValue());
}

} // namespace Printer
