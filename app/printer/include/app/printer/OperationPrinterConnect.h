#pragma once
// The row of one connect, or of a connection lost, in the operations list.

#include "app/core/OperationBase.h"
#include "app/printer/PrinterControlModel.h"

namespace Printer
{

/// Made once the build processor has answered a connect, named "Connecting to the printer.", with the
/// printer and its port as its message and, when the printer did not connect, the build processor's reason
/// as its error; or once a connection was lost, named "Printer connection.", failed with the reason.
class OperationPrinterConnect final : public OperationBaseSync
{
public:
    static constexpr char const* ConnectName = "Connecting to the printer.";
    static constexpr char const* LostName = "Printer connection.";

    explicit OperationPrinterConnect(PrinterControlModel::ConnectAnswer answer,
                                     std::string const& name = ConnectName);
    std::string GetOutputFilePath() const override { return {}; }

    /// Ends the operation with the answer at once, so that nothing waits for the worker to reach it (a job
    /// is refused while an operation is incomplete). UI thread, once it is in the operation database.
    void ShowAnswer();

protected:
    /// Worker thread: nothing to do.
    void _Execute(IExecuteContext& context) override;
    /// UI thread: ShowAnswer, which has nothing more to change by then.
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    PrinterControlModel::ConnectAnswer _answer;
};

} // namespace Printer
