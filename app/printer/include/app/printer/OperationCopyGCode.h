#pragma once
// Copies a generated G-code file to where the user wants it, replacing the old file only with a complete
// copy.

#include "app/core/OperationBase.h"

#include <atomic>
#include <string>

class IUINotificationService;

namespace Printer
{

class OperationCopyGCode final : public OperationBaseSync
{
public:
    /// `notifications` must outlive the operation (UI thread use only).
    OperationCopyGCode(std::string source, std::string destination, IUINotificationService& notifications);

    /// The folder part of the destination: the text before the last "/" or "\", else all of it.
    std::string GetOutputFilePath() const override;

protected:
    /// Worker thread: the copy goes to a file beside the destination that then replaces it.
    void _Execute(IExecuteContext& context) override;
    /// UI thread: a failed copy shows warning 3 and completes the operation with an error.
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    std::string _source;
    std::string _destination;
    IUINotificationService& _notifications;
    std::atomic<bool> _copied{false};
};

} // namespace Printer
