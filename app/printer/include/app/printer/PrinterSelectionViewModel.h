#pragma once
// The printer list, the selected printer's details and the editor of a new or changed printer, as the
// printer page shows them.

#include "app/printer/PrinterSelectionModel.h"

#include <memory>

class IPropertySet;
class IPropertyMap;
class IPropertyOption;
class IPropertyBool;
class IPropertyInteger;
class IPropertyString;
class IUINotificationService;

namespace Printer
{

/// Publishes "m_printer_selection_view_model" and "m_printer_creation_view_model" in `set`. UI thread; the
/// model must outlive the view model.
class PrinterSelectionViewModel
{
public:
    PrinterSelectionViewModel(IPropertySet& set, PrinterSelectionModel& model,
                              TrevSDK::Common::Logging::ILogger& logger,
                              IUINotificationService& notifications);
    PrinterSelectionViewModel(PrinterSelectionViewModel const&) = delete;
    PrinterSelectionViewModel& operator=(PrinterSelectionViewModel const&) = delete;

private:
    /// Shows the record of the printer named by the selected option; nothing when it is not listed.
    void _UpdateInfoFields();
    void _OnPrinterListChanged();
    void _CreatePrinter();

    PrinterSelectionModel& _model;
    TrevSDK::Common::Logging::ILogger& _logger;
    IUINotificationService& _notifications;

    IPropertyOption* _option;
    IPropertyBool* _selected;
    IPropertyInteger* _xSize;
    IPropertyInteger* _ySize;
    IPropertyInteger* _zSize;
    IPropertyInteger* _nozzles;
    IPropertyBool* _switchNozzles;
    IPropertyBool* _invertHome;
    IPropertyString* _firmware;
    IPropertyInteger* _firmwareIndex;
    IPropertyInteger* _baudRate;
    IPropertyBool* _directCommunication;
    IPropertyBool* _calibrateNozzles;
    IPropertyBool* _calibratePlatform;

    IPropertyString* _newName;
    IPropertyOption* _newFirmware;
    IPropertyOption* _newExtruders;
    IPropertyBool* _newSwitchNozzles;
    IPropertyInteger* _newBaudRate;
    IPropertyBool* _newDirectCommunication;
    IPropertyInteger* _newXSize;
    IPropertyInteger* _newYSize;
    IPropertyInteger* _newZSize;

    std::unique_ptr<Listener> _listListener;
};

} // namespace Printer
