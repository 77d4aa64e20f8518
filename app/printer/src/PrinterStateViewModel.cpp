/*
 * Mirrors the state model's events in properties for the page. Each handler may be called on some
 * other thread, so it only posts work to the UI thread, and that work reaches the view model
 * through a shared slot which the destructor empties. State and halt are read afresh from the
 * model when the posted work runs, while a failure carries its kind and text along.
 */
#include "app/printer/PrinterStateViewModel.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "common/logging/ILogger.h"

namespace Printer
{

PrinterStateViewModel::PrinterStateViewModel(IPropertySet& set, PrinterStateModel& model,
                                             TrevSDK::Common::Logging::ILogger& logger, IUIUpdateQueue& queue)
    : _model(model), _logger(logger), _state(set.AddInteger("m_printer_state", 1)),
      _printFailure(set.AddString("m_print_failure", "")),
      _connectFailure(set.AddString("m_connect_failure", "")), _halted(set.AddString("m_printer_halted", "")),
      _connectionFailure(set.AddString("m_connection_failure", "")), _queue(queue),
      _self(std::make_shared<PrinterStateViewModel*>(this))
{
    // A weak copy, so that queued work does not keep the slot alive. It finds either no slot or an
    // emptied one after the view model has gone, and then does nothing.
    std::weak_ptr<PrinterStateViewModel*> const self = _self;
    _model.Event_HaltedChanged().AddManagedHandler(_haltedListener, [self, &queue](bool) {
        queue.RunOnUIThread([self] {
            auto slot = self.lock();
            if (!slot || *slot == nullptr)
                return;
            PrinterStateViewModel& viewModel = **slot;
            // Asks the model instead of using the event's flag: a halt cleared before this runs is
            // not shown.
            viewModel._halted->SetValue(viewModel._model.IsHalted() ? "halted: reset the printer" : "");
        });
    });
    using EFailure = PrinterStateModel::EFailure;
    _model.Event_Failure().AddManagedHandler(_failureListener, [self, &queue](EFailure what, std::string const& text) {
        // The text is captured as a copy, because the reference passed to the handler need not
        // last until the UI thread gets here.
        queue.RunOnUIThread([self, what, text] {
            auto slot = self.lock();
            if (!slot || *slot == nullptr)
                return;
            PrinterStateViewModel& viewModel = **slot;
            char const* const kind = what == EFailure::Print     ? "Print failed: "
                                     : what == EFailure::Connect ? "Connect failed: "
                                                                 : "Connection ended: ";
            viewModel._logger.Trace(TrevSDK::Common::Logging::LogMessage(kind) << text);
            // Each kind has its own property, so a connect failure does not overwrite the text of
            // a failed print.
            IPropertyString& shown = what == EFailure::Print     ? *viewModel._printFailure
                                     : what == EFailure::Connect ? *viewModel._connectFailure
                                                                 : *viewModel._connectionFailure;
            // Passing through empty makes a second failure with the same text a change of the
            // value again.
            shown.SetValue(std::string());
            shown.SetValue(text);
        });
    });
    _model.Event_PrinterStateChanged().AddManagedHandler(
        _listener, [self, &queue](PrinterStateModel::EPrinterState, PrinterStateModel::EPrinterState) {
            // Changes come from the worker and receive threads too; the property belongs to the UI thread.
            queue.RunOnUIThread([self] {
                auto slot = self.lock();
                if (!slot || *slot == nullptr)
                    return;
                PrinterStateViewModel& viewModel = **slot;
                viewModel._logger.Trace("Printer state changed...");
                // Takes the current state, not the one announced. If Pausing and Paused follow
                // each other before the posted work runs, both runs write Paused.
                viewModel._state->SetValue(viewModel._model.GetPrinterState());
            });
        });
}

// The slot has no lock of its own, so destruction belongs on the UI thread, where the posted work
// reads it.
PrinterStateViewModel::~PrinterStateViewModel()
{
    *_self = nullptr;
}

} // namespace Printer
