/*
 * Pins down the defaults, the setters and the plain constructor of the encryption parameter
 * classes. AES parameters carry two compression levels, a generic one and a zlib one, and the
 * tests check that they are separate values.
 */
#include "fileio/crypto/EncryptionParameters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TrevSDK::FileIO::Crypto;
namespace Encryption = TrevSDK::FileIO::Encryption;

namespace
{

TEST(EncryptionParameters, AESDefaults)
{
    // Held through the base type, so the first getters are checked the way a caller sees them who
    // knows nothing of AES.
    std::shared_ptr<EncryptionParameters> const parameters = std::make_shared<AESEncryptionParameters>();
    EXPECT_TRUE(parameters->DoesCompressBuffer());
    EXPECT_TRUE(parameters->DoesNeedFullBuffer());
    EXPECT_EQ(parameters->GetCompressionLevel(), BestSpeed);
    EXPECT_EQ(parameters->GetEncryptionLevel(), Encryption::eEncryptionAES256GCM);
    // The cast is valid because the object was created as AESEncryptionParameters above.
    auto const& aes = static_cast<AESEncryptionParameters const&>(*parameters);
    EXPECT_EQ(aes.GetKeyType(), UserKey);
    EXPECT_EQ(aes.GetZlibCompressionLevel(), NoCompression);
    EXPECT_EQ(aes.GetKey(), AESEncryptionParameters::Key{});
    EXPECT_EQ(aes.GetIV(), AESEncryptionParameters::IV{});
}

TEST(EncryptionParameters, SettersCopyValuesAndLeaveGenericLevel)
{
    AESEncryptionParameters parameters;
    AESEncryptionParameters::Key key;
    key.fill(7);
    parameters.SetKey(key);
    parameters.SetKeyType(LibraryKey2);
    parameters.SetCompressionLevel(BestCompression);
    EXPECT_EQ(parameters.GetKey(), key);
    EXPECT_EQ(parameters.GetKeyType(), LibraryKey2);
    EXPECT_EQ(parameters.GetZlibCompressionLevel(), BestCompression);
    // SetCompressionLevel on AES parameters changed the zlib level only; the generic level still
    // has its default.
    EXPECT_EQ(parameters.GetCompressionLevel(), BestSpeed);
}

TEST(EncryptionParameters, PlainParametersKeepWhatTheyWereGiven)
{
    // Casts from bare numbers let the getters be compared with exactly the values passed in.
    EncryptionParameters const parameters(false, false, ECompressionLevel(1),
                                          Encryption::EEncryptionLevel(2));
    EXPECT_FALSE(parameters.DoesCompressBuffer());
    EXPECT_FALSE(parameters.DoesNeedFullBuffer());
    EXPECT_EQ(parameters.GetCompressionLevel(), 1);
    EXPECT_EQ(parameters.GetEncryptionLevel(), 2);
}

} // namespace
