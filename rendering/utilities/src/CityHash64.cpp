/*
 * Computes a 64-bit hash of a byte range, with a separate routine for lengths up to 16, 17 to 32
 * and 33 to 64, and a chunk loop above that. The routines take no padding: they load words from
 * both the start and the end of the input, and the two groups overlap when the length is not a
 * round number. No state survives a call, so the value depends on the bytes and the length alone.
 * The constants, rotation counts and order of operations together define the result, so changing
 * one of them changes the hash values.
 */
#include "CityHash64.h"

#include <cstring>
#include <utility>

namespace TrevSDK::Rendering::detail
{
namespace
{

using std::uint32_t;
using std::uint64_t;

// The published constants.
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ull;
constexpr uint64_t k1 = 0xb492b66fbe98f273ull;
constexpr uint64_t k2 = 0x9ae16a3b2f90404full;
constexpr uint64_t k3 = 0xc949d7c7509e6557ull;

// Little-endian loads (x86-64 is little-endian; memcpy keeps unaligned reads defined).
uint64_t Fetch64(char const* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Fetch32(char const* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t Rotate(uint64_t value, int shift)
{
    // A zero shift needs its own case, because the other branch would then shift left by 64, which
    // is undefined for a 64-bit value.
    return shift == 0 ? value : ((value >> shift) | (value << (64 - shift)));
}

// Only for 1 <= shift <= 63.
uint64_t RotateByAtLeast1(uint64_t value, int shift)
{
    return (value >> shift) | (value << (64 - shift));
}

// Folds the top 17 bits into the bottom 17. Multiplication carries only upward, so without this
// step high bits would not reach the low ones.
uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

// Hash128to64 of the pair (low u, high v).
uint64_t HashLen16(uint64_t u, uint64_t v)
{
    constexpr uint64_t kMul = 0x9ddfea08eb382d69ull;
    uint64_t a = (u ^ v) * kMul;
    a ^= (a >> 47);
    uint64_t b = (v ^ a) * kMul;
    b ^= (b >> 47);
    b *= kMul;
    return b;
}

// Takes at most 16 bytes. An empty input returns a constant without reading s.
uint64_t HashLen0to16(char const* s, std::size_t len)
{
    if (len > 8)
    {
        uint64_t const a = Fetch64(s);
        // The two loads overlap for lengths below 16: with 10 bytes they cover bytes 0 to 7 and 2
        // to 9.
        uint64_t const b = Fetch64(s + len - 8);
        // The length is 9 to 16 here, which meets the range that the unchecked rotation needs.
        return HashLen16(a, RotateByAtLeast1(b + len, static_cast<int>(len))) ^ b;
    }
    if (len >= 4)
    {
        // The 32-bit load is widened first, so the shift by 3 loses no bits.
        uint64_t const a = Fetch32(s);
        return HashLen16(len + (a << 3), Fetch32(s + len - 4));
    }
    if (len > 0)
    {
        auto const a = static_cast<unsigned char>(s[0]);
        // The three picks may coincide: one byte gives s[0] three times, two bytes give s[0],
        // s[1], s[1], and three bytes give each byte once.
        auto const b = static_cast<unsigned char>(s[len >> 1]);
        auto const c = static_cast<unsigned char>(s[len - 1]);
        uint32_t const y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        uint32_t const z = static_cast<uint32_t>(len) + (static_cast<uint32_t>(c) << 2);
        return ShiftMix(y * k2 ^ z * k3) * k2;
    }
    return k2;
}

// Reads at 0, 8, len - 16 and len - 8, so it needs at least 16 bytes. A length of 17 reads at 0,
// 8, 1 and 9.
uint64_t HashLen17to32(char const* s, std::size_t len)
{
    uint64_t const a = Fetch64(s) * k1;
    uint64_t const b = Fetch64(s + 8);
    uint64_t const c = Fetch64(s + len - 8) * k2;
    uint64_t const d = Fetch64(s + len - 16) * k0;
    return HashLen16(Rotate(a - b, 43) + Rotate(c, 30) + d, a + Rotate(b ^ k3, 20) - c + len);
}

// A weak hash of 32 bytes with two seeds; the pair is (first, second).
std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a,
                                                     uint64_t b)
{
    a += w;
    // Uses a after w was added, and the next line saves that same value for the second result, so
    // these statements cannot be reordered.
    b = Rotate(b + a + z, 21);
    uint64_t const c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return {a + z, b + c};
}

std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(char const* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}

// Applies the same mixing twice, mainly to the first 32 bytes (giving vf, vs) and to the last 32
// (giving wf, ws), then crosses the halves. For 33 bytes the second block begins at offset 1.
uint64_t HashLen33to64(char const* s, std::size_t len)
{
    uint64_t z = Fetch64(s + 24);
    uint64_t a = Fetch64(s) + (len + Fetch64(s + len - 16)) * k0;
    uint64_t b = Rotate(a + z, 52);
    uint64_t c = Rotate(a, 37);
    a += Fetch64(s + 8);
    c += Rotate(a, 7);
    a += Fetch64(s + 16);
    uint64_t const vf = a + z;
    uint64_t const vs = b + Rotate(a, 31) + c;
    a = Fetch64(s + 16) + Fetch64(s + len - 32);
    z = Fetch64(s + len - 8);
    b = Rotate(a + z, 52);
    c = Rotate(a, 37);
    a += Fetch64(s + len - 24);
    c += Rotate(a, 7);
    a += Fetch64(s + len - 16);
    uint64_t const wf = a + z;
    uint64_t const ws = b + Rotate(a, 31) + c;
    uint64_t const r = ShiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return ShiftMix(r * k0 + vs) * k2;
}

} // namespace

std::uint64_t CityHash64(char const* s, std::size_t len)
{
    if (len <= 32)
        return len <= 16 ? HashLen0to16(s, len) : HashLen17to32(s, len);
    if (len <= 64)
        return HashLen33to64(s, len);

    // Longer inputs: the end is hashed first, then 64-byte chunks from the start, keeping 56 bytes of
    // state in v, w, x, y and z.
    uint64_t x = Fetch64(s);
    uint64_t y = Fetch64(s + len - 16) ^ k1;
    uint64_t z = Fetch64(s + len - 56) ^ k0;
    auto v = WeakHashLen32WithSeeds(s + len - 64, len, y);
    auto w = WeakHashLen32WithSeeds(s + len - 32, len * k1, k0);
    z += ShiftMix(v.second) * k1;
    x = Rotate(z + x, 39) * k1;
    y = Rotate(y, 33) * k1;

    // The chunks cover the length rounded down to a multiple of 64 (a last partial chunk was in the end).
    len = (len - 1) & ~static_cast<std::size_t>(63);
    // The rounded length is at least 64, so the body may run before the test: 65 to 128 bytes give
    // one round and 129 give two. It is a multiple of 64, so the countdown hits zero exactly.
    do
    {
        x = Rotate(x + y + v.first + Fetch64(s + 16), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y ^= v.first;
        z = Rotate(z ^ w.first, 33);
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        // Needs the z and y of this round and the old w.second, so it must come after v is renewed
        // from the old w.first and before z and x are swapped.
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y);
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}

} // namespace TrevSDK::Rendering::detail
