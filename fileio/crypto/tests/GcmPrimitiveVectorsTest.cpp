/*
 * Runs the GCM primitive against published AES-256 values. Each table row is decoded from hex and
 * sealed, which must give the ciphertext with the tag behind it. The same buffer must then open to
 * the plaintext, and must be refused once a bit of its tag is flipped. The primitive works on raw
 * pointers, so the test itself sizes each buffer.
 */
#include "CryptoTestHelpers.h"

#include "GcmPrimitive.h"

#include <gtest/gtest.h>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::FromHex;
using CryptoTest::Hex;

namespace
{

// The published AES-256 test cases of the GCM mode as submitted to NIST, the
// ones without additional authenticated data.
struct GcmVector
{
    char const* name;
    char const* key;
    char const* iv;
    char const* plaintext;
    char const* ciphertext;
    char const* tag;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of GcmVector. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(GcmVector const& row, std::ostream* os)
{
    *os << row.name;
}

constexpr char kZeroKey[] = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr char kKey15[] = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";

GcmVector const kVectors[] = {
    {"case 13: empty message", kZeroKey, "000000000000000000000000", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"case 14: one zero block", kZeroKey, "000000000000000000000000", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"case 15: four blocks", kKey15, "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
};

class GcmPrimitiveVectors : public testing::TestWithParam<GcmVector>
{
};

TEST_P(GcmPrimitiveVectors, SealAndOpenMatchPublishedValues)
{
    auto const& row = GetParam();
    auto const key_bytes = FromHex(row.key);
    AESEncryptionParameters::Key key;
    // The copy is bounded by the source alone, so a row's key must decode to exactly 32 bytes,
    // that is 64 hex digits.
    std::copy(key_bytes.begin(), key_bytes.end(), key.begin());
    auto const iv = FromHex(row.iv);
    auto const plain = FromHex(row.plaintext);

    // The 16 extra bytes take the tag: the 64 bytes of case 15 become 80, and the empty message of
    // case 13 becomes the tag alone.
    std::string sealed(plain.size() + 16, '\0');
    Detail::Seal(key, reinterpret_cast<unsigned char const*>(iv.data()), iv.size(),
                 reinterpret_cast<unsigned char const*>(plain.data()), plain.size(),
                 reinterpret_cast<unsigned char*>(sealed.data()));
    EXPECT_EQ(Hex(sealed), std::string(row.ciphertext) + row.tag) << row.name;

    std::string opened(plain.size(), '\0');
    // The length passed is that of the text without the tag, so 64 and not 80 for case 15.
    EXPECT_TRUE(Detail::Open(key, reinterpret_cast<unsigned char const*>(iv.data()), iv.size(),
                             reinterpret_cast<unsigned char const*>(sealed.data()), plain.size(),
                             reinterpret_cast<unsigned char*>(opened.data())))
        << row.name;
    EXPECT_EQ(opened, plain) << row.name;

    // The last byte belongs to the tag, so the ciphertext is still intact and only the
    // authentication can fail.
    sealed.back() ^= 1;
    EXPECT_FALSE(Detail::Open(key, reinterpret_cast<unsigned char const*>(iv.data()), iv.size(),
                              reinterpret_cast<unsigned char const*>(sealed.data()), plain.size(),
                              reinterpret_cast<unsigned char*>(opened.data())))
        << row.name;
}

INSTANTIATE_TEST_SUITE_P(Published, GcmPrimitiveVectors, testing::ValuesIn(kVectors));

} // namespace
