#include "app/printer/PrinterStateViewModel.h"

#include "app/frameworkqt/IPropertySet.h"
#include "common/logging/ILogger.h"

namespace Printer
{

PrinterStateViewModel::PrinterStateViewModel(IPropertySet& set, PrinterStateModel& model,
                                             TrevSDK::Common::Logging::ILogger& logger)
    : _model(model), _logger(logger), _state(set.AddInteger("m_printer_state", 1))
{
    _model.Event_PrinterStateChanged().AddManagedHandler(
        _listener, [this](PrinterStateModel::EPrinterState, PrinterStateModel::EPrinterState) {
            _logger.Trace("Printer state changed...");
            _state->SetValue(_model.GetPrinterState());
        });
}

} // namespace Printer
