#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace TrevSDK::FileIO::Crypto::Detail
{

/// Bytes of the length header in front of the zlib stream of a frame.
inline constexpr std::size_t FrameHeaderSize = 8;

/// Builds the compressed frame (8-byte little-endian length, zlib stream) of
/// `size` bytes at `data` at zlib `level`. Throws std::invalid_argument for a
/// level outside -1..9 and std::runtime_error when zlib fails.
std::string BuildFrame(unsigned char const* data, std::size_t size, int level);

/// Builds the frame of the bytes of `in` from its current position to its
/// end, read in pieces. Same errors as above.
std::string BuildFrame(std::istream& in, int level);

/// Inflates a frame into `out` (replacing its content). False, with `out`
/// unchanged, when the frame is shorter than its header, its zlib stream is
/// damaged or incomplete, the inflated length differs from the header, or the
/// header names more bytes than the stream could possibly hold.
bool InflateFrame(std::string const& frame, std::string& out);

/// Inflates a frame and writes the data to `out` in pieces as it is produced.
/// True when the zlib stream reached its end and every write succeeded.
bool InflateFrame(std::string const& frame, std::ostream& out);

} // namespace TrevSDK::FileIO::Crypto::Detail
