/*
 * Tests a keyed cipher that works in place on buffers, along with its single-block functions, its
 * bit reversal, its encode step and the derivation of keys from text. The checks rest on three
 * kinds of evidence: decryption undoing encryption, buffers rebuilt by hand from single blocks,
 * and fixed answers. The rebuilt buffers consist of a 4-byte word, a 16-bit block and an 8-bit
 * block, as far as the length allows, each enciphered on its own under the same key. Random input
 * comes from fixed seeds, so a failure repeats.
 */
#include "common/pdesencrypt/PDESEncrypt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace TrevCryptography;

namespace
{

std::vector<unsigned char> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

// Enciphers `bytes` at the given offset from a 4-byte-aligned address.
std::vector<unsigned char> EncryptAt(std::vector<unsigned char> const& bytes, std::size_t offset,
                                     unsigned key)
{
    // Two spare words leave room for an offset of up to 3 at any length: 7 bytes get 7 / 4 + 2 = 3
    // words, or 12 bytes, and at offset 3 the data ends at byte 10. The uint32_t elements make
    // offset 0 a 4-byte-aligned address.
    std::vector<std::uint32_t> storage(bytes.size() / 4 + 2);
    auto* at = reinterpret_cast<unsigned char*>(storage.data()) + offset;
    // An empty vector may return null from data(), which memcpy must not be given even for a size
    // of 0.
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    PDESEncryptData(at, bytes.size(), key);
    return {at, at + bytes.size()};
}

} // namespace

class PDESRoundTrip : public testing::TestWithParam<unsigned>
{
};

TEST_P(PDESRoundTrip, EveryLengthFrom0To9AndEvenAndOddKeys)
{
    unsigned const key = GetParam();
    for (unsigned long length = 0; length <= 9; ++length)
    {
        auto const original = RandomBytes(length, 1000 + static_cast<unsigned>(length));
        auto bytes = original;
        PDESEncryptData(bytes.data(), length, key);
        // A bijection may map a block to itself, and a single byte has only 256 values to land on,
        // so a visible change is demanded only once a whole word is present.
        if (length >= 4)
        {
            EXPECT_NE(bytes, original) << "length " << length;
        }
        PDESDecryptData(bytes.data(), length, key);
        EXPECT_EQ(bytes, original) << "length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PDESRoundTrip,
                         testing::Values(0u, 1u, 2u, 0x12345678u, 0x12345679u, 0xFFFFFFFFu));

// Decrypting gives back each input, so no two inputs share an output, and over a finite width that
// makes the mapping one-to-one. The 16-bit and 8-bit widths are run in full; the 32-bit width is
// sampled with 10000 draws per key.
TEST(PDESEncrypt, EveryBlockWidthIsABijection)
{
    for (unsigned key : {0u, 7u, 0xABCDEF00u})
    {
        for (unsigned v = 0; v < 65536; ++v)
        {
            auto const s = static_cast<unsigned short>(v);
            ASSERT_EQ(Decrypt(Encrypt(s, key), key), s);
        }
        for (unsigned v = 0; v < 256; ++v)
        {
            auto const c = static_cast<unsigned char>(v);
            ASSERT_EQ(Decrypt(Encrypt(c, key), key), c);
        }
        std::mt19937 rng(5);
        for (int i = 0; i < 10000; ++i)
        {
            unsigned const w = rng();
            ASSERT_EQ(PDESDecrypt(PDESEncrypt(w, key), key), w);
            ASSERT_EQ(Decode(Encode(w, key), key), w);
        }
    }
}

TEST(PDESEncrypt, SevenBytesAreAWordA16BitAndAn8BitBlock)
{
    unsigned const key = 0xC0FFEE11u;
    auto const original = RandomBytes(7, 3);
    auto whole = original;
    PDESEncryptData(whole.data(), 7, key);

    std::uint32_t word;
    std::memcpy(&word, original.data(), 4);
    word = PDESEncrypt(word, key);
    std::uint16_t half;
    std::memcpy(&half, original.data() + 4, 2);
    half = Encrypt(static_cast<unsigned short>(half), key);
    unsigned char const byte = Encrypt(original[6], key);

    unsigned char expected[7];
    std::memcpy(expected, &word, 4);
    std::memcpy(expected + 4, &half, 2);
    expected[6] = byte;
    EXPECT_EQ(0, std::memcmp(whole.data(), expected, 7));

    // Enciphering the first word alone must give the same 4 bytes, so a block does not depend on
    // the tail behind it.
    auto firstFour = std::vector<unsigned char>(original.begin(), original.begin() + 4);
    PDESEncryptData(firstFour.data(), 4, key);
    EXPECT_EQ(0, std::memcmp(whole.data(), firstFour.data(), 4));
}

TEST(PDESEncrypt, EveryTailLengthIsEnciphered)
{
    // 1 byte: an 8-bit block; 2 bytes: a 16-bit block; 3 bytes: a 16-bit and an 8-bit block; after whole
    // words alike.
    unsigned const key = 0x2468ACE1u;
    for (std::size_t length : {1u, 2u, 3u, 5u, 6u})
    {
        auto const original = RandomBytes(length, static_cast<unsigned>(70 + length));
        std::vector<unsigned char> expected = original;
        // Counts the bytes already enciphered. Length 6 goes through the word (at = 4) and the
        // 16-bit block (at = 6), leaving nothing; length 3 skips the word, takes the 16-bit block
        // (at = 2) and ends with one 8-bit block.
        std::size_t at = 0;
        if (length >= 4)
        {
            std::uint32_t word;
            std::memcpy(&word, expected.data(), 4);
            word = PDESEncrypt(word, key);
            std::memcpy(expected.data(), &word, 4);
            at = 4;
        }
        if (length - at >= 2)
        {
            std::uint16_t half;
            std::memcpy(&half, expected.data() + at, 2);
            half = Encrypt(static_cast<unsigned short>(half), key);
            std::memcpy(expected.data() + at, &half, 2);
            at += 2;
        }
        if (length - at == 1)
            expected[at] = Encrypt(expected[at], key);
        auto bytes = original;
        PDESEncryptData(bytes.data(), length, key);
        EXPECT_EQ(bytes, expected) << "length " << length;
        EXPECT_NE(bytes, original) << "length " << length;
    }
}

TEST(PDESEncrypt, ResultDoesNotDependOnAlignment)
{
    // The lengths leave 0, 1 or 3 bytes after the whole words, such as 1029 = 257 * 4 + 1, so
    // shifted starts are tried with and without a tail.
    for (std::size_t length : {1u, 7u, 64u, 511u, 512u, 513u, 1029u, 4099u})
    {
        auto const original = RandomBytes(length, static_cast<unsigned>(length));
        auto const aligned = EncryptAt(original, 0, 0x5EED5EEDu);
        for (std::size_t offset : {1u, 2u, 3u})
            EXPECT_EQ(EncryptAt(original, offset, 0x5EED5EEDu), aligned) << length << " at +" << offset;
    }
}

TEST(PDESEncrypt, TailBlocksUseOnlyTheLowKeyBits)
{
    auto const two = RandomBytes(2, 11);
    auto a = two, b = two;
    // Both keys end in BEEF and differ only in the upper 16 bits, which a 16-bit block must
    // ignore.
    PDESEncryptData(a.data(), 2, 0x0000BEEFu);
    PDESEncryptData(b.data(), 2, 0x7777BEEFu);
    EXPECT_EQ(a, b);

    auto const one = RandomBytes(1, 12);
    auto c = one, d = one;
    PDESEncryptData(c.data(), 1, 0x000000EEu);
    PDESEncryptData(d.data(), 1, 0x123456EEu);
    EXPECT_EQ(c, d);

    // The counterpart for a whole word: the same two keys must now give different results, so the
    // upper half of the key does count.
    auto e = RandomBytes(4, 13), f = e;
    PDESEncryptData(e.data(), 4, 0x0000BEEFu);
    PDESEncryptData(f.data(), 4, 0x7777BEEFu);
    EXPECT_NE(e, f);
}

// One reversal case: the low n bits of value in reverse order, with the bits above them dropped.
// 0x6 over 3 bits is 110, which becomes 011, or 0x3; 0xFF01 over 8 bits keeps only 0x01 and gives
// 0x80; over 0 bits nothing is left and the result is 0.
struct BitMixCase
{
    unsigned value;
    unsigned n;
    unsigned expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BitMixCase; otherwise a failure would show the struct's raw bytes.
void PrintTo(BitMixCase const& c, std::ostream* os)
{
    *os << std::hex << "0x" << c.value << std::dec << " over " << c.n << " bits";
}

class PDESBitMix : public testing::TestWithParam<BitMixCase>
{
};

TEST_P(PDESBitMix, ReversesTheLowBits)
{
    EXPECT_EQ(BitMix(GetParam().value, GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PDESBitMix,
                         testing::Values(BitMixCase{0x1u, 32, 0x80000000u}, BitMixCase{0x1u, 8, 0x80u},
                                         BitMixCase{0x1234u, 16, 0x2C48u}, BitMixCase{0xFF01u, 8, 0x80u},
                                         BitMixCase{0xFFFFFFFFu, 0, 0u}, BitMixCase{0x6u, 3, 0x3u}));

TEST(PDESEncrypt, EncodeMultipliesByTheOddKeyAndAddsTheAddend)
{
    // Encode(0, key) is the addend of the width, so Encode(1, key) - Encode(0, key) is key | 1.
    EXPECT_EQ(Encode(1u, 6u) - Encode(0u, 6u), 7u);
    // Arithmetic on unsigned short is done in int, so the difference is cut back to 16 bits before
    // comparing. The key 0x10004 loses its top bit in that width: 0x0004 | 1 = 5.
    EXPECT_EQ(static_cast<unsigned short>(Encode(static_cast<unsigned short>(1), 0x10004u) -
                                          Encode(static_cast<unsigned short>(0), 0x10004u)),
              5u);
}

TEST(PDESEncrypt, NarrowEncodeIsInvertedByDecode)
{
    for (unsigned key : {0u, 6u, 0x1234ABCDu})
    {
        for (unsigned v = 0; v < 65536; ++v)
        {
            auto const s = static_cast<unsigned short>(v);
            ASSERT_EQ(Decode(Encode(s, key), key), s);
        }
        for (unsigned v = 0; v < 256; ++v)
        {
            auto const c = static_cast<unsigned char>(v);
            ASSERT_EQ(Decode(Encode(c, key), key), c);
        }
    }
    // The product is taken in the width of the value: (key | 1) cut to 16 or 8 bits.
    auto const one16 = static_cast<unsigned short>(1), zero16 = static_cast<unsigned short>(0);
    // 0x12345 is already odd, so cutting it to 16 bits leaves 0x2345.
    EXPECT_EQ(static_cast<unsigned short>(Encode(one16, 0x12345u) - Encode(zero16, 0x12345u)), 0x2345u);
    auto const one8 = static_cast<unsigned char>(1), zero8 = static_cast<unsigned char>(0);
    // 0x1234 | 1 = 0x1235, whose low 8 bits are 0x35.
    EXPECT_EQ(static_cast<unsigned char>(Encode(one8, 0x1234u) - Encode(zero8, 0x1234u)), 0x35u);
}

TEST(PDESEncrypt, AlignedPassIsTheBufferPassOnAlignedBuffers)
{
    for (std::size_t length : {0u, 3u, 4u, 9u, 1030u})
    {
        auto const original = RandomBytes(length, static_cast<unsigned>(40 + length));
        std::vector<std::uint32_t> storage(length / 4 + 1);
        auto* aligned = reinterpret_cast<unsigned char*>(storage.data());
        if (length > 0)
            std::memcpy(aligned, original.data(), length);
        EncryptAligned(aligned, length, 0xFEEDF00Du);
        auto const viaBuffer = EncryptAt(original, 0, 0xFEEDF00Du);
        EXPECT_EQ(std::vector<unsigned char>(aligned, aligned + length), viaBuffer) << length;
        DecryptAligned(aligned, length, 0xFEEDF00Du);
        EXPECT_EQ(std::vector<unsigned char>(aligned, aligned + length), original) << length;
    }
}

TEST(PDESEncrypt, KeyGeneration)
{
    unsigned const initial = PDESKeyGen("");
    EXPECT_EQ(PDESKeyGen(L""), initial);
    EXPECT_NE(PDESKeyGen("a"), initial);
    EXPECT_NE(PDESKeyGen("ab"), PDESKeyGen("ba"));
    // The wide form ORs the low byte, the narrow one adds it; they agree on
    // the first character because the mixing register starts with a zero low byte.
    EXPECT_EQ(PDESKeyGen(L"a"), PDESKeyGen("a"));
    // The literal is one wide character, 0x161; only its low byte 0x61, the letter a, takes part.
    EXPECT_EQ(PDESKeyGen(L"\x161"), PDESKeyGen("a"));
}

// Scrambled files must open in every build: these values (checked once against
// an independent script of the same steps) pin the cipher's
// constants and steps. A change here breaks every stored file.
TEST(PDESEncrypt, KnownAnswersStayFixed)
{
    EXPECT_EQ(PDESKeyGen(""), 0x8F1BBCDCu);
    EXPECT_EQ(PDESEncrypt(0u, 0u), 0x71D0CF9Eu);
    EXPECT_EQ(PDESEncrypt(0x01234567u, 0x89ABCDEFu), 0x82C58477u);
    EXPECT_EQ(Encrypt(static_cast<unsigned short>(0x1234), 0x89ABCDEFu), 0xA36Eu);
    EXPECT_EQ(Encrypt(static_cast<unsigned char>(0x5A), 0x89ABCDEEu), 0xB1u);
    EXPECT_EQ(PDESKeyGen("TrevBuilder"), 0xF0A2F370u);
    // The narrow form adds a byte above 0x7F as a negative value, the wide form ORs its low byte.
    EXPECT_EQ(PDESKeyGen("\xE9t\xFF"), 0x3842B18Cu);
    EXPECT_EQ(PDESKeyGen(L"\xE9t\xFF"), 0xEF844766u);
    // A 7-byte buffer under an even key: one word, one 16-bit and one 8-bit block.
    unsigned char buffer[] = {1, 2, 3, 4, 5, 6, 7};
    PDESEncryptData(buffer, sizeof buffer, 0x2468ACE0u);
    unsigned char const expected[] = {0xF2, 0x6B, 0xCF, 0x94, 0xFC, 0xDE, 0x1D};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));
}
