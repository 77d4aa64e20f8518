/*
 * Scrambles and unscrambles buffers in place, block by block, and derives keys from texts with the
 * same block cipher. The public functions only fix a width or a direction; buffers go through
 * _Process, _AlignedPass and _ReplaceBlock to _EncryptBlock or _DecryptBlock. Each block depends
 * on its own value and the key alone, with no state kept between blocks or calls. Both directions
 * must therefore cut a buffer at the same places, and every step of _EncryptBlock needs its
 * counterpart in _DecryptBlock.
 */
#include "common/pdesencrypt/PDESEncrypt.h"

#include "PDESConstants.h"

#include <cstdint>
#include <cstring>

namespace TrevCryptography
{

namespace
{

using namespace Constants;

// Width-dependent parts of the cipher: T is uint32_t, uint16_t or uint8_t.
template <typename T> struct Width;

// The primary template has no definition, so any other T fails to compile.
template <> struct Width<std::uint32_t>
{
    static constexpr unsigned bits = 32;
    static constexpr std::uint32_t addend = kAddend32;
};
template <> struct Width<std::uint16_t>
{
    static constexpr unsigned bits = 16;
    static constexpr std::uint16_t addend = kAddend16;
};
template <> struct Width<std::uint8_t>
{
    static constexpr unsigned bits = 8;
    static constexpr std::uint8_t addend = kAddend8;
};

template <typename T> constexpr T _Low(std::uint32_t value)
{
    return static_cast<T>(value);
}

// Products in 32 bits (or wider) before cutting, so that 8- and 16-bit
// operands are not promoted to signed int and overflow.
template <typename T> constexpr T _Mul(T a, T b)
{
    // For uint16_t, 0xFFFF * 0xFFFF is 0xFFFE0001, too large for a signed int; computed unsigned,
    // it is cut to 1.
    return static_cast<T>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

template <typename T> constexpr T _Add(T a, T b)
{
    return static_cast<T>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

template <typename T> constexpr T _Sub(T a, T b)
{
    // Wraps below zero: for uint8_t, 0 - 1 gives 0xFF.
    return static_cast<T>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Inverse of an odd m modulo 2^width: the sum of (-(m - 1))^i, which ends
// because (m - 1) is even.
template <typename T> constexpr T _Inverse(T m)
{
    // m must be odd: with an even m, t is odd, term never reaches 0 and the loop does not end. For
    // an odd m, each round adds at least one factor of 2 to term, so there are at most as many
    // rounds as T has bits. Example for uint8_t, m = 3: t is 254 (that is, -2), the terms 1, -2, 4
    // ... -128 sum to 171, and 171 * 3 = 513, which is 1 modulo 256.
    T const t = _Sub<T>(0, _Sub<T>(m, 1));
    T sum = 0;
    T term = 1;
    while (term != 0)
    {
        sum = _Add(sum, term);
        term = _Mul(term, t);
    }
    return sum;
}

static_assert(_Mul<std::uint32_t>(_Inverse<std::uint32_t>(kMultiplier), kMultiplier) == 1u);
static_assert(_Mul<std::uint16_t>(_Inverse<std::uint16_t>(kMultiplier & 0xFFFFu), kMultiplier & 0xFFFFu) ==
              1u);
static_assert(_Mul<std::uint8_t>(_Inverse<std::uint8_t>(kMultiplier & 0xFFu), kMultiplier & 0xFFu) == 1u);

// Reversing the bits twice restores the value, so both directions use this same call.
template <typename T> T _BitMix(T value)
{
    return static_cast<T>(BitMix(value, Width<T>::bits));
}

// The key's multiplier: the key's low bits, made odd by adding the
// cipher's multiplier when the key is even.
template <typename T> T _KeyMultiplier(std::uint32_t key)
{
    T const low = _Low<T>(key);
    // Even plus odd is odd, so the result always has an inverse. For uint8_t and key 0x10: 0x10 +
    // 0x91 = 0xA1.
    return (key & 1u) ? low : _Add(low, _Low<T>(kMultiplier));
}

// Every step can be undone: xor, adding, multiplying by an odd number, reversing bits. Carries in
// a product only move upwards, so the reversals between the products let high bits reach low ones.
// The key enters only through the middle product.
template <typename T> T _EncryptBlock(T x, std::uint32_t key)
{
    T const mult = _Low<T>(kMultiplier);
    T const addend = Width<T>::addend;
    T const k = _KeyMultiplier<T>(key);
    x = _Add(_Mul(static_cast<T>(x ^ _Low<T>(kMask1)), mult), addend);
    x = _BitMix(x);
    x = _Add(_Mul(k, static_cast<T>(x ^ _Low<T>(kMask2))), addend);
    x = static_cast<T>(x ^ _Low<T>(kMask3));
    x = _Add(_Mul(x, mult), addend);
    x = _BitMix(x);
    return static_cast<T>(x ^ _Low<T>(kMask4));
}

// Runs the steps of _EncryptBlock backwards: the addend goes off before the multiplication by the
// inverse, while xor and _BitMix undo themselves.
template <typename T> T _DecryptBlock(T x, std::uint32_t key)
{
    T const multInverse = _Inverse<T>(_Low<T>(kMultiplier));
    T const addend = Width<T>::addend;
    T const kInverse = _Inverse<T>(_KeyMultiplier<T>(key));
    x = static_cast<T>(x ^ _Low<T>(kMask4));
    x = _BitMix(x);
    x = _Mul(_Sub(x, addend), multInverse);
    x = static_cast<T>(x ^ _Low<T>(kMask3));
    x = _Mul(_Sub(x, addend), kInverse);
    x = static_cast<T>(x ^ _Low<T>(kMask2));
    x = _BitMix(x);
    x = _Mul(_Sub(x, addend), multInverse);
    return static_cast<T>(x ^ _Low<T>(kMask1));
}

// Setting bit 0 makes the factor odd, unlike _KeyMultiplier, so keys 6 and 7 act alike. For
// uint8_t, value 2 and key 4: 2 * 5 + 0x5B = 0x65; _Decode takes off 0x5B and multiplies 10 by
// 205, giving 2 again.
template <typename T> T _Encode(T value, std::uint32_t key)
{
    return _Add(_Mul(value, _Low<T>(key | 1u)), Width<T>::addend);
}

template <typename T> T _Decode(T value, std::uint32_t key)
{
    return _Mul(_Sub(value, Width<T>::addend), _Inverse<T>(_Low<T>(key | 1u)));
}

template <typename T> void _ReplaceBlock(unsigned char* at, std::uint32_t key, bool encrypt)
{
    T block;
    // memcpy lets a block be read at any address without an alignment or aliasing problem.
    std::memcpy(&block, at, sizeof block);
    block = encrypt ? _EncryptBlock<T>(block, key) : _DecryptBlock<T>(block, key);
    std::memcpy(at, &block, sizeof block);
}

void _AlignedPass(unsigned char* data, unsigned long length, std::uint32_t key, bool encrypt)
{
    // Length 7 gives one word at 0, a 16-bit block at 4 and an 8-bit block at 6.
    unsigned long const words = length - length % 4;
    for (unsigned long i = 0; i < words; i += 4)
        _ReplaceBlock<std::uint32_t>(data + i, key, encrypt);
    unsigned char* tail = data + words;
    switch (length % 4)
    {
    case 3:
        _ReplaceBlock<std::uint16_t>(tail, key, encrypt);
        _ReplaceBlock<std::uint8_t>(tail + 2, key, encrypt);
        break;
    case 2:
        _ReplaceBlock<std::uint16_t>(tail, key, encrypt);
        break;
    case 1:
        _ReplaceBlock<std::uint8_t>(tail, key, encrypt);
        break;
    default:
        break;
    }
}

void _Process(unsigned char* data, unsigned long length, std::uint32_t key, bool encrypt)
{
    // Returns before data is looked at, so it may be null here.
    if (length == 0)
        return;
    if (reinterpret_cast<std::uintptr_t>(data) % 4 == 0)
    {
        _AlignedPass(data, length, key, encrypt);
        return;
    }
    // Must stay a multiple of 4: only the last piece may have a tail, or the blocks would fall
    // differently from those of the aligned path. Length 1030 goes as 512, 512 and 6.
    constexpr unsigned long chunk = 512;
    alignas(4) unsigned char work[chunk];
    for (unsigned long done = 0; done < length; done += chunk)
    {
        unsigned long const n = length - done < chunk ? length - done : chunk;
        std::memcpy(work, data + done, n);
        _AlignedPass(work, n, key, encrypt);
        std::memcpy(data + done, work, n);
    }
}

// Key generation over a zero-terminated text; `combine` puts one character into the mixing register.
template <typename Char, typename Combine> std::uint32_t _KeyGen(Char const* text, Combine combine)
{
    std::uint32_t key = kKeyGenInitialKey;
    std::uint32_t mix = kKeyGenInitialMix;
    for (; *text != Char(0); ++text)
    {
        // The running key is the block being enciphered and x is the cipher key. The shift below
        // frees the low byte for the next character, so x holds at most the last four. For "A", x
        // is 0xCA62C141 and the next mix 0x62C14100.
        std::uint32_t const x = combine(mix, *text);
        key = _EncryptBlock<std::uint32_t>(key, x);
        mix = x << 8;
    }
    return key;
}

} // namespace

void PDESEncryptData(unsigned char* data, unsigned long length, unsigned int key)
{
    _Process(data, length, key, true);
}

void PDESDecryptData(unsigned char* data, unsigned long length, unsigned int key)
{
    _Process(data, length, key, false);
}

void EncryptAligned(unsigned char* data, unsigned long length, unsigned int key)
{
    _AlignedPass(data, length, key, true);
}

void DecryptAligned(unsigned char* data, unsigned long length, unsigned int key)
{
    _AlignedPass(data, length, key, false);
}

unsigned int PDESEncrypt(unsigned int word, unsigned int key)
{
    return _EncryptBlock<std::uint32_t>(word, key);
}

unsigned int PDESDecrypt(unsigned int word, unsigned int key)
{
    return _DecryptBlock<std::uint32_t>(word, key);
}

unsigned short Encrypt(unsigned short block, unsigned int key)
{
    return _EncryptBlock<std::uint16_t>(block, key);
}

unsigned short Decrypt(unsigned short block, unsigned int key)
{
    return _DecryptBlock<std::uint16_t>(block, key);
}

unsigned char Encrypt(unsigned char block, unsigned int key)
{
    return _EncryptBlock<std::uint8_t>(block, key);
}

unsigned char Decrypt(unsigned char block, unsigned int key)
{
    return _DecryptBlock<std::uint8_t>(block, key);
}

unsigned int BitMix(unsigned int value, unsigned int n)
{
    unsigned int result = 0;
    // The bound of 32 keeps the shift defined; a larger n acts as 32. Value 6 with n = 3 (110)
    // gives 3 (011).
    for (unsigned int i = 0; i < n && i < 32; ++i)
        result = (result << 1) | ((value >> i) & 1u);
    return result;
}

unsigned int Encode(unsigned int value, unsigned int key)
{
    return _Encode<std::uint32_t>(value, key);
}

unsigned short Encode(unsigned short value, unsigned int key)
{
    return _Encode<std::uint16_t>(value, key);
}

unsigned char Encode(unsigned char value, unsigned int key)
{
    return _Encode<std::uint8_t>(value, key);
}

unsigned int Decode(unsigned int value, unsigned int key)
{
    return _Decode<std::uint32_t>(value, key);
}

unsigned short Decode(unsigned short value, unsigned int key)
{
    return _Decode<std::uint16_t>(value, key);
}

unsigned char Decode(unsigned char value, unsigned int key)
{
    return _Decode<std::uint8_t>(value, key);
}

unsigned int PDESKeyGen(char const* text)
{
    return _KeyGen(text, [](std::uint32_t mix, char c) {
        // The cast gives the same key whether plain char is signed or not. A byte from 0x80 up is
        // negative and borrows from the upper bytes: 0xE9 turns 0xCA62C100 into 0xCA62C0E9.
        return mix + static_cast<std::uint32_t>(static_cast<signed char>(c));
    });
}

unsigned int PDESKeyGen(wchar_t const* text)
{
    // The low byte of mix is 0 here, so the or simply places the character. The end of the text is
    // tested on the whole character, so 0x0100 does not end it.
    return _KeyGen(
        text, [](std::uint32_t mix, wchar_t c) { return mix | (static_cast<std::uint32_t>(c) & 0xFFu); });
}

} // namespace TrevCryptography
