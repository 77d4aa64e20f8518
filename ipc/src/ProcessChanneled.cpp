#include "ipc/ProcessChanneled.h"

#include "IpcLog.h"
#include "Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

namespace TrevSDK::IPC
{
namespace
{
constexpr int PipeCapacity = 1 << 20;

/// Both ends of one pipe, close-on-exec, closed unless taken.
struct PipeEnds
{
    int read = -1;
    int write = -1;

    PipeEnds()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe failed");
        read = ends[0];
        write = ends[1];
        // Room for a large message beside the one being read, so the writer need not wait while the
        // reader decodes; pipes keep their default size where the system refuses.
        ::fcntl(write, F_SETPIPE_SZ, PipeCapacity);
    }
    ~PipeEnds()
    {
        Close(read);
        Close(write);
    }
    PipeEnds(PipeEnds const&) = delete;
    PipeEnds& operator=(PipeEnds const&) = delete;

    static void Close(int& descriptor)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }
    static int Take(int& descriptor)
    {
        int const taken = descriptor;
        descriptor = -1;
        return taken;
    }
};

/// A plain non-negative decimal number (no sign, no spaces, nothing after it), else -1.
int ParseDescriptor(char const* text)
{
    if (text == nullptr || *text == '\0')
        return -1;
    char const* const end = text + std::strlen(text);
    int value = -1;
    auto const [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || value < 0)
        return -1;
    return value;
}
} // namespace

ProcessChanneled::ProcessChanneled(std::string const& path)
{
    PipeEnds toChild;
    PipeEnds toHost;
    SpawnRequest request;
    request.path = path;
    request.arguments = {std::to_string(toChild.read), std::to_string(toHost.write)};
    request.inherited = {toChild.read, toHost.write};
    request.closeOthers = true;
    request.beforeExec = "in forked process 0\n============\n" + path + "\n";
    request.afterFailedExec = "failed loading BP:-1\n";
    _pid = Spawn(request);
    Log().Info("forked process");

    // The child's ends belong to the child alone: once the host closes them, the child's death or exit
    // reaches the host as end of file.
    PipeEnds::Close(toChild.read);
    PipeEnds::Close(toHost.write);
    std::unique_ptr<IMessageQueue> queue =
        std::make_unique<MessageQueue_Pipe_MacOSX>(PipeEnds::Take(toHost.read), PipeEnds::Take(toChild.write));
    queue->Host_Create();
    queue->Host_ConnectClient();
    _channel = std::make_unique<CommunicationChannel>(queue);
}

ProcessChanneled::~ProcessChanneled()
{
    _channel.reset();
    if (_pid <= 0)
        return;
    int status = 0;
    auto wait = std::chrono::microseconds(100);
    auto waited = std::chrono::microseconds(0);
    while (waited < std::chrono::milliseconds(ExitWaitMilliseconds))
    {
        pid_t const done = ::waitpid(_pid, &status, WNOHANG);
        if (done == _pid || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(wait);
        waited += wait;
        wait = std::min<std::chrono::microseconds>(wait * 2, std::chrono::milliseconds(5));
    }
    Log().Warning(Common::Logging::LogMessage("child ") << _pid << " did not end; killed");
    ::kill(_pid, SIGKILL);
    WaitForChild(_pid);
}

std::unique_ptr<IProcessChanneled> CreateProcessChanneled(std::string const& path)
{
    return std::make_unique<ProcessChanneled>(path);
}

std::unique_ptr<ICommunicationChannel> ConnectClient(char const* readArgument, char const* writeArgument)
{
    int const readDescriptor = ParseDescriptor(readArgument);
    int const writeDescriptor = ParseDescriptor(writeArgument);
    if (readDescriptor < 0 || writeDescriptor < 0)
    {
        Log().Error("client connect failed");
        return nullptr;
    }
    auto queue = std::make_unique<MessageQueue_Pipe_MacOSX>(readDescriptor, writeDescriptor);
    if (!queue->Client_Connect())
    {
        Log().Error("client connect failed");
        return nullptr;
    }
    Log().Info("client connected");
    std::unique_ptr<IMessageQueue> base = std::move(queue);
    return std::make_unique<CommunicationChannel>(base);
}

} // namespace TrevSDK::IPC
