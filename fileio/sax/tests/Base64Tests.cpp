/*
 * Checks the Base64 encoder and decoder against fixed vectors, against input cut into single bytes
 * and against the base64 command-line tool. Two local helpers wrap the one-call forms so that the
 * tests can compare plain strings. The incremental encoder is checked by comparing its text with
 * that of the one-call form.
 */
#include "fileio/sax/Base64.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using TrevSAX::Base64Decoder;
using TrevSAX::Base64Encoder;

namespace
{

std::string Encode(std::string const& bytes)
{
    // The length goes along with the pointer, so zero bytes inside the string are encoded too
    // instead of ending it.
    return Base64Encoder::Encode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

std::string Decode(std::string const& text)
{
    auto const bytes = Base64Decoder::Decode(text);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(Base64, Rfc4648Vectors)
{
    struct
    {
        char const* plain;
        char const* encoded;
    } const vectors[] = {{"", ""},
                         {"f", "Zg=="},
                         {"fo", "Zm8="},
                         {"foo", "Zm9v"},
                         {"foob", "Zm9vYg=="},
                         {"fooba", "Zm9vYmE="},
                         {"foobar", "Zm9vYmFy"}};
    for (auto const& v : vectors)
    {
        EXPECT_EQ(Encode(v.plain), v.encoded);
        EXPECT_EQ(Decode(v.encoded), v.plain);
    }
}

TEST(Base64, PiecesBlanksAndPadding)
{
    std::string const bytes = "any carnal pleasure.";
    Base64Encoder encoder;
    std::string text;
    for (char c : bytes)
    {
        auto const byte = static_cast<unsigned char>(c);
        encoder.Add(&byte, 1, text);
    }
    // The 20 bytes make six groups of three with two left over, and those two reach the text only
    // here, as "ZS4=".
    encoder.Finish(text);
    EXPECT_EQ(text, Encode(bytes));
    EXPECT_EQ(Decode("YW55\n IGNh\tcm5h\r\nbCBw bGVhc3VyZS4="), bytes);
    EXPECT_EQ(Decode("Zm8=ignored"), "fo");
    EXPECT_EQ(Decode("Zm9vY"), "foo"); // an unfinished group is dropped
}

TEST(Base64, AgreesWithCoreutils)
{
    if (!SAXTest::HaveTool("base64"))
        GTEST_SKIP() << "base64 is not installed";
    std::mt19937 random(12345);
    std::string bytes(10001, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    std::string const path = SAXTest::TempPath("base64.bin");
    SAXTest::WriteFile(path, bytes);
    std::string reference;
    // Without "-w 0" the tool would break its output into lines, which the encoder does not do.
    ASSERT_EQ(SAXTest::Run("base64 -w 0 " + path, &reference), 0);
    EXPECT_EQ(Encode(bytes), reference);

    std::string wrapped;
    ASSERT_EQ(SAXTest::Run("base64 " + path, &wrapped), 0); // 76-column lines
    EXPECT_EQ(Decode(wrapped), bytes);
    std::remove(path.c_str());
}
