#pragma once
// One end of an anonymous pipe.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TrevSDK::IPC
{

class IPipe
{
public:
    virtual ~IPipe() = default;
    /// Waits until data, end of file or a wake-up arrives, then reads at most buffer.size() bytes into
    /// `buffer`. True with `count` bytes read (0 at end of file or after a read error, which also make
    /// IsDisconnected true); false with `count` 0 when the wait timed out, was woken or failed.
    virtual bool Read(std::vector<std::uint8_t>& buffer, std::size_t& count) = 0;
    /// Writes all of `data`, finishing partial writes; `count` is what went out. False when the pipe is
    /// broken (the reader has gone; IsDisconnected is then true) or the wait for room was woken.
    virtual bool Write(std::vector<std::uint8_t> const& data, std::size_t& count) = 0;
    /// True once end of file, a broken pipe or an error was met.
    virtual bool IsDisconnected() const = 0;
};

/// A pipe end over one POSIX descriptor, which it owns and closes. Waits use poll, together with an
/// optional wake descriptor (not owned): once that is readable, waits end at once.
class Pipe_MacOSX final : public IPipe
{
public:
    explicit Pipe_MacOSX(int descriptor, int wakeDescriptor = -1);
    ~Pipe_MacOSX() override;
    Pipe_MacOSX(Pipe_MacOSX const&) = delete;
    Pipe_MacOSX& operator=(Pipe_MacOSX const&) = delete;

    bool Read(std::vector<std::uint8_t>& buffer, std::size_t& count) override;
    /// Read into `size` bytes that are not in a vector.
    bool Read(std::uint8_t* data, std::size_t size, std::size_t& count);
    bool Write(std::vector<std::uint8_t> const& data, std::size_t& count) override;
    /// Write for bytes that are not in a vector.
    bool Write(std::uint8_t const* data, std::size_t size, std::size_t& count);
    bool IsDisconnected() const override { return _disconnected; }

    /// How long Read waits for data (5 s unless changed).
    void SetReadTimeout(std::chrono::milliseconds timeout) { _readTimeout = timeout; }
    int GetDescriptor() const { return _descriptor; }

private:
    /// One read of at most `size` bytes, repeated when a signal interrupts it.
    long ReadOnce(std::uint8_t* data, std::size_t size);
    void MakeNonBlocking();

    int _descriptor;
    int _wakeDescriptor;
    bool _nonBlocking = false;
    std::chrono::milliseconds _readTimeout{5000};
    std::atomic<bool> _disconnected{false};
};

} // namespace TrevSDK::IPC
