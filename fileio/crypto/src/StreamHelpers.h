#pragma once

#include <iosfwd>
#include <string>

namespace TrevSDK::FileIO::Crypto::Detail
{

/// Reads `in` from its current position to its end. Throws std::runtime_error
/// when the stream reports a read error.
std::string ReadToEnd(std::istream& in);

/// Writes all of `data` to `out`; throws std::runtime_error when the stream fails.
void WriteAll(std::ostream& out, char const* data, std::size_t size);

} // namespace TrevSDK::FileIO::Crypto::Detail
