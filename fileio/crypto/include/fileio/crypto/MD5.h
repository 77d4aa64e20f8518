#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace TrevSDK::FileIO::Crypto
{

/// The MD5 digest of a run of bytes given piece by piece. MD5 is broken as a protection against
/// deliberate change; file formats use it as a check against damage only.
class MD5Digest
{
public:
    MD5Digest();
    ~MD5Digest();
    MD5Digest(MD5Digest const&) = delete;
    MD5Digest& operator=(MD5Digest const&) = delete;

    void Update(void const* data, std::size_t size);
    /// The digest of everything given since construction or the last call, as 32 upper-case hexadecimal
    /// characters; starts a new digest.
    std::string FinalHex();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// The digest of the bytes of `in` from its position to its end, as 32 upper-case hexadecimal
/// characters. Empty when the stream fails before its end.
std::string MD5(std::istream& in);

} // namespace TrevSDK::FileIO::Crypto
