#pragma once
// Where the build processor keeps its log of the lines exchanged with the printer, and whether that log
// may be read now.

#include "common/shared/Event.h"

#include <string>

class IUIUpdateQueue;

namespace TrevSDK::Common::Logging
{
class ILogger;
}
namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

/// Receives "CommunicationLog.Update" (the log file's path) and "CommunicationLog.ListeningUpdate" (stop or
/// resume reading while the server shortens the file); both take effect on the UI thread.
class CommunicationLogModel
{
public:
    /// One text for the log; here the path of the log file.
    struct LogMessage
    {
        std::string text;
    };

    /// Registers the two handlers on `channel`; the three arguments must outlive the model.
    CommunicationLogModel(IUIUpdateQueue& queue, TrevSDK::IPC::ICommunicationChannel& channel,
                          TrevSDK::Common::Logging::ILogger& logger);
    CommunicationLogModel(CommunicationLogModel const&) = delete;
    CommunicationLogModel& operator=(CommunicationLogModel const&) = delete;

    /// Fires the log event with `text`. UI thread.
    void AddLogMessage(std::string const& text);
    Event<LogMessage>& Event_PrinterLogChanged() { return _changed; }
    /// False while the server shortens its log file; the file must not be read then.
    bool IsListening() const { return _listening; }
    void SetListening(bool listening) { _listening = listening; }

private:
    bool _listening = true;
    TrevSDK::Common::Logging::ILogger& _logger;
    Event<LogMessage> _changed;
};

} // namespace Printer
