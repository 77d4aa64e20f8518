#pragma once

#include <memory>
#include <vector>

namespace TrevZip
{

/// Streaming zlib-format (RFC 1950) decompressor: feed chunks of a stream
/// with Process, then call Finish. Used by one thread at a time.
class GzipDecoder
{
public:
    /// A decoder with a work buffer of `bufferSize` bytes. Throws
    /// std::range_error "Buffer size cannot be 0" or "Buffer size is too large
    /// for zlib" (2^32 or more), std::runtime_error "Failed to initialize zlib
    /// decoder" when zlib cannot start.
    explicit GzipDecoder(unsigned long bufferSize);
    ~GzipDecoder();
    GzipDecoder(GzipDecoder const&) = delete;
    GzipDecoder& operator=(GzipDecoder const&) = delete;

    /// Clears `out`, feeds the `n` bytes of `data` and appends all output
    /// produced. Bytes after the end of the stream are ignored. Throws
    /// std::range_error "input buffer is empty" for n = 0 and "input buffer
    /// too large for zlib" for n >= 2^32; std::runtime_error "bad data for
    /// gzip inflate" for damaged data (also for a stream that needs a preset
    /// dictionary) and "memory allocation failed for gzip inflate".
    void Process(std::vector<unsigned char>& out, unsigned char const* data, unsigned long n);

    /// Clears `out` and appends what is left of the stream. Throws
    /// std::runtime_error "bad data for gzip inflate" when the stream was cut
    /// short (its end cannot be reached with the input given).
    void Finish(std::vector<unsigned char>& out);

private:
    struct _State;
    std::unique_ptr<_State> _state;
};

} // namespace TrevZip
