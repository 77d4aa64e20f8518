/*
 * Sends length-prefixed frames through one pipe to a forked child, which returns the bytes
 * unchanged through a second pipe, and checks that they come back equal. The child knows nothing
 * of frames; the parent reassembles them from a buffer that carries leftover bytes from one read
 * to the next. Small frames are written and read back on one thread, while large or repeated ones
 * get a writer thread beside the reader. The child lives until the destructor closes the pipes.
 */
#include "BarePipes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace
{
constexpr std::size_t PipeHolds = 4096; // at least what every pipe holds before a write blocks

// A write may take only part of the data, so the loop goes on from where it stopped; an
// interrupted call is simply repeated.
bool WriteAll(int descriptor, char const* data, std::size_t size)
{
    while (size > 0)
    {
        ssize_t const put = ::write(descriptor, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}
} // namespace

// The length counts its own four bytes and is stored lowest byte first: "abc" becomes 7, 0, 0, 0
// and then the three letters.
std::string MakeFrame(std::string const& text)
{
    std::uint32_t const length = static_cast<std::uint32_t>(text.size() + 4);
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    return frame + text;
}

BareEcho::BareEcho()
{
    int down[2];
    int up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0)
        throw std::runtime_error("pipe failed");
    _pid = ::fork();
    if (_pid < 0)
        throw std::runtime_error("fork failed");
    // Each side closes the ends it does not use. If the child kept its copy of down[1], its read
    // would never report the end of the input.
    if (_pid == 0)
    {
        ::close(down[1]);
        ::close(up[0]);
        char chunk[4096];
        for (;;)
        {
            ssize_t const got = ::read(down[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            // _exit skips the exit handlers and stream buffers inherited from the parent, which
            // would otherwise run or be flushed twice.
            if (got <= 0 || !WriteAll(up[1], chunk, static_cast<std::size_t>(got)))
                ::_exit(0);
        }
    }
    ::close(down[0]);
    ::close(up[1]);
    _toEcho = down[1];
    _fromEcho = up[0];
}

BareEcho::~BareEcho()
{
    ::close(_toEcho);
    ::close(_fromEcho);
    // The pipes must be closed first: that ends the child's read loop, and waiting before it would
    // block forever.
    if (_pid > 0)
        ::waitpid(_pid, nullptr, 0);
}

// Returns the next whole frame, reading more only while the buffer holds less than one. False
// means the pipe ended or failed first.
bool BareEcho::ReadFrame(std::string& frame)
{
    for (;;)
    {
        std::size_t const buffered = _buffer.size() - _start;
        if (buffered >= 4)
        {
            std::uint32_t length = 0;
            // memcpy copes with any alignment of _start; the value is taken in host byte order,
            // which matches MakeFrame on little-endian machines.
            std::memcpy(&length, _buffer.data() + _start, 4);
            if (buffered >= length)
            {
                frame.assign(_buffer, _start, length);
                _start += length;
                // Consumed frames are skipped by moving _start, and the buffer is emptied only
                // once used up. Two 7-byte frames from one read leave _start at 7 after the first
                // call, and the second needs no read.
                if (_start == _buffer.size())
                {
                    _buffer.clear();
                    _start = 0;
                }
                return true;
            }
        }
        ssize_t const got = ::read(_fromEcho, _chunk.data(), _chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        _buffer.append(_chunk.data(), static_cast<std::size_t>(got));
    }
}

bool BareEcho::Stream(std::string const& frame, std::size_t count)
{
    std::thread writer([&] {
        for (std::size_t i = 0; i < count; ++i)
            if (!WriteAll(_toEcho, frame.data(), frame.size()))
                return;
    });
    bool same = true;
    std::string back;
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadFrame(back) || back != frame)
        {
            same = false;
            break;
        }
    // The writer refers to locals and parameters of this call, so it has to finish before the
    // return.
    writer.join();
    return same;
}

bool BareEcho::RoundTrip(std::string const& frame)
{
    // A frame larger than a pipe holds needs a writer beside the reader, or both processes block
    // writing, as the channel's two threads avoid.
    if (frame.size() > PipeHolds)
        return Stream(frame, 1);
    // At most 4096 bytes fit into the empty pipe, so this write finishes even if the child has not
    // started reading.
    if (!WriteAll(_toEcho, frame.data(), frame.size()))
        return false;
    std::string back;
    return ReadFrame(back) && back == frame;
}
