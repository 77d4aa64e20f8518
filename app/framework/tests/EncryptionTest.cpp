/*
 * Checks that Encryption turns text into Base64 with a new IV for each value, reads it back and
 * refuses altered input, and that Base64 follows its own decoding rules. Configure changes
 * settings that later calls share, so the fixture resets them after each of its tests. The last
 * test exchanges values with python3 in both directions, using the key and IV from GetSettings,
 * and skips itself where the module is not available.
 */
#include "app/framework/Encryption.h"

#include "Base64.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

namespace
{

class EncryptionTest : public testing::Test
{
protected:
    // TearDown also runs after a failed ASSERT, so a test that ends early cannot leave its own key
    // to the next one.
    void TearDown() override { Encryption::ResetSettings(); }
};

// ASSERT macros need a function returning void, so a failure here is recorded with EXPECT and the
// caller carries on with whatever out holds.
std::string Encrypted(std::string const& text)
{
    std::string out;
    EXPECT_TRUE(Encryption::EncryptToBase64(out, text));
    return out;
}

TEST_F(EncryptionTest, RoundTripsWithAFreshIVEachTime)
{
    for (std::string const& text :
         std::initializer_list<std::string>{"", "p", "proxy password", "Grüße \xe2\x82\xac", std::string(5000, 'x')})
    {
        auto const stored = Encrypted(text);
        // A 16-byte IV and a 16-byte tag add 32 bytes, and Base64 writes four characters per
        // started group of three. Empty text gives (0 + 32 + 2) / 3 = 11 groups, or 44 characters.
        EXPECT_EQ(stored.size(), (text.size() + 32 + 2) / 3 * 4) << text;
        EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_NE(Encrypted(text), stored) << "the IV must differ between encryptions";
        // The old content shows that decryption replaces the output, even when the text is empty.
        std::string back = "old";
        ASSERT_TRUE(Encryption::DecryptFromBase64(back, stored)) << text;
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(Encrypted("").size(), 44u);
}

TEST_F(EncryptionTest, SkipsLineBreaksAndSpaces)
{
    auto stored = Encrypted("secret");
    // Inserting from the back keeps the smaller positions valid. Even positions get a space and
    // odd ones a line break.
    for (std::size_t at : {40u, 20u, 5u, 1u})
        stored.insert(at, at % 2 ? "\r\n" : " ");
    std::string back;
    ASSERT_TRUE(Encryption::DecryptFromBase64(back, stored));
    EXPECT_EQ(back, "secret");
}

TEST_F(EncryptionTest, RefusesWhatItCannotAuthenticate)
{
    auto const stored = Encrypted("secret");
    auto changed = stored;
    // The swap always gives a different character that is still in the Base64 alphabet, so
    // decoding works and the authentication has to notice the change.
    changed[10] = changed[10] == 'A' ? 'B' : 'A';

    std::string other_key_value;
    // The value must be encrypted before the reset below, so that decryption later runs with a
    // different key.
    ASSERT_TRUE(Encryption::Configure({std::string(32, 'k'), std::string(16, 'i')}));
    other_key_value = Encrypted("secret");
    Encryption::ResetSettings();

    // The cut value has 20 characters, which decode to 15 bytes, less than the IV alone. Each of
    // these rows must fail and leave the output empty.
    struct Case
    {
        char const* what;
        std::string in;
    } const cases[] = {
        {"written with another key", other_key_value},
        {"one character changed", changed},
        {"cut short", stored.substr(0, 20)},
        {"not Base64 at all", "%%%%"},
    };
    for (auto const& c : cases)
    {
        std::string out = "old";
        EXPECT_FALSE(Encryption::DecryptFromBase64(out, c.in)) << c.what;
        EXPECT_EQ(out, "") << c.what;
    }
    // Empty input also returns false but leaves the output as it was, unlike the rows above.
    std::string untouched = "old";
    EXPECT_FALSE(Encryption::DecryptFromBase64(untouched, ""));
    EXPECT_EQ(untouched, "old");
}

TEST_F(EncryptionTest, ConfigureChecksSizes)
{
    auto const before = Encryption::GetSettings();
    // Each of the two calls has one wrong size and one right one, so the key check and the IV
    // check are tested separately. A refused call leaves the earlier key in force.
    EXPECT_FALSE(Encryption::Configure({std::string(31, 'k'), std::string(16, 'i')}));
    EXPECT_FALSE(Encryption::Configure({std::string(32, 'k'), std::string(12, 'i')}));
    EXPECT_EQ(Encryption::GetSettings().key, before.key);
    EXPECT_EQ(before.key.size(), 32u);
    EXPECT_EQ(before.legacyIV.size(), 16u);
}

TEST(Base64Test, EncodesAndDecodesByTheRules)
{
    // In "+/+/" the values 62, 63, 62, 63 join to the bits 11111011 11111111 10111111, which are
    // the three bytes expected. One character before the padding holds just 6 bits, too few for a
    // byte. A last group without its padding is dropped whole, so "Ym" adds nothing.
    struct Case
    {
        char const* what;
        std::string text;
        std::string bytes;
    } const cases[] = {
        {"empty", "", ""},
        {"one byte", "Zg==", "f"},
        {"two bytes", "Zm8=", "fo"},
        {"three bytes", "Zm9v", "foo"},
        {"all 6-bit values", "+/+/", "\xfb\xff\xbf"},
        {"skipped characters", " Zm\n9v\tYg= =", "foob"},
        {"first = ends decoding", "Zg==Zm9v", "f"},
        {"= in the second place gives nothing", "Zm9vZ===", "foo"},
        {"last short group dropped", "Zm9vYm", "foo"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.what;
    // Lengths 0 to 6 cover each remainder modulo three, and so each form of padding.
    for (std::string const bytes : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
        EXPECT_EQ(Base64::Decode(Base64::Encode(bytes)), bytes);
    EXPECT_EQ(Base64::Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64::Encode("fooba"), "Zm9vYmE=");
}

// python3's cryptography module, which shares no code with ours, reads our stored
// value (IV in front) and writes one in the older form under the configured IV.
constexpr char kScript[] = R"(import sys, base64
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
mode, key, iv = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
data = sys.stdin.read()
if mode == 'open':
    raw = base64.b64decode(data)
    sys.stdout.write(AESGCM(key).decrypt(raw[:16], raw[16:], None).decode())
else:
    sys.stdout.write(base64.b64encode(AESGCM(key).encrypt(iv, data.encode(), None)).decode())
)";

TEST_F(EncryptionTest, AgreesWithPythonCryptography)
{
    if (TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import cryptography' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with the cryptography module is not available";
    auto const script = TrevTest::ScratchPath("aesgcm.py");
    auto const input = TrevTest::ScratchPath("in.txt");
    TrevTest::WriteBytes(script, kScript);
    auto const settings = Encryption::GetSettings();
    // The data travels through a file on standard input, so it needs no shell quoting. The
    // settings are placed in single quotes on the command line.
    auto const run = [&](char const* mode, std::string const& data) {
        TrevTest::WriteBytes(input, data);
        return TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " " + script + " " + mode + " '" +
                                       settings.key + "' '" + settings.legacyIV + "' < " + input);
    };
    // A single quote in either setting would end its shell argument early, so this is checked
    // before the first run.
    ASSERT_EQ(settings.key.find('\''), std::string::npos);
    ASSERT_EQ(settings.legacyIV.find('\''), std::string::npos);

    EXPECT_EQ(run("open", Encrypted("proxy-Pässword")), "proxy-Pässword");

    auto const old_form = run("seal-old-form", "kept from before");
    // The older form has no IV in front: 16 bytes of text and a 16-byte tag make 32 bytes, hence
    // 44 characters.
    EXPECT_EQ(old_form.size(), (16u + 16u + 2u) / 3 * 4);
    std::string back;
    // The same call reads both forms; for this one the IV has to come from the settings.
    ASSERT_TRUE(Encryption::DecryptFromBase64(back, old_form));
    EXPECT_EQ(back, "kept from before");
    // The next save writes the current form, which carries its own IV.
    EXPECT_EQ(run("open", Encrypted(back)), "kept from before");
}

} // namespace
