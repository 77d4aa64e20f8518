#include "ipc/Pipe.h"

#include "IpcLog.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace TrevSDK::IPC
{
namespace
{
enum class Wait
{
    Ready,
    TimedOut,
    Woken,
    Failed
};

/// Waits until `descriptor` has `events` (or hang-up or error), the wake descriptor is readable or the
/// time-out (negative: none) passes. A ready descriptor wins over a wake-up, so pending data is read.
Wait WaitFor(int descriptor, short events, int wakeDescriptor, int timeoutMilliseconds)
{
    pollfd fds[2] = {{descriptor, events, 0}, {wakeDescriptor, POLLIN, 0}};
    nfds_t const count = wakeDescriptor >= 0 ? 2 : 1;
    for (;;)
    {
        int const ready = ::poll(fds, count, timeoutMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wait::Failed;
        if (ready == 0)
            return Wait::TimedOut;
        if (fds[0].revents != 0)
            return Wait::Ready;
        return Wait::Woken;
    }
}
} // namespace

Pipe_MacOSX::Pipe_MacOSX(int descriptor, int wakeDescriptor)
    : _descriptor(descriptor)
    , _wakeDescriptor(wakeDescriptor)
{
}

Pipe_MacOSX::~Pipe_MacOSX()
{
    if (_descriptor >= 0)
        ::close(_descriptor);
}

bool Pipe_MacOSX::Read(std::vector<std::uint8_t>& buffer, std::size_t& count)
{
    return Read(buffer.data(), buffer.size(), count);
}

bool Pipe_MacOSX::Read(std::uint8_t* data, std::size_t size, std::size_t& count)
{
    count = 0;
    MakeNonBlocking();
    // While data flows, a read finds it at once; the wait only comes when the pipe is empty.
    ssize_t got = ReadOnce(data, size);
    if (got < 0 && errno == EAGAIN)
    {
        switch (WaitFor(_descriptor, POLLIN, _wakeDescriptor, static_cast<int>(_readTimeout.count())))
        {
        case Wait::TimedOut:
        case Wait::Woken:
            return false;
        case Wait::Failed:
            Log().Error("Pipe_MacOSX: error reading");
            _disconnected = true;
            return false;
        case Wait::Ready:
            break;
        }
        got = ReadOnce(data, size);
        if (got < 0 && errno == EAGAIN)
            return false;
    }
    if (got <= 0)
    {
        // End of file: the writer has closed its end or died. A read error ends the stream as well.
        _disconnected = true;
        return true;
    }
    count = static_cast<std::size_t>(got);
    return true;
}

long Pipe_MacOSX::ReadOnce(std::uint8_t* data, std::size_t size)
{
    ssize_t got = 0;
    do
        got = ::read(_descriptor, data, size);
    while (got < 0 && errno == EINTR);
    return got;
}

void Pipe_MacOSX::MakeNonBlocking()
{
    if (_nonBlocking)
        return;
    // Non-blocking, so that every wait goes through poll and can be woken when the channel stops.
    int const flags = ::fcntl(_descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(_descriptor, F_SETFL, flags | O_NONBLOCK);
    _nonBlocking = true;
}

bool Pipe_MacOSX::Write(std::vector<std::uint8_t> const& data, std::size_t& count)
{
    return Write(data.data(), data.size(), count);
}

bool Pipe_MacOSX::Write(std::uint8_t const* data, std::size_t size, std::size_t& count)
{
    count = 0;
    MakeNonBlocking();
    while (count < size)
    {
        ssize_t const put = ::write(_descriptor, data + count, size - count);
        if (put > 0)
        {
            count += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno == EAGAIN)
        {
            Wait const wait = WaitFor(_descriptor, POLLOUT, _wakeDescriptor, -1);
            if (wait == Wait::Ready)
                continue;
            if (wait == Wait::Woken)
                return false;
        }
        // EPIPE (the reader has gone; SIGPIPE is ignored) or any other failure ends the stream.
        _disconnected = true;
        return false;
    }
    return true;
}

} // namespace TrevSDK::IPC
