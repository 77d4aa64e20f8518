#pragma once
// The handlers of the build processor's configuration, identity, parameter and temperature reports.

namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

class IDuzedIzirovoraContext;

/// Registers the four report handlers on `channel`, each handing its results to `client`.
void RegisterReportHandlers(TrevSDK::IPC::ICommunicationChannel& channel, IDuzedIzirovoraContext& client);

} // namespace Printer
