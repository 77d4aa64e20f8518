#include "Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TREV_CRC32_FOLDING 1
#endif

namespace
{
std::uint32_t WithZlib(std::uint32_t crc, unsigned char const* data, std::size_t length)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, data, length));
}

#ifdef TREV_CRC32_FOLDING
#define TREV_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

TREV_CRC32_TARGET inline __m128i Load(unsigned char const* at)
{
    return _mm_loadu_si128(reinterpret_cast<__m128i const*>(at));
}

// Moves a lane forward by the distance its constants stand for and adds the lane found there.
TREV_CRC32_TARGET inline __m128i FoldOnto(__m128i x, __m128i k, __m128i next)
{
    __m128i const lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i const hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// The CRC register (the complement of zlib's value) over `length` bytes, a multiple of 16 and at least 64.
// Four 128-bit lanes are folded forward by 512 bits at a time, then into one lane, down to 64 bits and by
// Barrett reduction to 32. The constants are powers of x modulo the bit-reflected CRC-32 polynomial
// (x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32), x^64) and the polynomial with its Barrett quotient.
TREV_CRC32_TARGET std::uint32_t Fold(std::uint32_t crc, unsigned char const* p, std::size_t length)
{
    __m128i const k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    __m128i const k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    __m128i const k5 = _mm_set_epi64x(0, 0x0163cd6124);
    __m128i const poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i const low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64)
    {
        x1 = FoldOnto(x1, k1k2, Load(p));
        x2 = FoldOnto(x2, k1k2, Load(p + 16));
        x3 = FoldOnto(x3, k1k2, Load(p + 32));
        x4 = FoldOnto(x4, k1k2, Load(p + 48));
    }
    x1 = FoldOnto(x1, k3k4, x2);
    x1 = FoldOnto(x1, k3k4, x3);
    x1 = FoldOnto(x1, k3k4, x4);
    for (; length >= 16; p += 16, length -= 16)
        x1 = FoldOnto(x1, k3k4, Load(p));

    // 128 to 64 bits, then 64 to 32.
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00), _mm_srli_si128(x, 4));
    // Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool CanFold()
{
    static bool const can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif
} // namespace

std::uint32_t Crc32(std::uint32_t crc, unsigned char const* data, std::size_t length)
{
    if (data == nullptr || length == 0)
        return crc;
#ifdef TREV_CRC32_FOLDING
    if (length >= 64 && CanFold())
    {
        std::size_t const folded = length & ~std::size_t(15);
        crc = ~Fold(~crc, data, folded);
        data += folded;
        length -= folded;
    }
#endif
    return length == 0 ? crc : WithZlib(crc, data, length);
}
