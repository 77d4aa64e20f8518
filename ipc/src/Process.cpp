#include "ipc/ProcessChanneled.h"

#include "IpcLog.h"
#include "Spawn.h"

#include <sys/wait.h>
#include <unistd.h>

namespace TrevSDK::IPC
{

Process::Process(std::string const& path, std::vector<std::string> const& arguments, bool wait)
{
    using Common::Logging::LogMessage;
    Log().Info(LogMessage("pid after = ") << ::getpid());
    SpawnRequest request;
    request.path = path;
    request.arguments = arguments;
    request.afterFailedExec = "Child process i = -1\n";
    _pid = Spawn(request);
    Log().Info(LogMessage("Child process pid = ") << _pid);
    if (!wait)
        return;
    int const status = WaitForChild(_pid);
    Log().Info(LogMessage("Exit status of ") << _pid << " was " << status << " (" << (status > 0 ? "accept" : "reject")
                                             << ")");
    _pid = -1;
}

Process::~Process()
{
    if (_pid > 0)
        ::waitpid(_pid, nullptr, WNOHANG);
}

std::unique_ptr<IProcess> CreateNewProcess(std::string const& path, std::vector<std::string> const& arguments,
                                           bool wait)
{
    return std::make_unique<Process>(path, arguments, wait);
}

} // namespace TrevSDK::IPC
