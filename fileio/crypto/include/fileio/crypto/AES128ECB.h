#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace TrevSDK::FileIO::Crypto
{

/// Bytes of one AES block.
inline constexpr std::size_t AES128BlockSize = 16;

/// AES with a 128-bit key in ECB mode: every 16-byte block is enciphered on its own, without an
/// initialisation vector and without padding. This is a file form that some machine programs need, not
/// protection: equal blocks give equal ciphertext, and a key built into a program is no secret. Use
/// AES256GCM.h to protect data.
class AES128ECB
{
public:
    using Key = std::array<unsigned char, 16>;

    explicit AES128ECB(Key const& key);
    ~AES128ECB();
    AES128ECB(AES128ECB const&) = delete;
    AES128ECB& operator=(AES128ECB const&) = delete;

    /// Enciphers the `size` bytes at `data` in place. False, with the bytes untouched, when `size` is not a
    /// multiple of AES128BlockSize.
    bool Encrypt(unsigned char* data, std::size_t size) const;
    /// Deciphers in place; false as for Encrypt.
    bool Decrypt(unsigned char* data, std::size_t size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace TrevSDK::FileIO::Crypto
