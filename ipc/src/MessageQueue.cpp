#include "ipc/MessageQueue.h"

#include "IpcLog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

namespace TrevSDK::IPC
{
namespace
{
/// A write to a pipe whose reader has gone must fail with EPIPE instead of ending the process. A program
/// that installed a handler of its own keeps it.
void IgnoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
    });
}

bool IsOpen(int descriptor)
{
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}
} // namespace

template <typename P, typename S, typename F> MessageQueueBase<P, S, F>::MessageQueueBase()
{
    _wakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_wakeDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd failed");
}

template <typename P, typename S, typename F> MessageQueueBase<P, S, F>::~MessageQueueBase()
{
    _readPipe.reset();
    _writePipe.reset();
    ::close(_wakeDescriptor);
}

template <typename P, typename S, typename F> void MessageQueueBase<P, S, F>::Wake()
{
    std::uint64_t const one = 1;
    // The counter only ever grows, so the descriptor stays readable: every later wait ends too.
    [[maybe_unused]] ssize_t const written = ::write(_wakeDescriptor, &one, sizeof one);
}

template <typename P, typename S, typename F> void MessageQueueBase<P, S, F>::Interrupt()
{
    _interrupted = true;
    Wake();
}

template <typename P, typename S, typename F>
void MessageQueueBase<P, S, F>::_ConnectPipes(int readDescriptor, int writeDescriptor)
{
    if (_readPipe || _writePipe)
        return;
    IgnoreBrokenPipeSignal();
    _readPipe = std::make_unique<P>(readDescriptor, _wakeDescriptor);
    _writePipe = std::make_unique<P>(writeDescriptor, _wakeDescriptor);
}

template <typename P, typename S, typename F> bool MessageQueueBase<P, S, F>::In::ReadChunk()
{
    P* const pipe = _queue._readPipe.get();
    std::size_t count = 0;
    if (pipe == nullptr || !pipe->Read(_chunk, count) || count == 0)
        return false;
    if (_start > 0 && _start == _buffer.size())
    {
        _buffer.clear();
        _start = 0;
    }
    _buffer.insert(_buffer.end(), _chunk.begin(), _chunk.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

template <typename P, typename S, typename F> bool MessageQueueBase<P, S, F>::In::IsDisconnected() const
{
    P const* const readPipe = _queue._readPipe.get();
    P const* const writePipe = _queue._writePipe.get();
    return readPipe == nullptr || readPipe->IsDisconnected() || _corrupt ||
           (writePipe != nullptr && writePipe->IsDisconnected());
}

template <typename P, typename S, typename F>
bool MessageQueueBase<P, S, F>::In::Pop(std::unique_ptr<IMessage>& message)
{
    if (_corrupt || _queue._interrupted)
        return false;
    if (!_textPending)
    {
        if (Buffered() < 4 && (!ReadChunk() || Buffered() < 4))
            return false;
        std::uint8_t const* header = _buffer.data() + _start;
        std::uint32_t const length = std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8 |
                                     std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24;
        if (length < 4 || length > MaxFrameLength)
        {
            // Not a frame a peer of ours writes: nothing is allocated for it, and since the stream
            // cannot be resynchronised the connection counts as lost.
            Log().Error(Common::Logging::LogMessage("frame length ") << length << " refused; connection dropped");
            _corrupt = true;
            _buffer.clear();
            _start = 0;
            return false;
        }
        _start += 4;
        std::size_t const size = length - 4;
        std::size_t const have = std::min(size, Buffered());
        // The rest of a long frame is read a chunk at a time, never past its end, and appended to its
        // text. Reserving touches no memory, so a length nobody fills costs no resident memory.
        _text.clear();
        _text.reserve(size);
        _text.append(reinterpret_cast<char const*>(_buffer.data() + _start), have);
        _start += have;
        _textSize = size;
        _textPending = true;
        TakeConsumed();
    }
    P* const pipe = _queue._readPipe.get();
    while (_text.size() < _textSize)
    {
        std::size_t count = 0;
        bool const read = !_queue._interrupted && pipe != nullptr &&
                          pipe->Read(_chunk.data(), std::min(_chunk.size(), _textSize - _text.size()), count);
        _text.append(reinterpret_cast<char const*>(_chunk.data()), count);
        if (read && count > 0)
            continue;
        // A frame cut short by the writer's end, or a stop, ends the wait for its rest; after a
        // time-out the wait goes on.
        if (_queue._interrupted || IsDisconnected())
            return false;
    }
    _textPending = false;
    message = _queue._serializer.FromJson(_text, _queue._factory);
    if (_text.capacity() > 4u << 20)
    {
        _text.clear();
        _text.shrink_to_fit();
    }
    if (!message)
    {
        Log().Warning("Message not deserialized");
        return false;
    }
    return true;
}

template <typename P, typename S, typename F> void MessageQueueBase<P, S, F>::In::TakeConsumed()
{
    if (_start == _buffer.size())
    {
        _buffer.clear();
        _start = 0;
    }
    else if (_start > 65536 && _start * 2 > _buffer.size())
    {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
}

template <typename P, typename S, typename F>
bool MessageQueueBase<P, S, F>::Out::Push(std::unique_ptr<IMessage>& message, bool more)
{
    if (_queue._writePipe == nullptr || !message)
        return false;
    std::size_t const start = _frames.size();
    _frames.append(4, '\0');
    _queue._serializer.AppendJson(_frames, *message);
    std::size_t const size = _frames.size() - start;
    bool fits = true;
    if (size > MaxFrameLength)
    {
        Log().Error(Common::Logging::LogMessage("message ") << message->GetName() << " of " << size
                                                            << " bytes exceeds the frame limit; not sent");
        _frames.resize(start);
        fits = false;
    }
    else
    {
        std::uint32_t const length = static_cast<std::uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            _frames[start + static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    }
    if (more && _frames.size() < BatchBytes)
        return fits;
    bool const written = Flush();
    return fits && written;
}

template <typename P, typename S, typename F> bool MessageQueueBase<P, S, F>::Out::Flush()
{
    P* const pipe = _queue._writePipe.get();
    std::size_t count = 0;
    bool const written =
        _frames.empty() || pipe->Write(reinterpret_cast<std::uint8_t const*>(_frames.data()), _frames.size(), count);
    if (!written && pipe->IsDisconnected())
        _queue.Wake(); // lets the receive thread see the lost connection without waiting for data
    _frames.clear();
    if (_frames.capacity() > 4u << 20)
        _frames.shrink_to_fit();
    return written;
}

template class MessageQueueBase<Pipe_MacOSX, MessageSerializer, MessageFactory>;

MessageQueue_Pipe_MacOSX::MessageQueue_Pipe_MacOSX(int readDescriptor, int writeDescriptor)
    : _readDescriptor(readDescriptor)
    , _writeDescriptor(writeDescriptor)
{
}

MessageQueue_Pipe_MacOSX::~MessageQueue_Pipe_MacOSX()
{
    if (_connected)
        return; // the pipes close them
    if (_readDescriptor >= 0)
        ::close(_readDescriptor);
    if (_writeDescriptor >= 0 && _writeDescriptor != _readDescriptor)
        ::close(_writeDescriptor);
}

void MessageQueue_Pipe_MacOSX::Host_Create()
{
    if (_connected)
        return;
    _ConnectPipes(_readDescriptor, _writeDescriptor);
    _connected = true;
}

bool MessageQueue_Pipe_MacOSX::Client_Connect()
{
    if (_connected)
        return true;
    if (!IsOpen(_readDescriptor) || !IsOpen(_writeDescriptor) || _readDescriptor == _writeDescriptor)
    {
        // Not ours: nothing is closed for descriptors that were refused.
        _readDescriptor = -1;
        _writeDescriptor = -1;
        return false;
    }
    // The child's own children must not inherit its ends of the channel.
    ::fcntl(_readDescriptor, F_SETFD, FD_CLOEXEC);
    ::fcntl(_writeDescriptor, F_SETFD, FD_CLOEXEC);
    _ConnectPipes(_readDescriptor, _writeDescriptor);
    _connected = true;
    return true;
}

} // namespace TrevSDK::IPC
