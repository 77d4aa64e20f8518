/*
 * Shows the answer to a connection attempt as an operation with no work of its own: completing it
 * sends one final progress update, with an error text if the printer did not connect.
 */
#include "app/printer/OperationPrinterConnect.h"

namespace Printer
{

OperationPrinterConnect::OperationPrinterConnect(PrinterControlModel::ConnectAnswer answer,
                                                 std::string const& name)
    : OperationBaseSync(name), _answer(std::move(answer))
{
}

void OperationPrinterConnect::ShowAnswer()
{
    // An empty port gives an empty message; printer "A" on port "COM3" gives "A on COM3".
    std::string const message =
        _answer.port.empty() ? std::string() : _answer.printer + " on " + _answer.port;
    if (_answer.connected)
        _UpdateProgressValue(OperationProgressUpdate(1.0f, message, true));
    else
        _UpdateProgressValue(OperationProgressUpdate(
            1.0f, message, true,
            _answer.error.empty() ? std::string("The printer did not connect.") : _answer.error));
}

void OperationPrinterConnect::_Execute(IExecuteContext&) {}

void OperationPrinterConnect::ExecuteComplete(TrevSDK::Common::Logging::ILogger&)
{
    ShowAnswer();
}

} // namespace Printer
