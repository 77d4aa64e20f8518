/*
 * Tests compression combined with AES-256-GCM, where the encrypted plaintext is a frame: an 8-byte
 * length and then a zlib stream. Round trips compare the overloads with each other; size tests pin
 * the frame layout and the effect of the level. Further tests encrypt malformed frames under a
 * valid tag, to reach the checks that lie behind decryption.
 */
#include "CryptoTestHelpers.h"

#include "CompressedFrame.h"
#include "fileio/crypto/AES256GCM.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::MakeBytes;
using CryptoTest::MakeParameters;

namespace
{

struct FrameCase
{
    std::size_t size;
    int level;
    bool compressible;
};

void PrintTo(FrameCase const& row, std::ostream* os)
{
    *os << row.size << " bytes at level " << row.level << (row.compressible ? ", text" : ", random");
}

class CompressAndEncryptRoundTrip : public testing::TestWithParam<FrameCase>
{
};

// Every compressing overload against every decompressing overload.
TEST_P(CompressAndEncryptRoundTrip, AllOverloadsAgree)
{
    auto const& row = GetParam();
    auto parameters = MakeParameters(21);
    parameters.SetCompressionLevel(ECompressionLevel(row.level));
    auto const plain = MakeBytes(row.size, 22, row.compressible);

    // One message per compressing overload; each goes through the decompressing overloads below,
    // so a fault on one side shows up as a mismatch.
    std::vector<std::string> sealed(4);
    CompressAndEncrypt::AES_256_GCM(sealed[0], plain, parameters);
    {
        std::istringstream in(plain);
        CompressAndEncrypt::AES_256_GCM(sealed[1], in, parameters);
    }
    {
        std::istringstream in(plain);
        std::ostringstream out;
        CompressAndEncrypt::AES_256_GCM(out, in, parameters);
        sealed[2] = out.str();
    }
    {
        std::ostringstream out;
        CompressAndEncrypt::AES_256_GCM(out, reinterpret_cast<unsigned char const*>(plain.data()),
                                        plain.size(), parameters);
        sealed[3] = out.str();
    }
    for (auto const& message : sealed)
    {
        // Unlike Decryption::AES_256_GCM, this overload replaces the old content instead of
        // appending to it.
        std::string text = "replaced";
        ASSERT_TRUE(DecryptAndDecompress::AES_256_GCM(text, message, parameters));
        EXPECT_EQ(text, plain);
        std::ostringstream out;
        ASSERT_TRUE(DecryptAndDecompress::AES_256_GCM(out, message, parameters));
        EXPECT_EQ(out.str(), plain);
        std::istringstream in(message);
        std::ostringstream streamed;
        ASSERT_TRUE(DecryptAndDecompress::AES_256_GCM(streamed, in, parameters));
        EXPECT_EQ(streamed.str(), plain);
    }
}

// Covers empty input, the zlib default level -1, stored data at level 0, and 65535 bytes, the most
// one stored block can hold. The rows marked false use random bytes, which do not shrink.
INSTANTIATE_TEST_SUITE_P(Sizes, CompressAndEncryptRoundTrip,
                         testing::Values(FrameCase{0, 0, false}, FrameCase{1, -1, false},
                                         FrameCase{100000, 0, true}, FrameCase{100000, 9, true},
                                         FrameCase{300000, 6, false}, FrameCase{65535, 1, true}));

TEST(CompressAndEncrypt, StoredLevelFrameSize)
{
    // Level 0 frames a stored zlib stream: 2-byte header, 5 bytes per stored
    // block of up to 65535 bytes, 4-byte Adler-32.
    auto const parameters = MakeParameters(23);
    auto const plain = MakeBytes(100000, 24, true);
    std::string sealed;
    CompressAndEncrypt::AES_256_GCM(sealed, plain, parameters);
    // 100000 bytes need two blocks, 65535 + 34465, so the stream is 2 + 10 + 100000 + 4 = 100016
    // bytes and the message 32 + 8 + 100016 = 100056.
    std::size_t const stored_stream = 2 + 2 * 5 + plain.size() + 4;
    EXPECT_EQ(sealed.size(), AES_256_GCM_Overhead + 8 + stored_stream);
}

TEST(CompressAndEncrypt, CompressesAtChosenLevel)
{
    auto parameters = MakeParameters(25);
    parameters.SetCompressionLevel(BestCompression);
    auto const plain = MakeBytes(100000, 26, true);
    std::string sealed;
    CompressAndEncrypt::AES_256_GCM(sealed, plain, parameters);
    // Half is a loose bound: it shows that compression took place without depending on the exact
    // output of zlib.
    EXPECT_LT(sealed.size(), plain.size() / 2);
}

TEST(CompressAndEncrypt, InvalidZlibLevelThrows)
{
    auto parameters = MakeParameters(27);
    // zlib accepts -1 to 9, so these are the nearest values outside at each end.
    for (int level : {-2, 10})
    {
        parameters.SetCompressionLevel(ECompressionLevel(level));
        std::string out;
        EXPECT_THROW(CompressAndEncrypt::AES_256_GCM(out, std::string("x"), parameters),
                     std::invalid_argument);
        std::istringstream in("x");
        EXPECT_THROW(CompressAndEncrypt::AES_256_GCM(out, in, parameters), std::invalid_argument);
    }
}

// Frames that decrypt correctly but are not sound must not decompress.
struct BadFrameCase
{
    char const* what;
    std::string frame;
    bool stream_fails; // the stream form ignores the length header
};

void PrintTo(BadFrameCase const& row, std::ostream* os)
{
    *os << row.what;
}

// Writes the length lowest byte first: 300 is 0x12C and becomes 2C 01 followed by six zero bytes.
std::string LengthHeader(std::uint64_t length)
{
    std::string header(8, '\0');
    for (int i = 0; i < 8; ++i)
        header[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return header;
}

// Lets the real frame builder compress at level 6 and drops its 8-byte length, so a row can put a
// wrong length in front of a sound stream.
std::string ZlibStream(std::string const& data)
{
    auto frame = Detail::BuildFrame(reinterpret_cast<unsigned char const*>(data.data()), data.size(), 6);
    return frame.substr(8);
}

class BadFrames : public testing::TestWithParam<BadFrameCase>
{
};

TEST_P(BadFrames, DecompressionFails)
{
    auto const& row = GetParam();
    auto const parameters = MakeParameters(28);
    std::string sealed;
    // Sealed with the plain encrypting overload, so the tag matches and only the frame can cause
    // the failure.
    Encryption::AES_256_GCM(sealed, row.frame, parameters);
    std::string out = "unchanged";
    EXPECT_FALSE(DecryptAndDecompress::AES_256_GCM(out, sealed, parameters)) << row.what;
    EXPECT_EQ(out, "unchanged");
    std::ostringstream stream;
    // With a wrong length but a sound stream the string form fails while the stream form succeeds,
    // hence the separate flag.
    EXPECT_EQ(DecryptAndDecompress::AES_256_GCM(stream, sealed, parameters), !row.stream_fails) << row.what;
}

// "abcdef" is 6 bytes long, so 3 and 9 are wrong on either side; ~0ull is 2^64 - 1, which must
// give false rather than let a failed allocation escape. The truncated row has the right length
// but keeps only 6 bytes of the stream.
INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrames,
    testing::Values(BadFrameCase{"shorter than its header", std::string(5, 'a'), true},
                    BadFrameCase{"header only", LengthHeader(0), true},
                    BadFrameCase{"length below the data", LengthHeader(3) + ZlibStream("abcdef"), false},
                    BadFrameCase{"length above the data", LengthHeader(9) + ZlibStream("abcdef"), false},
                    BadFrameCase{"huge length", LengthHeader(~0ull) + ZlibStream("abcdef"), false},
                    BadFrameCase{"truncated stream", LengthHeader(6) + ZlibStream("abcdef").substr(0, 6),
                                 true},
                    BadFrameCase{"not zlib", LengthHeader(6) + "garbage!", true}));

TEST(CompressAndEncrypt, WrongTagSkipsDecompression)
{
    auto const parameters = MakeParameters(29);
    std::string sealed;
    CompressAndEncrypt::AES_256_GCM(sealed, std::string("payload"), parameters);
    // The last byte belongs to the tag, so the frame itself is intact and only authentication can
    // fail.
    sealed.back() ^= 0x40;
    std::string out = "unchanged";
    EXPECT_FALSE(DecryptAndDecompress::AES_256_GCM(out, sealed, parameters));
    EXPECT_EQ(out, "unchanged");
}

} // namespace
