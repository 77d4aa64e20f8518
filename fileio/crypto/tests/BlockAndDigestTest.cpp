/*
 * Checks the AES-128 ECB cipher and the MD5 digest against published example values, along with
 * their edge cases: partial and empty input, data fed in pieces, a digest object used again, and a
 * stream longer than one read.
 */
#include "fileio/crypto/AES128ECB.h"
#include "fileio/crypto/MD5.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace TrevSDK::FileIO::Crypto;

namespace
{
// Takes two digits at a time, so "00ff" gives the bytes 0 and 255; a last unpaired digit is
// dropped.
std::vector<unsigned char> FromHex(std::string const& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The hex text must hold no more bytes than the key, or the copy would run past its end; a shorter
// one leaves zeros behind it.
AES128ECB::Key KeyOf(std::string const& hex)
{
    AES128ECB::Key key{};
    auto const bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}
} // namespace

// The AES-128 example of FIPS-197 (appendix C.1), and a second block with the same plaintext: ECB gives it
// the same ciphertext.
TEST(AES128ECB, EnciphersThePublishedExampleBlockByBlock)
{
    AES128ECB const cipher(KeyOf("000102030405060708090a0b0c0d0e0f"));
    auto data = FromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    auto const plain = data;
    ASSERT_TRUE(cipher.Encrypt(data.data(), data.size()));
    EXPECT_EQ(data, FromHex("69c4e0d86a7b0430d8cdb78070b4c55a69c4e0d86a7b0430d8cdb78070b4c55a"));
    ASSERT_TRUE(cipher.Decrypt(data.data(), data.size()));
    EXPECT_EQ(data, plain);
}

TEST(AES128ECB, RefusesAPartialBlockAndLeavesTheBytes)
{
    AES128ECB const cipher(KeyOf("000102030405060708090a0b0c0d0e0f"));
    // One whole block and one byte: the refusal must come before the first block is changed.
    std::vector<unsigned char> data(17, 0x41);
    EXPECT_FALSE(cipher.Encrypt(data.data(), data.size()));
    EXPECT_FALSE(cipher.Decrypt(data.data(), data.size()));
    EXPECT_EQ(data, std::vector<unsigned char>(17, 0x41));
    // Zero bytes is a whole number of blocks, so it succeeds.
    EXPECT_TRUE(cipher.Encrypt(data.data(), 0));
}

// RFC 1321's test suite.
TEST(MD5, GivesThePublishedDigests)
{
    struct Case
    {
        std::string text, digest;
    };
    std::vector<Case> const cases = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (Case const& c : cases)
    {
        std::istringstream in(c.text);
        EXPECT_EQ(MD5(in), c.digest) << c.text;
        MD5Digest pieces;
        // One byte per Update must give the same digest as the stream read in one go.
        for (char ch : c.text)
            pieces.Update(&ch, 1);
        EXPECT_EQ(pieces.FinalHex(), c.digest) << c.text;
    }
}

TEST(MD5, StartsOverAfterTheDigestAndReadsLongStreams)
{
    MD5Digest digest;
    digest.Update("abc", 3);
    EXPECT_EQ(digest.FinalHex(), "900150983CD24FB0D6963F7D28E17F72");
    // FinalHex resets the hash, so a second call gives the digest of the empty message.
    EXPECT_EQ(digest.FinalHex(), "D41D8CD98F00B204E9800998ECF8427E");
    // One million 'a' (a further published value), longer than one read of the stream.
    std::istringstream in(std::string(1000000, 'a'));
    // Takes 15 full reads of 65536 bytes and a last one of 16960.
    EXPECT_EQ(MD5(in), "7707D6AE4E027C70EEA2A935C2296F21");
}
