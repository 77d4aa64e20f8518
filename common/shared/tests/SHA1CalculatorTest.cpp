/*
 * Checks the digest against published test vectors and against the sha1sum program, which must be
 * installed. Each message is hashed whole and in pieces, since the buffering in Update must not
 * affect the result. A last test covers reuse of one object through Reset.
 */
#include "common/shared/SHA1Calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "testsupport/Command.h"

using TrevCryptography::SHA1Calculator;

namespace
{

// Writes the high half of each byte first: 0xA9 becomes "a9".
std::string Hex(unsigned char const* bytes, std::size_t n)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Hashes `data` in pieces of `piece` bytes (the whole message when 0).
std::string Sha1Hex(std::string const& data, std::size_t piece = 0)
{
    SHA1Calculator sha;
    auto const* bytes = reinterpret_cast<unsigned char const*>(data.data());
    // An empty message with a nonzero piece size never enters the loop, which also tests Final
    // without any Update.
    if (piece == 0)
        sha.Update(bytes, data.size());
    else
        for (std::size_t at = 0; at < data.size(); at += piece)
            sha.Update(bytes + at, std::min(piece, data.size() - at));
    sha.Final();
    unsigned char digest[20];
    sha.GetHash(digest);
    return Hex(digest, 20);
}

// Keeps at most 40 characters of the first line, the length of a digest in hex. Without a newline,
// find returns npos and min still picks 40; empty output gives an empty string.
std::string RunSha1sum(std::filesystem::path const& file)
{
    std::string const command = "sha1sum '" + file.string() + "'";
    std::string const out = TrevTest::CommandOutput(command);
    return out.substr(0, std::min(out.find('\n'), std::size_t{40}));
}

} // namespace

struct Sha1Vector
{
    char const* what;
    std::string message;
    char const* digest;
};

void PrintTo(Sha1Vector const& v, std::ostream* os)
{
    *os << v.what;
}

class SHA1Fips : public testing::TestWithParam<Sha1Vector>
{
};

TEST_P(SHA1Fips, MatchesTheStandardsVectorInOneOrManyPieces)
{
    auto const& v = GetParam();
    EXPECT_EQ(Sha1Hex(v.message), v.digest) << v.what;
    // 1 and 3 fill the buffer little by little, 63 and 65 cross block ends at shifting places, and
    // 64 bypasses the buffer.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u})
        EXPECT_EQ(Sha1Hex(v.message, piece), v.digest) << v.what << " in pieces of " << piece;
}

// The 448-bit message has 56 bytes, so its padding spills into a second block. The million bytes
// are exactly 15625 blocks, which leaves a final block of padding alone.
INSTANTIATE_TEST_SUITE_P(
    Vectors, SHA1Fips,
    testing::Values(
        Sha1Vector{"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        Sha1Vector{"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        Sha1Vector{"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        Sha1Vector{"896 bits",
                   "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmn"
                   "opqrlmnopqrsmnopqrstnopqrstu",
                   "a49b2446a02c645bf419f995b67091253a04a259"},
        Sha1Vector{"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}));

TEST(SHA1Calculator, AgreesWithSha1sumAroundTheBlockBoundary)
{
    auto const folder = std::filesystem::path(TREV_TEST_BINARY_DIR) / "sha1_files";
    std::filesystem::create_directories(folder);
    // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 rng(20261219);
    // 55 bytes is the longest message padded within one block and 56 the shortest that needs two;
    // 119 and 120 repeat this one block later.
    for (std::size_t size :
         {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u, 70001u})
    {
        std::string data(size, '\0');
        for (auto& c : data)
            c = static_cast<char>(rng());
        auto const file = folder / ("random_" + std::to_string(size) + ".bin");
        // The temporary stream closes at the end of this statement, so the data is on file before
        // sha1sum reads it.
        std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        std::string const expected = RunSha1sum(file);
        ASSERT_EQ(expected.size(), 40u) << "sha1sum did not run";
        EXPECT_EQ(Sha1Hex(data), expected) << "size " << size;
        // 64 is not a multiple of 7, so pieces straddle block ends.
        EXPECT_EQ(Sha1Hex(data, 7), expected) << "size " << size << " in pieces";
    }
    std::filesystem::remove_all(folder);
}

TEST(SHA1Calculator, ResetStartsANewMessage)
{
    SHA1Calculator sha;
    sha.Update(reinterpret_cast<unsigned char const*>("xyz"), 3);
    sha.Final();
    // Final wiped the state, so without this "abc" would start from zeros instead of the initial
    // words.
    sha.Reset();
    sha.Update(reinterpret_cast<unsigned char const*>("abc"), 3);
    sha.Final();
    unsigned char digest[20];
    sha.GetHash(digest);
    EXPECT_EQ(Hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
