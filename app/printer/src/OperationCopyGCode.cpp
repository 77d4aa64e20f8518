/*
 * Copies a finished G-code file as an operation of its own. _Execute does the copy and leaves the
 * outcome in `_copied`; ExecuteComplete reads it to set the final message, so it has to run
 * afterwards.
 */
#include "app/printer/OperationCopyGCode.h"

#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/OperationPrintJob.h"
#include "common/logging/ILogger.h"

namespace Printer
{

using TrevSDK::Common::Logging::LogMessage;

namespace
{
// The same name GenerateFile gives its job, so both read alike to the user.
constexpr char const* CopyName = "Generating GCode file.";
}

OperationCopyGCode::OperationCopyGCode(std::string source, std::string destination,
                                       IUINotificationService& notifications)
    : OperationBaseSync(CopyName), _source(std::move(source)), _destination(std::move(destination)),
      _notifications(notifications)
{
}

// Returns the folder of the destination, not the file.
std::string OperationCopyGCode::GetOutputFilePath() const
{
    return PlatformServices::GetDirectoryPart(_destination);
}

void OperationCopyGCode::_Execute(IExecuteContext& context)
{
    // An empty source counts as a failed copy without trying. The destination is the first
    // argument.
    bool const copied = !_source.empty() && PlatformServices::CopyFile(_destination, _source, true);
    _copied = copied;
    if (!copied)
        context.GetLogger().Error(LogMessage("Could not copy the G-code file ") << _source << " to " << _destination);
    // Progress reaches 1.0 after a failure too; only ExecuteComplete tells the two outcomes apart.
    context.UpdateProgress(1.0f);
}

void OperationCopyGCode::ExecuteComplete(TrevSDK::Common::Logging::ILogger&)
{
    if (_copied)
    {
        _UpdateProgressValue(OperationProgressUpdate(1.0f, SavedToMessage(_destination), true));
        return;
    }
    _UpdateProgressValue(
        OperationProgressUpdate(1.0f, "", true, "Could not copy the G-code file to " + _destination + "."));
    _notifications.ShowWarning(EWarningCode::OutputFileNotCreated);
}

} // namespace Printer
