/*
 * Checks VerifyDSASignature against a key pair and a SHA-256 signature that the openssl tool makes
 * at run time. The untouched set must verify; then each table row spoils the data, the signature
 * or the key and must be refused. Everything openssl reads or writes lies in a scratch folder, and
 * the test is skipped where the tool is not installed.
 */
#include "CryptoTestHelpers.h"

#include "fileio/crypto/DSASignature.h"

#include "testsupport/Command.h"

#include <gtest/gtest.h>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::ReadFile;
using CryptoTest::ScratchFolder;
using CryptoTest::WriteFile;

namespace
{

// Key and signature come from openssl, which shares no code with Crypto++.
TEST(DSASignatureTest, ChecksWhatOpensslSigned)
{
    if (!TrevTest::HaveTool("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    ScratchFolder folder;
    auto const path = [&](char const* name) { return (folder.Path() / name).string(); };
    std::string const data = CryptoTest::MakeBytes(20000, 51);
    WriteFile(path("data.bin"), data);
    // DSA keys are made from domain parameters, so params.pem comes first, then the private key,
    // its public half and the signature. The && chain stops at the first step that fails.
    ASSERT_EQ(TrevTest::RunCommand("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:2048 -out " +
                                   path("params.pem") + " 2>/dev/null && openssl genpkey -paramfile " +
                                   path("params.pem") + " -out " + path("key.pem") + " && openssl pkey -in " +
                                   path("key.pem") + " -pubout -out " + path("public.pem") +
                                   " && openssl dgst -sha256 -sign " + path("key.pem") + " -out " + path("sig.der") +
                                   " " + path("data.bin")),
              0);
    std::string const key = ReadFile(path("public.pem"));
    std::string const signature = ReadFile(path("sig.der"));
    auto const bytes = [](std::string const& text) { return reinterpret_cast<unsigned char const*>(text.data()); };

    // This must hold first, since a verifier that refuses everything would pass all the cases
    // below.
    EXPECT_TRUE(VerifyDSASignature(bytes(data), data.size(), signature, key));

    std::string changed = data;
    changed[12345] ^= 1;
    std::string bad_signature = signature;
    // The signature is DER, and its last byte is the low end of the second integer, so the flip
    // changes a number and leaves the encoding well formed.
    bad_signature[bad_signature.size() - 1] ^= 1;
    struct Case
    {
        char const* what;
        std::string data, signature, key;
    } const cases[] = {
        {"one changed byte", changed, signature, key},
        {"a changed signature", data, bad_signature, key},
        {"no signature", data, "", key},
        {"no key", data, signature, ""},
        {"a key that is not one", data, signature, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"},
    };
    for (auto const& c : cases)
        EXPECT_FALSE(VerifyDSASignature(bytes(c.data), c.data.size(), c.signature, c.key)) << c.what;
}

} // namespace
