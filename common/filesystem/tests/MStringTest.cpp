#include "common/filesystem/MString.h"
#include "common/filesystem/MFile.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>

using namespace FileTestSupport;

namespace
{

std::string Text(MString const& s)
{
    return s.GET_DATA() != nullptr ? s.GET_DATA() : "<null>";
}

TEST(MStringTest, ConstructionAndAssignment)
{
    MString empty;
    ASSERT_NE(empty.GET_DATA(), nullptr);
    EXPECT_EQ(empty.GET_LENGTH(), 0u);
    MString fromNull(static_cast<char const*>(nullptr));
    EXPECT_EQ(Text(fromNull), "");
    MString abc("abc");
    MString copy(abc);
    EXPECT_EQ(Text(copy), "abc");
    EXPECT_NE(copy.GET_DATA(), abc.GET_DATA());
    copy = "longer text";
    EXPECT_EQ(copy.GET_LENGTH(), 11u);
    copy = copy; // own array: nothing happens
    EXPECT_EQ(Text(copy), "longer text");
    copy = copy.GET_DATA() + 7; // a tail of the own array
    EXPECT_EQ(Text(copy), "text");
    abc = copy;
    EXPECT_EQ(Text(abc), "text");

    // A null source in mode 1 leaves null data, which still equals the empty text.
    MString fresh;
    fresh = static_cast<char const*>(nullptr);
    EXPECT_EQ(fresh.GET_DATA(), nullptr);
    EXPECT_EQ(fresh.GET_LENGTH(), 0u);
    EXPECT_TRUE(fresh == "");
    EXPECT_TRUE(fresh == MString());
    // Outside mode 1 the array is kept and emptied.
    MString kept("xyz");
    kept.RESERVE(3, false, 2);
    kept = static_cast<char const*>(nullptr);
    ASSERT_NE(kept.GET_DATA(), nullptr);
    EXPECT_EQ(Text(kept), "");
}

TEST(MStringTest, Concatenation)
{
    MString s("ab");
    s += MString("cd");
    s += "ef";
    s += 'g';
    s += static_cast<char const*>(nullptr);
    s += '\0';
    EXPECT_EQ(Text(s), "abcdefg");
    EXPECT_EQ(s.GET_LENGTH(), 7u);
    s += s;
    EXPECT_EQ(Text(s), "abcdefgabcdefg");

    MString const x("x");
    EXPECT_EQ(Text(x + MString("y")), "xy");
    EXPECT_EQ(Text(x + "yz"), "xyz");
    EXPECT_EQ(Text("w" + x), "wx");
    EXPECT_EQ(Text(x + '!'), "x!");
    EXPECT_EQ(Text('<' + x), "<x");
    EXPECT_EQ(Text('\0' + x), "x");
    EXPECT_EQ(Text(x + static_cast<char const*>(nullptr)), "x");
    MString null;
    null = static_cast<char const*>(nullptr);
    EXPECT_EQ(Text(null + x), "x");
    null += "after";
    EXPECT_EQ(Text(null), "after");
}

TEST(MStringTest, CaseTruncateCropSubstring)
{
    MString s("abcdef");
    EXPECT_EQ(Text(s.SUBSTRING(0, 2)), "abc");
    EXPECT_EQ(s.SUBSTRING(3, 1).GET_DATA(), nullptr);
    EXPECT_EQ(Text(s), "abcdef");
    s.CROP(1, 100);
    EXPECT_EQ(Text(s), "bcdef");
    EXPECT_EQ(s.GET_LENGTH(), 5u); // the end is clamped to the last character, not past it
    s.TOUPPER();
    EXPECT_EQ(Text(s), "BCDEF");
    s.TOLOWER();
    EXPECT_EQ(std::string(s.TRUNCATE(3)), "bcd");
    EXPECT_EQ(s.GET_LENGTH(), 3u);
    EXPECT_EQ(std::string(s.TRUNCATE(10)), "bcd");
    s.CROP(3, 1);
    EXPECT_EQ(s.GET_DATA(), nullptr);
    EXPECT_EQ(s.GET_LENGTH(), 0u);
    // Cropping outside the text keeps nothing instead of reading past it.
    MString t("abc");
    t.CROP(5, 9);
    EXPECT_EQ(t.GET_DATA(), nullptr);
    // Outside mode 1 the array is reused.
    MString u("abcdef");
    char const* array = u.RESERVE(6, false, 2);
    u.RELEASE(0);
    u.CROP(2, 3);
    EXPECT_EQ(u.GET_DATA(), array);
    EXPECT_EQ(Text(u), "cd");
}

TEST(MStringTest, TrimNoise)
{
    MString s("  \t value \n ");
    s.TRIM_NOISE(true, false, isspace);
    EXPECT_EQ(Text(s), "value \n ");
    s.TRIM_NOISE(false, true, isspace);
    EXPECT_EQ(Text(s), "value");
    EXPECT_EQ(s.GET_LENGTH(), 5u);
    MString all("   ");
    all.TRIM_NOISE(true, true, isspace);
    EXPECT_EQ(Text(all), "");
    EXPECT_EQ(all.GET_LENGTH(), 0u);
    MString backOnly(" \t ");
    backOnly.TRIM_NOISE(false, true, isspace);
    EXPECT_EQ(Text(backOnly), "");
    EXPECT_EQ(backOnly.GET_LENGTH(), 0u);
}

struct ReplaceCase
{
    char const* name;
    char const* text;
    char const* find;
    char const* replacement;
    bool exactCase;
    bool replaced;
    char const* result;
};

void PrintTo(ReplaceCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

class MStringReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(MStringReplaceTest, FirstOccurrenceOnly)
{
    ReplaceCase const& tc = GetParam();
    for (unsigned long mode : {1ul, 2ul})
    {
        // In mode 2 the text sits in a roomy array that the replacement reuses.
        MString s;
        char const* roomy = s.RESERVE(std::strlen(tc.text) + 10, false, mode);
        s = tc.text;
        EXPECT_EQ(s.REPLACE(tc.find, tc.replacement, tc.exactCase), tc.replaced);
        EXPECT_EQ(Text(s), tc.result);
        if (mode == 2)
        {
            EXPECT_EQ(s.GET_DATA(), roomy);
        }
        EXPECT_EQ(s.GET_LENGTH(), std::strlen(tc.result));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MStringReplaceTest,
                         ::testing::Values(ReplaceCase{"Grows", "abcb", "b", "xyz", true, true, "axyzcb"},
                                           ReplaceCase{"Shrinks", "abcb", "bc", "", true, true, "ab"},
                                           ReplaceCase{"CaseFolded", "ABCB", "bc", "-", false, true, "A-B"},
                                           ReplaceCase{"ExactCaseMisses", "ABCB", "bc", "-", true, false,
                                                       "ABCB"},
                                           ReplaceCase{"NotFound", "abc", "zz", "-", true, false, "abc"},
                                           ReplaceCase{"EmptyFind", "abc", "", "-", true, false, "abc"},
                                           ReplaceCase{"AtTheEnd", "abc", "c", "CC", true, true, "abCC"},
                                           ReplaceCase{"WholeText", "abc", "abc", "x", true, true, "x"}),
                         [](auto const& info) { return std::string(info.param.name); });

// A result that fills the kept array to its last byte leaves no room for the terminator: a new array.
TEST(MStringTest, ReplaceNeedsRoomForTheTerminator)
{
    MString s;
    char const* array = s.RESERVE(4, false, 2); // five bytes
    s = "abc";
    ASSERT_EQ(s.GET_DATA(), array);
    EXPECT_TRUE(s.REPLACE("c", "CCC", true));
    EXPECT_EQ(Text(s), "abCCC");
    EXPECT_NE(s.GET_DATA(), array);
}

TEST(MStringTest, ReplaceOnNullData)
{
    MString s;
    s = static_cast<char const*>(nullptr);
    EXPECT_FALSE(s.REPLACE("a", "b", true));
}

TEST(MStringTest, Searching)
{
    MString s("aaab");
    EXPECT_EQ(s.FIND("aab", MString::NotFound, true), 1u);
    EXPECT_EQ(s.FIND("AAB", MString::NotFound, false), 1u);
    EXPECT_EQ(s.FIND("AAB", MString::NotFound, true), MString::NotFound);
    EXPECT_EQ(s.FIND("abzz", 2, true), 2u); // only the first two characters
    EXPECT_EQ(s.FIND("", MString::NotFound, true), MString::NotFound);
    EXPECT_EQ(s.FIND("aaabb", MString::NotFound, true), MString::NotFound);
    EXPECT_EQ(s.FIND("b", 40, true), 3u); // a length beyond the pattern stops at its end
    EXPECT_EQ(s.FIND('a'), 0u);
    EXPECT_EQ(s.RFIND('a'), 2u);
    EXPECT_EQ(s.RFIND('b'), 3u); // the last character
    EXPECT_EQ(s.FIND("aaab", MString::NotFound, true), 0u); // the whole text
    EXPECT_EQ(s.FIND('z'), MString::NotFound);
    EXPECT_EQ(s.RFIND('z'), MString::NotFound);
    MString longer("abababc");
    EXPECT_EQ(longer.FIND("ababc", MString::NotFound, true), 2u);
}

TEST(MStringTest, NumberConversions)
{
    EXPECT_EQ(MString("99999999999").INT(), 2147483647);
    EXPECT_EQ(MString("-99999999999").INT(), -2147483647 - 1);
    EXPECT_EQ(MString("").INT(), 0);
    EXPECT_EQ(MString("42xyz").INT(), 42);
    EXPECT_EQ(MString("99999999999").LONG(), 99999999999L);
    EXPECT_EQ(MString("-123").SHORT(), -123);
    EXPECT_EQ(MString("65535").USHORT(), 65535);
    EXPECT_EQ(MString("123456789012").ULONG(), 123456789012ul);
    EXPECT_EQ(MString("abc").ULONG(), 0ul);
    EXPECT_DOUBLE_EQ(MString("2.5e3").DOUBLE(), 2500.0);
    EXPECT_FLOAT_EQ(MString("0.125").FLOAT(), 0.125f);
    MString null;
    null = static_cast<char const*>(nullptr);
    EXPECT_EQ(null.INT(), 0);
    EXPECT_EQ(null.SHORT(), 0);
    EXPECT_EQ(null.DOUBLE(), 0.0);
}

TEST(MStringTest, Comparisons)
{
    MString a("abc");
    MString b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= "abc");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a < "b");
    EXPECT_FALSE(a > "b");
    // Equal texts are neither less nor greater.
    EXPECT_FALSE(a < MString("abc"));
    EXPECT_FALSE(a < "abc");
    EXPECT_FALSE(a > "abc");
    EXPECT_FALSE(a > MString("abc"));
    EXPECT_TRUE(MString() == static_cast<char const*>(nullptr));
}

TEST(MStringTest, ReserveAndRelease)
{
    MString s("old");
    char* array = s.RESERVE(10, true, 0);
    std::strcpy(array, "written");
    s.RELEASE(0);
    EXPECT_EQ(Text(s), "written");
    EXPECT_EQ(s.GET_LENGTH(), 7u);

    // Outside mode 1 an array that is large enough stays.
    char* roomy = s.RESERVE(20, false, 3);
    s.RELEASE(0);
    EXPECT_EQ(s.RESERVE(5, false, 0), roomy);
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(s.RESERVE(5, false, 0), roomy);
    std::strcpy(roomy, "abc");
    s.RELEASE(0);
    EXPECT_EQ(Text(s), "abc");
    EXPECT_EQ(s.RESERVE(5, false, 0), roomy);
    EXPECT_EQ(Text(s), "abc"); // not cleared
    s.RESERVE(5, true, 0);
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(s.GET_LENGTH(), 0u);

    // RELEASE terminates the array's last byte even when the caller did not.
    MString t;
    char* raw = t.RESERVE(4, false, 1);
    std::memset(raw, 'x', 5);
    t.RELEASE(0);
    EXPECT_EQ(Text(t), "xxxx");
}

// Outside mode 1 a large enough array is reused by appending and by assigning nothing; in mode 1 every
// change of length makes an exact array and assigning nothing frees it.
TEST(MStringTest, ArraysReusedOnlyOutsideModeOne)
{
    MString roomy;
    char* array = roomy.RESERVE(20, true, 2);
    std::strcpy(array, "ab");
    roomy.RELEASE(0);
    roomy += "cd";
    roomy += MString("ef");
    roomy += 'g';
    EXPECT_EQ(roomy.GET_DATA(), array);
    EXPECT_EQ(Text(roomy), "abcdefg");
    EXPECT_EQ(roomy.GET_LENGTH(), 7u);
    roomy = static_cast<char const*>(nullptr);
    EXPECT_EQ(roomy.GET_DATA(), array) << "an empty text in the kept array";
    EXPECT_EQ(Text(roomy), "");
    roomy = "xyz";
    EXPECT_EQ(roomy.GET_DATA(), array);
    EXPECT_EQ(Text(roomy), "xyz");

    // An array of exactly the text's length plus the terminator is large enough.
    MString tight;
    char const* tightArray = tight.RESERVE(3, true, 2);
    tight = "abc";
    EXPECT_EQ(tight.GET_DATA(), tightArray);
    tight = "a";
    tight += "bc";
    EXPECT_EQ(tight.GET_DATA(), tightArray);
    EXPECT_EQ(Text(tight), "abc");

    MString exact("ab");
    char const* before = exact.GET_DATA();
    exact += "cd";
    EXPECT_NE(exact.GET_DATA(), before);
    EXPECT_EQ(Text(exact), "abcd");
    exact = static_cast<char const*>(nullptr);
    EXPECT_EQ(exact.GET_DATA(), nullptr);
    EXPECT_EQ(exact.GET_LENGTH(), 0u);

    MString nullText;
    nullText = static_cast<char const*>(nullptr);
    MString copy("text");
    copy = nullText;
    EXPECT_EQ(copy.GET_DATA(), nullptr) << "a null source in mode 1 leaves null data";
}

TEST(MStringTest, RemainingComparisons)
{
    MString const a("abc"), b("abd");
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(a >= MString("abc"));
    EXPECT_FALSE(a >= b);
    EXPECT_TRUE(a != "abd");
    EXPECT_FALSE(a != "abc");
    EXPECT_TRUE(a <= "abc");
    EXPECT_TRUE(a <= "b");
    EXPECT_FALSE(b <= "abc");
    EXPECT_FALSE(b <= a);
}

class MStringFileTest : public ::testing::Test
{
protected:
    ScratchFolder folder;
    std::string const path = folder.File("strings.bin");
};

TEST_F(MStringFileTest, ReadsTheSixteenBitForm)
{
    WriteAll(path, Bytes{3, 0, 'a', 'b', 'c'});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MString s;
    ASSERT_TRUE(s.READ(file));
    EXPECT_EQ(s.GET_LENGTH(), 3u);
    EXPECT_EQ(Text(s), "abc");
    s.TOUPPER();
    EXPECT_EQ(Text(s), "ABC");
    // At the end a read fails and keeps the text.
    EXPECT_FALSE(s.READ(file));
    EXPECT_EQ(Text(s), "ABC");
}

TEST_F(MStringFileTest, TruncatedRecordsLeaveTheStringUnchanged)
{
    for (Bytes const& content : {Bytes{5, 0, 'a', 'b'}, Bytes{7}})
    {
        WriteAll(path, content);
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        MString s("kept");
        EXPECT_FALSE(s.READ(file));
        EXPECT_EQ(Text(s), "kept");
    }
}

TEST_F(MStringFileTest, ZeroByteInsideTheRecordEndsTheText)
{
    WriteAll(path, Bytes{4, 0, 'a', 0, 'c', 'd', 1, 0, 'z'});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MString s;
    ASSERT_TRUE(s.READ(file));
    EXPECT_EQ(Text(s), "a");
    EXPECT_EQ(s.GET_LENGTH(), 1u);
    ASSERT_TRUE(s.READ(file)); // the whole record was consumed
    EXPECT_EQ(Text(s), "z");
}

TEST_F(MStringFileTest, RoundTripIncludingEmptyText)
{
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        EXPECT_TRUE(MString().WRITE(file));
        EXPECT_TRUE(MString("hello").WRITE(file));
        MString null;
        null = static_cast<char const*>(nullptr);
        EXPECT_TRUE(null.WRITE(file));
        _WriteStringToMFile("std", &file);
        EXPECT_TRUE(file.CLOSE());
    }
    EXPECT_EQ(ReadAll(path), (Bytes{0, 0, 5, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 3, 0, 's', 't', 'd'}));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MString s("x");
    ASSERT_TRUE(s.READ(file));
    EXPECT_EQ(Text(s), "");
    ASSERT_TRUE(s.READ(file));
    EXPECT_EQ(Text(s), "hello");
    std::string text = "before";
    _ReadStringFromMFile(text, &file);
    EXPECT_EQ(text, "");
    _ReadStringFromMFile(text, &file);
    EXPECT_EQ(text, "std");
    text = "before";
    _ReadStringFromMFile(text, &file); // nothing left: the empty text
    EXPECT_EQ(text, "");
}

TEST_F(MStringFileTest, TextTooLongForItsLengthIsRefused)
{
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    std::string const longText(65536, 'q');
    EXPECT_FALSE(MString(longText.c_str()).WRITE(file));
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_INVALID_PARAMETER);
    file.RESET_RESULT();
    _WriteStringToMFile(longText, &file);
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_INVALID_PARAMETER);
    file.CLOSE();
    EXPECT_TRUE(ReadAll(path).empty());
}

TEST_F(MStringFileTest, LongestTextRoundTrips)
{
    std::string const longest(65535, 'q');
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        EXPECT_TRUE(MString(longest.c_str()).WRITE(file));
        EXPECT_TRUE(file.CLOSE());
    }
    Bytes const bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 65537u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MString s;
    ASSERT_TRUE(s.READ(file));
    EXPECT_EQ(s.GET_LENGTH(), 65535u);
}

} // namespace
