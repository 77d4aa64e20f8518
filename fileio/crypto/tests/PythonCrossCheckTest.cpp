/*
 * Exchanges messages with python3's `cryptography` module in both directions, to show that the
 * stored form is not just something our own two halves agree on. The fixture writes the script
 * into a scratch folder, and Run hands it a mode, a key and an input file and returns the output
 * file. Messages are the 16-byte IV, the ciphertext and the tag; under an agreed IV the first part
 * is left out. Without the module the tests are skipped.
 */
#include "CryptoTestHelpers.h"

#include "fileio/crypto/AES256GCM.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TrevSDK::FileIO::Crypto;
using CryptoTest::Hex;
using CryptoTest::MakeBytes;
using CryptoTest::MakeParameters;
using CryptoTest::ReadFile;
using CryptoTest::ScratchFolder;
using CryptoTest::WriteFile;

namespace
{

// Opens our messages and seals its own with python3's `cryptography`, which
// shares no code with Crypto++. Arguments: mode, key hex, input, output.
constexpr char kScript[] = R"(import sys, os, zlib, struct
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
mode, key, src, dst = sys.argv[1], bytes.fromhex(sys.argv[2]), sys.argv[3], sys.argv[4]
data = open(src, 'rb').read()
aes = AESGCM(key)
if mode == 'open':
    out = aes.decrypt(data[:16], data[16:], None)
elif mode == 'open-frame':
    frame = aes.decrypt(data[:16], data[16:], None)
    (length,) = struct.unpack('<Q', frame[:8])
    out = zlib.decompress(frame[8:])
    assert len(out) == length, 'frame length mismatch'
elif mode == 'seal-fixed-iv':
    out = aes.encrypt(bytes(range(16)), data, None)
else:
    iv = os.urandom(16)
    out = iv + aes.encrypt(iv, data, None)
open(dst, 'wb').write(out)
)";

// The IV that the script's seal-fixed-iv mode seals under: the bytes 0 to 15.
AESEncryptionParameters::IV ScriptIV()
{
    // Has to stay equal to bytes(range(16)) in the script; if only one of them changes, the tests
    // under a fixed IV fail.
    AESEncryptionParameters::IV iv;
    for (std::size_t i = 0; i < iv.size(); ++i)
        iv[i] = static_cast<unsigned char>(i);
    return iv;
}

// GoogleTest creates a new fixture object for each test, so each one has its own folder and its
// own copy of the script.
class PythonCrossCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the bodies need no check of
        // their own.
        if (std::system((std::string(TREV_PYTHON3) + " -c 'import cryptography' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "python3 with the cryptography module is not available";
        WriteFile(_folder.Path() / "aesgcm.py", kScript);
    }

    // Runs the script and returns its output file; fails the test on a non-zero exit.
    std::string Run(char const* mode, AESEncryptionParameters const& parameters, std::string const& input)
    {
        // The script gets the key stored in the parameters whatever their key type is, so callers
        // must pass parameters with a user key, as MakeParameters returns them.
        auto const key = parameters.GetKey();
        WriteFile(_folder.Path() / "in.bin", input);
        std::string const command =
            std::string(TREV_PYTHON3) + " " + (_folder.Path() / "aesgcm.py").string() + " " + mode + " " +
            Hex(std::string(key.begin(), key.end())) + " " + (_folder.Path() / "in.bin").string() + " " +
            (_folder.Path() / "out.bin").string();
        // ASSERT_EQ cannot be used in a function that returns a value. After a failed run the
        // caller compares whatever out.bin holds, so read this failure before the one that
        // follows.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(_folder.Path() / "out.bin");
    }

    ScratchFolder _folder;
};

TEST_F(PythonCrossCheck, PythonOpensOurMessages)
{
    auto const parameters = MakeParameters(41);
    for (std::size_t size : {0u, 1u, 31u, 100000u})
    {
        auto const plain = MakeBytes(size, 42);
        std::string sealed;
        Encryption::AES_256_GCM(sealed, plain, parameters);
        EXPECT_EQ(Run("open", parameters, sealed), plain) << size;
    }
}

TEST_F(PythonCrossCheck, PythonOpensOurCompressedFrames)
{
    auto parameters = MakeParameters(43);
    // For zlib these are no compression, its default level and its strongest. In each case the
    // script also checks the length in the frame's first 8 bytes, little-endian, here 200000.
    for (int level : {0, -1, 9})
    {
        parameters.SetCompressionLevel(ECompressionLevel(level));
        auto const plain = MakeBytes(200000, 44, true);
        std::string sealed;
        CompressAndEncrypt::AES_256_GCM(sealed, plain, parameters);
        EXPECT_EQ(Run("open-frame", parameters, sealed), plain) << level;
    }
}

TEST_F(PythonCrossCheck, WeOpenPythonMessages)
{
    auto const parameters = MakeParameters(45);
    auto const plain = MakeBytes(5000, 46);
    // "seal" matches none of the modes the script names and so takes its last branch, which draws
    // a random IV and puts it in front.
    auto const sealed = Run("seal", parameters, plain);
    std::string opened;
    ASSERT_TRUE(Decryption::AES_256_GCM(opened, sealed, parameters));
    EXPECT_EQ(opened, plain);
}

// The older stored form: python3 seals under a known IV and stores no IV.
TEST_F(PythonCrossCheck, WeOpenPythonMessagesWithoutIVInFront)
{
    auto const parameters = MakeParameters(47);
    auto const iv = ScriptIV();
    for (std::size_t size : {0u, 1u, 300u})
    {
        auto const plain = MakeBytes(size, 48);
        auto const sealed = Run("seal-fixed-iv", parameters, plain);
        // Only the tag is added: 300 bytes of text give 316, with no IV in front.
        ASSERT_EQ(sealed.size(), size + AES_256_GCM_TagSize);
        // The text already present shows that decryption appends to its output and does not
        // replace it.
        std::string opened = "kept:";
        ASSERT_TRUE(Decryption::AES_256_GCM(opened, sealed, iv, parameters)) << size;
        EXPECT_EQ(opened, "kept:" + plain);

        auto wrong_iv = iv;
        // The tag depends on the IV, so a single changed bit in it must be enough for a refusal.
        wrong_iv[15] ^= 1;
        std::string refused = "kept";
        EXPECT_FALSE(Decryption::AES_256_GCM(refused, sealed, wrong_iv, parameters));
        // Without its first byte the message no longer matches its tag; for the empty text just 15
        // bytes remain, less than a tag. The next check passes such a short input for each size.
        EXPECT_FALSE(Decryption::AES_256_GCM(refused, sealed.substr(1), iv, parameters));
        EXPECT_FALSE(Decryption::AES_256_GCM(refused, sealed.substr(0, AES_256_GCM_TagSize - 1), iv, parameters));
        // The same string went through all three refusals, so none of them may have appended
        // anything, not even text decrypted before the tag was checked.
        EXPECT_EQ(refused, "kept");
    }
}

// A peer exchange whose IV is agreed: our message is python3's under the same key and IV, byte for byte.
TEST_F(PythonCrossCheck, UnderAnAgreedIVOurMessagesArePythonsWithoutIVInFront)
{
    auto const parameters = MakeParameters(49);
    auto const iv = ScriptIV();
    for (std::size_t size : {0u, 1u, 300u})
    {
        auto const plain = MakeBytes(size, 50);
        std::string ours = "kept:";
        Encryption::AES_256_GCM(ours, plain, iv, parameters);
        // GCM gives the same output for the same key, IV and text, so the two results can be
        // compared directly. The prefix shows that encryption appends as well.
        EXPECT_EQ(ours, "kept:" + Run("seal-fixed-iv", parameters, plain)) << size;
    }
}

} // namespace
