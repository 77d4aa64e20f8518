#pragma once
// The baseline of the channel benchmark: ready-made frames over two bare pipes to a forked process that
// sends back every chunk it reads, read in chunks of the channel's size and cut into frames.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

class BareEcho
{
public:
    /// Forks the echo process; call before any thread is started.
    BareEcho();
    ~BareEcho();
    BareEcho(BareEcho const&) = delete;
    BareEcho& operator=(BareEcho const&) = delete;

    /// Writes `count` copies of `frame`, one write call sequence per frame, from a second thread while
    /// this one reads the frames back; false when a frame came back different.
    bool Stream(std::string const& frame, std::size_t count);
    /// Writes `frame` and reads it back whole (a large frame from a second thread); false when it came
    /// back different.
    bool RoundTrip(std::string const& frame);

private:
    /// Reads until one whole frame is buffered, then takes it off; false at end of file.
    bool ReadFrame(std::string& frame);

    pid_t _pid = -1;
    int _toEcho = -1;
    int _fromEcho = -1;
    std::vector<char> _chunk = std::vector<char>(4096);
    std::string _buffer;
    std::size_t _start = 0;
};

/// `text` in a frame: its length with the four length bytes, little-endian, then the text.
std::string MakeFrame(std::string const& text);
