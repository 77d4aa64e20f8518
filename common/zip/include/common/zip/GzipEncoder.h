#pragma once

#include <memory>
#include <vector>

namespace TrevZip
{

/// Streaming zlib-format (RFC 1950) compressor: feed chunks with Process and
/// end the stream with Finish; the output chunks joined together form one
/// zlib stream. Used by one thread at a time.
class GzipEncoder
{
public:
    /// How hard to compress, and the zlib level each value selects.
    enum CompressionLevel : int
    {
        NoCompression = 0,      ///< zlib level 0
        DefaultCompression = 1, ///< zlib's default level (-1)
        BestSpeed = 2,          ///< zlib level 1
        BestCompression = 3,    ///< zlib level 9
        Level0 = 4,             ///< zlib level 0; Level0 + k selects level k up to Level9
        Level1 = 5,
        Level2 = 6,
        Level3 = 7,
        Level4 = 8,
        Level5 = 9,
        Level6 = 10,
        Level7 = 11,
        Level8 = 12,
        Level9 = 13,
    };

    /// An encoder at `level` (any other value than those listed gives zlib's
    /// default) with a work buffer of `bufferSize` bytes. Throws
    /// std::range_error "Buffer size cannot be 0" or "Buffer size is too large
    /// for zlib" (2^32 or more), std::runtime_error "Failed to initialize zlib
    /// encoder" when zlib cannot start.
    GzipEncoder(CompressionLevel level, unsigned long bufferSize);
    ~GzipEncoder();
    GzipEncoder(GzipEncoder const&) = delete;
    GzipEncoder& operator=(GzipEncoder const&) = delete;

    /// Clears `out`, compresses the `n` bytes of `data` and appends to `out`
    /// all output zlib has produced so far. Throws std::range_error "input
    /// buffer is empty" for n = 0, "input buffer too large for zlib" for
    /// n >= 2^32, std::runtime_error "Failed to compress with zlib" when zlib
    /// refuses (for example after Finish).
    void Process(std::vector<unsigned char>& out, unsigned char const* data, unsigned long n);

    /// Clears `out` and appends the rest of the stream, up to its trailer.
    void Finish(std::vector<unsigned char>& out);

private:
    struct _State;
    std::unique_ptr<_State> _state;
};

} // namespace TrevZip
