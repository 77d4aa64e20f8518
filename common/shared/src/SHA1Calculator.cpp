/*
 * Hashes a message in 64-byte blocks, each mixed into the five words of _state. Update hashes full
 * blocks as they arrive and keeps the remainder in _buffer, whose fill level is derived from
 * _bitCount. Final pads and hashes what is left, writes _digest and wipes the working state, so
 * Reset must come before the next message. The digest itself survives Reset.
 */
#include "common/shared/SHA1Calculator.h"

#include <cstring>

namespace TrevCryptography
{

namespace
{

constexpr std::uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// Needs n from 1 to 31, since a shift by 32 is undefined.
inline std::uint32_t _Rotl(std::uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

// Overwrites memory in a way the optimiser keeps.
void _Wipe(void* p, std::size_t n)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    while (n-- != 0)
        *bytes++ = 0;
}

} // namespace

SHA1Calculator::SHA1Calculator()
{
    // Reset leaves _digest alone, so it is zeroed here; GetHash before Final then yields zeros.
    std::memset(_digest, 0, sizeof _digest);
    Reset();
}

SHA1Calculator::~SHA1Calculator()
{
    _Clear();
    _Wipe(_digest, sizeof _digest);
}

void SHA1Calculator::Reset()
{
    std::memcpy(_state, kInitialState, sizeof _state);
    _bitCount = 0;
    std::memset(_buffer, 0, sizeof _buffer);
}

void SHA1Calculator::_Clear()
{
    _Wipe(_state, sizeof _state);
    _Wipe(_buffer, sizeof _buffer);
    _bitCount = 0;
}

void SHA1Calculator::_Transform(unsigned char const* block)
{
    std::uint32_t w[80];
    // Assembles big-endian words whatever the host's byte order: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = _Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3], e = _state[4];
    for (int i = 0; i < 80; ++i)
    {
        std::uint32_t f, k;
        if (i < 20)
        {
            // Takes each bit from c where b has a 1, and from d where it has a 0.
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (i < 60)
        {
            // Each bit is the majority of the three.
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // Unsigned sums wrap modulo 2^32, as the algorithm requires.
        std::uint32_t const t = _Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = _Rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding to the previous state chains this block to the earlier ones.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
    _state[4] += e;
    _Wipe(w, sizeof w);
}

void SHA1Calculator::Update(unsigned char const* data, unsigned long length)
{
    if (length == 0)
        return;
    // Must be read before _bitCount grows. After 70 bytes it is 6.
    std::size_t used = static_cast<std::size_t>((_bitCount / 8) % 64);
    _bitCount += static_cast<std::uint64_t>(length) * 8;
    if (used != 0)
    {
        // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 are stored
        // below at the start of the buffer.
        std::size_t const take = length < 64 - used ? length : 64 - used;
        std::memcpy(_buffer + used, data, take);
        data += take;
        length -= take;
        used += take;
        if (used < 64)
            return;
        _Transform(_buffer);
    }
    for (; length >= 64; data += 64, length -= 64)
        _Transform(data);
    if (length != 0)
        std::memcpy(_buffer, data, length);
}

void SHA1Calculator::Final()
{
    std::uint64_t const bits = _bitCount;
    std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
    _buffer[used++] = 0x80;
    // The length needs bytes 56 to 63. A remainder of 55 bytes plus the 0x80 just fits; one of 56
    // makes `used` 57, so this block is zero-filled and hashed, and the length goes into another.
    if (used > 56)
    {
        std::memset(_buffer + used, 0, 64 - used);
        _Transform(_buffer);
        used = 0;
    }
    std::memset(_buffer + used, 0, 56 - used);
    // The message length in bits, highest byte first.
    for (int i = 0; i < 8; ++i)
        _buffer[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    _Transform(_buffer);
    for (int i = 0; i < 20; ++i)
        _digest[i] = static_cast<unsigned char>(_state[i / 4] >> (24 - 8 * (i % 4)));
    _Clear();
}

void SHA1Calculator::GetHash(unsigned char* digest) const
{
    std::memcpy(digest, _digest, sizeof _digest);
}

} // namespace TrevCryptography
