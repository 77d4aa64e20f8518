#pragma once

#include <cstdint>

namespace TrevCryptography
{

/// The SHA-1 digest of the Secure Hash Standard (FIPS 180-4). Feed a message
/// through Update in pieces of any size, call Final once, then read the digest.
/// Not shared between threads.
class SHA1Calculator
{
public:
    /// Ready to hash a message.
    SHA1Calculator();
    /// Clears the state.
    virtual ~SHA1Calculator();

    SHA1Calculator(SHA1Calculator const&) = delete;
    SHA1Calculator& operator=(SHA1Calculator const&) = delete;

    /// Back to the initial state, to hash a new message.
    void Reset();
    /// Adds `length` bytes at `data` to the message (data may be null when length is 0).
    void Update(unsigned char const* data, unsigned long length);
    /// Pads the message and stores its 20-byte digest; clears the working
    /// state. Hashing another message needs Reset() first.
    void Final();
    /// Copies the 20-byte digest of the last Final() to `digest`.
    void GetHash(unsigned char* digest) const;

private:
    void _Transform(unsigned char const* block);
    void _Clear();

    std::uint32_t _state[5];
    std::uint64_t _bitCount = 0;
    unsigned char _buffer[64];
    unsigned char _digest[20];
};

} // namespace TrevCryptography
