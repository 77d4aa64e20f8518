/*
 * Checks the string conversions with tables of byte sequences and a few direct calls. The strict
 * UTF-16 conversion is compared twice per row, with hand-written units and with the output of the
 * iconv program, so an error in the table and one in the code are unlikely to hide each other. The
 * dropping conversions have a table of their own, whose surviving bytes are fed back through the
 * strict conversion to tie the two together. The copying conversions are only checked to leave
 * bytes alone, even invalid ones.
 */
#include "common/string/StringConversion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{

using namespace StringConversion;

// One row of the strict conversion's table. Empty `utf16` stands both for empty input and for
// refused input, since the conversion gives the same result for the two.
struct Utf16Case
{
    char const* what;     // what the row probes
    std::string utf8;     // input bytes
    std::u16string utf16; // expected units; empty for invalid input
};

// Test names and failure messages show the row's purpose, not its bytes.
inline void PrintTo(Utf16Case const& row, std::ostream* os)
{
    *os << row.what;
}

// Every row is also checked against iconv, which nobody here wrote.
std::vector<Utf16Case> const kUtf16Cases = {
    {"empty", "", u""},
    {"ascii", "abc", u"abc"},
    {"two-byte e acute", "\xC3\xA9", {char16_t(0x00E9)}},
    {"three-byte euro", "\xE2\x82\xAC", {char16_t(0x20AC)}},
    {"last BMP code point", "\xEF\xBF\xBF", {char16_t(0xFFFF)}},
    {"first code point past the BMP", "\xF0\x90\x80\x80", {char16_t(0xD800), char16_t(0xDC00)}},
    {"emoji as surrogate pair", "\xF0\x9F\x98\x80", {char16_t(0xD83D), char16_t(0xDE00)}},
    {"highest code point", "\xF4\x8F\xBF\xBF", {char16_t(0xDBFF), char16_t(0xDFFF)}},
    {"mixed text",
     "a\xC3\xA9\xF0\x9F\x98\x80z",
     {u'a', char16_t(0xE9), char16_t(0xD83D), char16_t(0xDE00), u'z'}},
    {"invalid lead byte", "\xFF", u""},
    {"truncated sequence", "\xC3", u""},
    {"truncated after valid text", "ab\xE2\x82", u""},
    {"encoded surrogate", "\xED\xA0\x80", u""},
    {"overlong two-byte zero", "\xC0\x80", u""},
    {"overlong three-byte", "\xE0\x80\x8F", u""},
    {"overlong four-byte", "\xF0\x80\x80\x80", u""},
    {"above 0x10FFFF", "\xF4\x90\x80\x80", u""},
    {"lone continuation byte", "a\x80", u""},
};

// Holds no state; it only gives the two parameterized tests below a common suite, so that each row
// runs through both.
class Utf16Conversion : public testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf16Conversion, GivesExpectedUnits)
{
    Utf16Case const& c = GetParam();
    EXPECT_EQ(ConvertNativeToUTF16(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(ConvertNativeToUTF16(c.utf8.data(), c.utf8.size()), c.utf16) << c.what;
}

// Runs iconv on the bytes; returns false when iconv refuses them.
bool _IconvToUtf16(std::string const& bytes, std::u16string& units)
{
    // The bytes travel through files, so that zeros, quotes and invalid sequences never have to
    // pass through the shell command.
    std::filesystem::path const dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run at the same time apart. Rows within one process
    // run one after another and can reuse the names.
    std::string const stem = "trev-strconv-" + std::to_string(::getpid());
    std::filesystem::path const in = dir / (stem + ".in");
    std::filesystem::path const out = dir / (stem + ".out");
    {
        // The inner scope closes the stream, which flushes it, before iconv opens the file.
        std::ofstream f(in, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Naming UTF-16LE rather than UTF-16 fixes the byte order and keeps iconv from writing a
    // byte-order mark, which would show up as an extra unit.
    std::string const cmd =
        "iconv -f UTF-8 -t UTF-16LE < '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
    int const rc = std::system(cmd.c_str());
    std::ifstream f(out, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    // Units that iconv wrote before it met the bad byte are ignored, and `units` is left as it
    // was.
    if (rc != 0)
        return false;
    units.clear();
    // The low byte comes first whatever the machine's own order: AC 20 becomes 0x20AC. Writing the
    // bound as i + 1 < size also copes with empty output, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                              (static_cast<unsigned char>(raw[i + 1]) << 8)));
    return true;
}

TEST_P(Utf16Conversion, AgreesWithIconv)
{
    // Without this check a missing iconv would look like a refusal of every row, and the valid
    // non-empty rows would fail.
    if (std::system("command -v iconv > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "iconv is not installed";
    Utf16Case const& c = GetParam();
    std::u16string expected;
    // A refusal by iconv is turned into the empty result that the conversion gives for invalid
    // input.
    if (!_IconvToUtf16(c.utf8, expected))
        expected.clear();
    EXPECT_EQ(ConvertNativeToUTF16(c.utf8), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, Utf16Conversion, testing::ValuesIn(kUtf16Cases),
                         [](testing::TestParamInfo<Utf16Case> const& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "two-byte e acute" becomes "two_byte_e_acute". They must also be
                             // unique: two rows may not differ in punctuation alone.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(StringConversionCString, LengthSelectsBytes)
{
    char const text[] = "hello";
    EXPECT_EQ(ConvertNativeToUTF8(text, NullTerminated), "hello");
    EXPECT_EQ(ConvertNativeToUTF8(text, 3), "hel");
    EXPECT_EQ(ConvertUTF8ToNativeString(text, NullTerminated), "hello");
    EXPECT_EQ(ConvertUTF8ToNativeString(text, 3), "hel");
    // Spells out the value of NullTerminated, so a change of that constant would be noticed here.
    EXPECT_EQ(ConvertUTF8ToTrevString(text, static_cast<unsigned long>(-1)), "hello");
    EXPECT_EQ(ConvertUTF8ToTrevString(text, 3), "hel");
    EXPECT_EQ(ConvertNativeToUTF16(text, NullTerminated), u"hello");
    EXPECT_EQ(ConvertNativeToUTF16(text, 3), u"hel");
}

TEST(StringConversionCString, EmbeddedZeroKeptWithExplicitLength)
{
    // NullTerminated would stop at the middle zero and give just "a". The expected strings are
    // built with a length for the same reason.
    char const text[] = {'a', '\0', 'b'};
    EXPECT_EQ(ConvertNativeToUTF8(text, 3), std::string(text, 3));
    EXPECT_EQ(ConvertNativeToUTF16(text, 3), std::u16string(u"a\0b", 3));
}

TEST(StringConversionCString, NullPointerGivesEmpty)
{
    EXPECT_EQ(ConvertNativeToUTF8(nullptr, NullTerminated), "");
    // A null pointer with a length other than zero shows that the null check wins over the length.
    EXPECT_EQ(ConvertUTF8ToTrevString(nullptr, 4), "");
    EXPECT_EQ(ConvertNativeToUTF16(nullptr, NullTerminated), u"");
}

TEST(StringConversionCopies, EveryDirectionKeepsBytes)
{
    // The last string is not valid UTF-8; it would come back changed or empty if one of these
    // conversions began to validate.
    for (std::string const& s : {std::string(), std::string("plain"), std::string("\xC3\xA9t\xC3\xA9"),
                                 std::string("\xFF not checked")})
    {
        EXPECT_EQ(ConvertNativeToUTF8(s), s);
        EXPECT_EQ(ConvertUTF8ToNativeString(s), s);
        EXPECT_EQ(ConvertUTF8ToTrevString(s), s);
        EXPECT_EQ(ConvertMultiByteStringToTrevString(s), s);
        EXPECT_EQ(ConvertTrevStringToMultiByteString(s), s);
    }
}

} // namespace

namespace
{

// One row for both dropping conversions: `kept` is what DropInvalidUTF8 returns, and `utf16` is
// the same text as units.
struct DropCase
{
    char const* what;
    std::string utf8;     // input bytes
    std::string kept;     // the well-formed bytes that remain
    std::u16string utf16; // their UTF-16 units
};

// googletest finds this through the namespace of DropCase, so the two have to stay in the same
// one.
inline void PrintTo(DropCase const& row, std::ostream* os)
{
    *os << row.what;
}

// Some literals are split, as in "\xFF" "b", because a hex escape takes in every hex digit that
// follows: joined up, the b would become part of the escape.
std::vector<DropCase> const kDropCases = {
    {"empty", "", "", u""},
    {"well-formed text kept whole", "a\xC3\xA9\xF0\x9F\x98\x80z", "a\xC3\xA9\xF0\x9F\x98\x80z",
     {u'a', char16_t(0xE9), char16_t(0xD83D), char16_t(0xDE00), u'z'}},
    {"invalid lead byte between letters", "a\xFF" "b", "ab", u"ab"},
    {"truncated sequence at the end", "ab\xE2\x82", "ab", u"ab"},
    {"truncated sequence before a letter", "\xE2\x82" "A", "A", u"A"},
    {"truncated sequence before a whole one", "\xE2\x82\xE2\x82\xAC", "\xE2\x82\xAC", {char16_t(0x20AC)}},
    {"lone continuation bytes", "\x80\x81x", "x", u"x"},
    {"overlong form", "<\xC0\xAF>", "<>", u"<>"},
    {"encoded surrogate", "\xED\xA0\x80q", "q", u"q"},
    {"above 0x10FFFF", "\xF4\x90\x80\x80!", "!", u"!"},
    {"four-byte sequence cut short", "\xF0\x9F\x98", "", u""},
};

class DropInvalid : public testing::TestWithParam<DropCase>
{
};

} // namespace

TEST_P(DropInvalid, KeepsOnlyWellFormedSequences)
{
    DropCase const& row = GetParam();
    EXPECT_EQ(ConvertUTF8ToUTF16DroppingInvalid(row.utf8), row.utf16);
    EXPECT_EQ(DropInvalidUTF8(row.utf8), row.kept);
    // What remains converts exactly as with the strict form.
    EXPECT_EQ(ConvertNativeToUTF16(row.kept), row.utf16);
}

INSTANTIATE_TEST_SUITE_P(Table, DropInvalid, testing::ValuesIn(kDropCases),
                         [](testing::TestParamInfo<DropCase> const& info) {
                             // The index alone is unique and needs no cleaning. It counts from 0,
                             // so Row2 is the invalid lead byte between letters.
                             return "Row" + std::to_string(info.index);
                         });
