/*
 * Tests the AES-256-GCM overloads against each other and against damaged, short and unreadable
 * input. A parameterised suite sends each plaintext through one encrypting and one decrypting
 * overload; the remaining tests check the message size, the random IV, appending, and that failed
 * decryption leaves the output alone. Keys and longer plaintexts come from MakeParameters and
 * MakeBytes, called with small fixed numbers.
 */
#include "CryptoTestHelpers.h"

#include "fileio/crypto/AES256GCM.h"
#include "fileio/crypto/BuiltInKeys.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::MakeBytes;
using CryptoTest::MakeParameters;

namespace
{

// Every encryption overload paired with every decryption overload must give
// the plaintext back.
enum class Form
{
    String,
    Stream,
    StringToStream,
    Vector,
};

// Hides the differing output types behind one string, so the test body can pair any form with any
// other.
std::string EncryptWith(Form form, std::string const& plain, AESEncryptionParameters const& parameters)
{
    switch (form)
    {
    case Form::String: {
        std::string out = "";
        Encryption::AES_256_GCM(out, plain, parameters);
        return out;
    }
    case Form::Stream: {
        std::istringstream in(plain);
        std::ostringstream out;
        Encryption::AES_256_GCM(out, in, parameters);
        return out.str();
    }
    case Form::StringToStream: {
        std::ostringstream out;
        Encryption::AES_256_GCM(out, plain, parameters);
        return out.str();
    }
    case Form::Vector: {
        std::vector<unsigned char> out;
        Encryption::AES_256_GCM(out, reinterpret_cast<unsigned char const*>(plain.data()), plain.size(),
                                parameters);
        return std::string(out.begin(), out.end());
    }
    }
    return {};
}

// Here StringToStream stands for the overload that goes the other way, from a stream into a
// string.
bool DecryptWith(Form form, std::string const& sealed, AESEncryptionParameters const& parameters,
                 std::string& plain)
{
    switch (form)
    {
    case Form::String:
        return Decryption::AES_256_GCM(plain, sealed, parameters);
    case Form::Stream: {
        std::istringstream in(sealed);
        std::ostringstream out;
        bool const ok = Decryption::AES_256_GCM(out, in, parameters);
        // Appended rather than assigned, matching what the string overload does to `plain`.
        plain += out.str();
        return ok;
    }
    case Form::StringToStream: {
        std::istringstream in(sealed);
        return Decryption::AES_256_GCM(plain, in, parameters);
    }
    case Form::Vector: {
        // Starts from the present content of `plain`, because the vector overload appends.
        std::vector<unsigned char> out(plain.begin(), plain.end());
        bool const ok = Decryption::AES_256_GCM(out, reinterpret_cast<unsigned char const*>(sealed.data()),
                                                sealed.size(), parameters);
        plain.assign(out.begin(), out.end());
        return ok;
    }
    }
    return false;
}

struct RoundTripCase
{
    Form encrypt;
    Form decrypt;
    std::size_t size;
};

// GoogleTest finds this by its name and argument types and prints the row with it when a case
// fails.
void PrintTo(RoundTripCase const& row, std::ostream* os)
{
    *os << "encrypt " << static_cast<int>(row.encrypt) << " decrypt " << static_cast<int>(row.decrypt)
        << " size " << row.size;
}

class AesGcmRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(AesGcmRoundTrip, DecryptsWhatItEncrypts)
{
    auto const& row = GetParam();
    auto const parameters = MakeParameters(7);
    auto const plain = MakeBytes(row.size, 11);
    auto const sealed = EncryptWith(row.encrypt, plain, parameters);
    // Checked before decrypting: GCM does not pad, so 17 bytes of plaintext must give 17 + 32 = 49
    // bytes.
    ASSERT_EQ(sealed.size(), plain.size() + AES_256_GCM_Overhead);
    std::string decrypted;
    ASSERT_TRUE(DecryptWith(row.decrypt, sealed, parameters, decrypted));
    EXPECT_EQ(decrypted, plain);
}

// Builds the full cross product: 4 encrypting forms * 4 decrypting forms * 6 sizes = 96 rows.
std::vector<RoundTripCase> AllPairs()
{
    std::vector<RoundTripCase> rows;
    // The sizes below lie around the 16-byte AES block, plus 70000, which is more than the 65536
    // bytes ReadToEnd takes in one read.
    for (auto e : {Form::String, Form::Stream, Form::StringToStream, Form::Vector})
        for (auto d : {Form::String, Form::Stream, Form::StringToStream, Form::Vector})
            for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 70000u})
                rows.push_back({e, d, size});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(AllOverloads, AesGcmRoundTrip, testing::ValuesIn(AllPairs()));

TEST(AesGcm, EmptyPlaintextGivesIVAndTagOnly)
{
    auto const parameters = MakeParameters(1);
    // The six characters show that the message is appended; the expected size is 6 + 32 = 38.
    std::string out = "prefix";
    Encryption::AES_256_GCM(out, std::string(), parameters);
    ASSERT_EQ(out.size(), 6 + AES_256_GCM_Overhead);
    std::string plain;
    EXPECT_TRUE(Decryption::AES_256_GCM(plain, out.substr(6), parameters));
    EXPECT_TRUE(plain.empty());
}

// A repeated IV under one key would break GCM, so equal texts under equal keys must differ in
// their first 16 bytes as well as in whole.
TEST(AesGcm, EveryEncryptionDrawsAFreshIV)
{
    auto const parameters = MakeParameters(2);
    std::string first, second;
    Encryption::AES_256_GCM(first, "same text", parameters);
    Encryption::AES_256_GCM(second, "same text", parameters);
    EXPECT_NE(first.substr(0, AES_256_GCM_IVSize), second.substr(0, AES_256_GCM_IVSize));
    EXPECT_NE(first, second);
}

TEST(AesGcm, IVSetOnParametersIsNotUsed)
{
    auto parameters = MakeParameters(3);
    AESEncryptionParameters::IV iv;
    // An all-zero IV is easy to recognise: if the overload used the stored IV, the message would
    // begin with 16 zero bytes.
    iv.fill(0);
    parameters.SetIV(iv);
    std::string sealed;
    Encryption::AES_256_GCM(sealed, "text", parameters);
    EXPECT_NE(sealed.substr(0, AES_256_GCM_IVSize), std::string(AES_256_GCM_IVSize, '\0'));
}

// Changing any byte of the stored form makes decryption fail.
class AesGcmTamper : public testing::TestWithParam<std::size_t>
{
};

// The message is 16 + 40 + 16 = 72 bytes long, so the tampered positions run from 0 to 71.
TEST_P(AesGcmTamper, FlippedByteFailsTag)
{
    auto const parameters = MakeParameters(4);
    std::string sealed;
    Encryption::AES_256_GCM(sealed, MakeBytes(40, 5), parameters);
    sealed[GetParam()] ^= 0x01;
    // Non-empty at the start, so that both a leaked plaintext and a wrongly cleared string would
    // show.
    std::string plain = "kept";
    EXPECT_FALSE(Decryption::AES_256_GCM(plain, sealed, parameters));
    EXPECT_EQ(plain, "kept");

    // The stream and byte forms refuse it too, writing nothing and keeping what the vector held.
    std::istringstream fromStream(sealed);
    std::ostringstream toStream;
    EXPECT_FALSE(Decryption::AES_256_GCM(toStream, fromStream, parameters));
    EXPECT_TRUE(toStream.str().empty());
    // The first stream has been read to its end, so this call needs its own.
    std::istringstream again(sealed);
    std::string text = "kept";
    EXPECT_FALSE(Decryption::AES_256_GCM(text, again, parameters));
    std::vector<unsigned char> bytes = {7, 8};
    EXPECT_FALSE(Decryption::AES_256_GCM(bytes, reinterpret_cast<unsigned char const*>(sealed.data()),
                                         sealed.size(), parameters));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{7, 8}));
}

// IV start and end, ciphertext start and end, tag start and end.
INSTANTIATE_TEST_SUITE_P(Positions, AesGcmTamper, testing::Values(0u, 15u, 16u, 55u, 56u, 71u));

// An input stream whose reading fails gives false, not a decrypted text.
TEST(AesGcm, FailingInputStreamFailsDecryption)
{
    // istream::read catches the exception from underflow and sets badbit; ReadToEnd turns that
    // into std::runtime_error, and the decrypting overload turns that into false.
    struct FailingBuffer : std::streambuf
    {
        int_type underflow() override { throw std::runtime_error("device lost"); }
    };
    auto const parameters = MakeParameters(6);
    {
        FailingBuffer buffer;
        std::istream in(&buffer);
        std::string out;
        EXPECT_FALSE(Decryption::AES_256_GCM(out, in, parameters));
    }
    {
        FailingBuffer buffer;
        std::istream in(&buffer);
        std::ostringstream out;
        EXPECT_FALSE(Decryption::AES_256_GCM(out, in, parameters));
        EXPECT_EQ(out.str(), "");
    }
}

TEST(AesGcm, WrongKeyFails)
{
    std::string sealed;
    Encryption::AES_256_GCM(sealed, "secret", MakeParameters(5));
    std::string plain;
    // The message is undamaged and only the number given to MakeParameters differs, so the failure
    // must come from the key.
    EXPECT_FALSE(Decryption::AES_256_GCM(plain, sealed, MakeParameters(6)));
}

TEST(AesGcm, ShortInputFailsWithoutTouchingOutput)
{
    auto const parameters = MakeParameters(7);
    // Covers lengths 0 to 31; a 32-byte input is the shortest that can hold an IV and a tag.
    for (std::size_t size = 0; size < AES_256_GCM_Overhead; ++size)
    {
        std::string const input(size, 'x');
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_FALSE(Decryption::AES_256_GCM(out, reinterpret_cast<unsigned char const*>(input.data()), size,
                                             parameters))
            << size;
        EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3}));
        std::string text = "abc";
        EXPECT_FALSE(Decryption::AES_256_GCM(text, input, parameters)) << size;
        EXPECT_EQ(text, "abc");
    }
}

TEST(AesGcm, VectorEncryptionAppendsToExistingContent)
{
    auto const parameters = MakeParameters(8);
    std::vector<unsigned char> out = {9, 9};
    unsigned char const data[] = {1, 2, 3, 4};
    Encryption::AES_256_GCM(out, data, sizeof(data), parameters);
    ASSERT_EQ(out.size(), 2 + sizeof(data) + AES_256_GCM_Overhead);
    EXPECT_EQ(out[0], 9);
    std::vector<unsigned char> plain;
    // Skips the two old bytes, since the message starts behind them.
    ASSERT_TRUE(Decryption::AES_256_GCM(plain, out.data() + 2, out.size() - 2, parameters));
    EXPECT_EQ(plain, (std::vector<unsigned char>{1, 2, 3, 4}));
}

} // namespace
