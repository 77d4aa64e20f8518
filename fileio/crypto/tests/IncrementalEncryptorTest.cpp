/*
 * Tests IncrementalEncryptor, which seals a message handed over in pieces and writes the result to
 * a stream. The one-shot decryption must open that result, so both have to agree on the stored
 * form. A message ends either with Finish or when the encryptor goes out of scope.
 */
#include "CryptoTestHelpers.h"

#include "fileio/crypto/AES256GCM.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::MakeBytes;
using CryptoTest::MakeParameters;

namespace
{

TEST(IncrementalEncryptor, PiecesDecryptAsOneMessage)
{
    auto const parameters = MakeParameters(51);
    auto const plain = MakeBytes(100003, 52);
    std::ostringstream out;
    {
        // No Finish is called here: the end of this scope completes the message, so `out` may be
        // read only after it.
        IncrementalEncryptor encryptor(out, parameters);
        std::size_t offset = 0;
        // An empty piece, pieces below the 16-byte cipher block and large uneven ones add up to
        // 37445 bytes, which leaves 62558 for the last Put.
        for (std::size_t piece : {0u, 1u, 15u, 4096u, 33333u})
        {
            encryptor.Put(reinterpret_cast<unsigned char const*>(plain.data() + offset), piece);
            offset += piece;
        }
        encryptor.Put(plain.substr(offset));
    }
    auto const sealed = out.str();
    ASSERT_EQ(sealed.size(), plain.size() + AES_256_GCM_Overhead);
    std::string opened;
    ASSERT_TRUE(Decryption::AES_256_GCM(opened, sealed, parameters));
    EXPECT_EQ(opened, plain);
}

TEST(IncrementalEncryptor, EveryMessageDrawsAFreshIV)
{
    auto const parameters = MakeParameters(54);
    std::ostringstream first, second;
    {
        IncrementalEncryptor encryptor(first, parameters);
        encryptor.Put("same text");
    }
    {
        IncrementalEncryptor encryptor(second, parameters);
        encryptor.Put("same text");
    }
    // Key and text are equal in both messages, so the difference has to come from the IV, which is
    // stored in front.
    EXPECT_NE(first.str().substr(0, AES_256_GCM_IVSize), second.str().substr(0, AES_256_GCM_IVSize));
    EXPECT_NE(first.str(), second.str());
}

TEST(IncrementalEncryptor, FinishWritesTagOnceAndRefusesMore)
{
    auto const parameters = MakeParameters(53);
    std::ostringstream out;
    IncrementalEncryptor encryptor(out, parameters);
    encryptor.Put("abc");
    encryptor.Finish();
    encryptor.Finish();
    EXPECT_THROW(encryptor.Put("more"), std::logic_error);
    std::string opened;
    // A second tag, or bytes of the refused piece, would lie behind the first tag and make this
    // decryption fail.
    ASSERT_TRUE(Decryption::AES_256_GCM(opened, out.str(), parameters));
    EXPECT_EQ(opened, "abc");
}

} // namespace
