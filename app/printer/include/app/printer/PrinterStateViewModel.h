#pragma once
// The printer state as the user interface sees it.

#include "app/printer/PrinterStateModel.h"

#include <memory>

class IPropertySet;
class IPropertyInteger;

namespace Printer
{

/// Publishes "m_printer_state" (an integer, 1 at first) and keeps it equal to the model's state. The
/// model must outlive the view model.
class PrinterStateViewModel
{
public:
    PrinterStateViewModel(IPropertySet& set, PrinterStateModel& model,
                          TrevSDK::Common::Logging::ILogger& logger);
    PrinterStateViewModel(PrinterStateViewModel const&) = delete;
    PrinterStateViewModel& operator=(PrinterStateViewModel const&) = delete;

private:
    PrinterStateModel& _model;
    TrevSDK::Common::Logging::ILogger& _logger;
    IPropertyInteger* _state;
    std::unique_ptr<Listener> _listener;
};

} // namespace Printer
