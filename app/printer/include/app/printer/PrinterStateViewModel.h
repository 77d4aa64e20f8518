#pragma once
// The printer state as the user interface sees it.

#include "app/printer/PrinterStateModel.h"

#include <memory>

class IPropertySet;
class IPropertyInteger;
class IPropertyString;
class IUIUpdateQueue;

namespace Printer
{

/// Publishes "m_printer_state" (an integer, 1 at first) and keeps it equal to the model's state, and
/// "m_print_failure", "m_connect_failure" and "m_connection_failure" (texts, empty at first): why the last
/// print or connect failed, or why the connection ended other than asked (lost, or a disconnect that may
/// have left the heaters on), set afresh for every failure (emptied first, so that the same text twice is
/// two changes), and
/// "m_printer_halted" (a text): "halted: reset the printer" while the model says the printer is halted,
/// empty otherwise. A change made on another thread reaches
/// the property on the UI thread, through `queue`. The model and the queue must outlive the view model.
class PrinterStateViewModel
{
public:
    PrinterStateViewModel(IPropertySet& set, PrinterStateModel& model,
                          TrevSDK::Common::Logging::ILogger& logger, IUIUpdateQueue& queue);
    ~PrinterStateViewModel();
    PrinterStateViewModel(PrinterStateViewModel const&) = delete;
    PrinterStateViewModel& operator=(PrinterStateViewModel const&) = delete;

private:
    PrinterStateModel& _model;
    TrevSDK::Common::Logging::ILogger& _logger;
    IPropertyInteger* _state;
    IPropertyString* _printFailure;
    IPropertyString* _connectFailure;
    IPropertyString* _halted;
    IPropertyString* _connectionFailure;
    std::unique_ptr<Listener> _haltedListener;
    std::unique_ptr<Listener> _failureListener;
    IUIUpdateQueue& _queue;
    std::unique_ptr<Listener> _listener;
    /// Emptied on destruction, so that updates posted and not yet run do nothing.
    std::shared_ptr<PrinterStateViewModel*> _self;
};

} // namespace Printer
