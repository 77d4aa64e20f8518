/*
 * Computes MD5 digests as 32 upper-case hex digits, from pieces fed to a digest object or from a
 * whole stream read in 64 KiB blocks.
 */
#include "fileio/crypto/MD5.h"

#include "CryptoPP.h"

#include <istream>

namespace TrevSDK::FileIO::Crypto
{

struct TREV_CRYPTOPP_LOCAL MD5Digest::Impl
{
    CryptoPP::Weak::MD5 hash;
};

MD5Digest::MD5Digest() : _impl(std::make_unique<Impl>()) {}

MD5Digest::~MD5Digest() = default;

void MD5Digest::Update(void const* data, std::size_t size)
{
    if (size > 0)
        _impl->hash.Update(static_cast<CryptoPP::byte const*>(data), size);
}

std::string MD5Digest::FinalHex()
{
    unsigned char digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    // Final also restarts the hash, so the object can take a new message afterwards.
    _impl->hash.Final(digest);
    static char const Hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (unsigned char b : digest)
    {
        // High half first: 0xD4 becomes D, then 4.
        text += Hex[b >> 4];
        text += Hex[b & 0x0F];
    }
    return text;
}

std::string MD5(std::istream& in)
{
    MD5Digest digest;
    char buffer[1 << 16];
    while (in)
    {
        in.read(buffer, sizeof buffer);
        digest.Update(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // End of input sets only eof and fail; a real read error gives an empty string instead of a
    // digest of partial data.
    if (in.bad())
        return std::string();
    return digest.FinalHex();
}

} // namespace TrevSDK::FileIO::Crypto
