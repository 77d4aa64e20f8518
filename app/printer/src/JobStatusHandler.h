#pragma once
// The handler of the build processor's job status reports.

namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

class IDuzedIzirovoraContext;

/// Registers the "Job.Status" handler on `channel`; it updates and completes the jobs of `client`'s table.
void RegisterJobStatusHandler(TrevSDK::IPC::ICommunicationChannel& channel, IDuzedIzirovoraContext& client);

} // namespace Printer
