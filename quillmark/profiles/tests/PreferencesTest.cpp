/*
 * Checks how proxy settings come out of an XML preferences file, including a password stored
 * encrypted. A Python script writes the input and encrypts with another AES-GCM implementation, so
 * the C++ decryption is not merely tested against itself. The fixture configures the key before
 * each of its tests and resets it afterwards, and the script gets the same key in hex. The last
 * test needs no key and covers the byte reader for resources and plain files.
 */
#include "ProfileTestSupport.h"

#include "app/framework/Encryption.h"
#include "quillmark/profiles/Preferences.h"

namespace
{

// The bytes run 1, 8, 15 up to 31 * 7 + 1 = 218, so they all differ and none is zero. A length of
// 32 makes the script's AESGCM use AES-256.
std::string const kKey = [] {
    std::string key(32, '\0');
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>(i * 7 + 1);
    return key;
}();

// The key the main program stores passwords under, configured for each test.
class KeyedPreferences : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // key.
    void SetUp() override { ASSERT_TRUE(Encryption::Configure({kKey, std::string(16, 'i')})); }
    // Runs after a failed assertion too, so a different key configured by a test body does not
    // reach the next test.
    void TearDown() override { Encryption::ResetSettings(); }
};

// Writes a preferences file with python3, the password encrypted by
// python3-cryptography's AES-GCM (16-byte IV in front, tag after).
std::string WritePreferences(std::string const& network, std::string const& encoding = "utf-8",
                             std::string const& password = "")
{
    std::string const path = TrevTest::ScratchPath("preferences.xml");
    std::string keyHex;
    char buffer[3];
    for (char c : kKey)
    {
        // Without the cast, a byte such as 134 could be sign-extended to ffffff86 and cut to "ff"
        // by the small buffer.
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
        keyHex += buffer;
    }
    // PASSWORD inside the network text is replaced by the base64 form, or by nothing when the
    // password is empty. The arguments stand in single quotes, so neither the XML nor the password
    // may contain one.
    auto const result = ProfileTest::Python(R"(
import sys, os, base64
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
path, enc, key, password, network = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3]), sys.argv[4], sys.argv[5]
stored = ''
if password:
    iv = os.urandom(16)
    stored = base64.b64encode(iv + AESGCM(key).encrypt(iv, password.encode(), None)).decode()
text = '<?xml version="1.0" encoding="%s"?><preferences><general><network>%s</network></general></preferences>' % (
    enc.upper(), network.replace('PASSWORD', stored))
open(path, 'wb').write(text.encode(enc) if enc == 'utf-8' else b'\xff\xfe' + text.encode('utf-16-le'))
)",
                                            "'" + path + "' " + encoding + " " + keyHex + " '" + password +
                                                "' '" + network + "'");
    // ASSERT_EQ cannot be used here, because it needs a function that returns void.
    EXPECT_EQ(result.status, 0) << result.output;
    return path;
}

TEST_F(KeyedPreferences, ProxySettingsInBothEncodings)
{
    for (std::string encoding : {"utf-8", "utf-16"})
    {
        // The password literal is split after \xA9 because the following c is a hex digit and
        // would be read as part of the escape.
        std::string const path = WritePreferences(
            "<proxy_enabled>True "
            "</proxy_enabled><proxy_host>proxy.example</proxy_host><proxy_port>3128</proxy_port>"
            "<proxy_username>me</proxy_username><proxy_password>PASSWORD</proxy_password>"
            "<proxy_host>later.example</proxy_host><other>x</other>",
            encoding,
            "s\xC3\xA9"
            "cret");
        ProxySetting const proxy = ParseProxySettingsFromPreferences(path);
        EXPECT_TRUE(proxy.enabled) << encoding;
        EXPECT_EQ(proxy.host, "later.example"); // a repeated key takes its last value
        EXPECT_EQ(proxy.port, 3128);
        EXPECT_EQ(proxy.username, "me");
        EXPECT_EQ(proxy.password, "s\xC3\xA9"
                                  "cret");
    }
}

TEST_F(KeyedPreferences, EdgeCases)
{
    struct Row
    {
        char const* network;
        bool enabled;
        int port;
    };
    // TRUE does not switch the proxy on, yet its port 80 is still read. Leading digits are enough
    // for a port, so 8080x gives 8080, while 70000 lies above 65535 and gives 0.
    for (Row row : {Row{"<proxy_enabled>TRUE</proxy_enabled><proxy_port>80</proxy_port>", false, 80},
                    // A port that is no port keeps the proxy chosen: requests fail, none goes around it.
                    Row{"<proxy_enabled>true</proxy_enabled><proxy_port>http</proxy_port>", true, 0},
                    Row{"<proxy_enabled>true</proxy_enabled><proxy_port>70000</proxy_port>", true, 0},
                    Row{"<proxy_enabled>true</proxy_enabled><proxy_port>0</proxy_port>", true, 0},
                    Row{"<proxy_enabled>True </proxy_enabled><proxy_port>3128</proxy_port>", true, 3128},
                    Row{"<proxy_enabled>true</proxy_enabled><proxy_port>8080x</proxy_port>", true, 8080}})
    {
        ProxySetting const proxy = ParseProxySettingsFromPreferences(WritePreferences(row.network));
        EXPECT_EQ(proxy.enabled, row.enabled) << row.network;
        EXPECT_EQ(proxy.port, row.port) << row.network;
    }
}

TEST_F(KeyedPreferences, PasswordThatDoesNotDecryptIsEmpty)
{
    std::string const path = WritePreferences("<proxy_password>PASSWORD</proxy_password>", "utf-8", "secret");
    std::string other = kKey;
    // One changed key bit is enough: the GCM tag no longer matches, and the password comes back
    // empty.
    other[0] ^= 1;
    ASSERT_TRUE(Encryption::Configure({other, std::string(16, 'i')}));
    EXPECT_EQ(ParseProxySettingsFromPreferences(path).password, "");
    std::string const garbage = WritePreferences("<proxy_password>not base64!</proxy_password>");
    EXPECT_EQ(ParseProxySettingsFromPreferences(garbage).password, "");
}

TEST_F(KeyedPreferences, MissingSectionsOrDamagedFilesGiveNoProxy)
{
    std::string const path = TrevTest::ScratchPath("broken.xml");
    // In turn: no network section, a network section outside general, a file cut off inside a
    // closing tag, and an empty file. The third has already delivered the text True before it
    // breaks, and that must not leak into the result.
    for (std::string text :
         {std::string("<preferences><general><other/></general></preferences>"),
          std::string("<preferences><network><proxy_enabled>True</proxy_enabled></network>"
                      "</preferences>"),
          std::string("<preferences><general><network><proxy_enabled>True</proxy_en"), std::string("")})
    {
        TrevTest::WriteBytes(path, text);
        ProxySetting const proxy = ParseProxySettingsFromPreferences(path);
        EXPECT_FALSE(proxy.enabled) << text;
        EXPECT_EQ(proxy.host, "");
    }
    EXPECT_FALSE(ParseProxySettingsFromPreferences(path + ".missing").enabled);
}

TEST(PreferencesTest, ResourcesAndFilesReadWhole)
{
    EXPECT_FALSE(ReadXmlFromResource(":/resources/xml/profiles_meta.xml").empty());
    EXPECT_TRUE(ReadXmlFromResource(":/no/such/resource").empty());
    std::string const path = TrevTest::ScratchPath("plain.txt");
    // The explicit length keeps the zero byte; without it the string would end after "a".
    TrevTest::WriteBytes(path, std::string("a\0b", 3));
    EXPECT_EQ(ReadXmlFromResource(path), (std::vector<unsigned char>{'a', 0, 'b'}));
}

} // namespace
