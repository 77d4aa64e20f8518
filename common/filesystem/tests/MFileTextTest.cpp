#include "common/filesystem/MFile.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

using namespace FileTestSupport;

namespace
{

class MFileTextTest : public ::testing::Test
{
protected:
    /// Opens a file holding `content` for reading, with a small buffer so that
    /// the helpers cross buffer boundaries.
    void OpenWith(std::string const& content, unsigned long bufferSize = 3)
    {
        WriteAll(path, content);
        file = std::make_unique<MFile>(bufferSize);
        ASSERT_TRUE(file->OPEN_READ(path.c_str()));
    }

    ScratchFolder folder;
    std::string const path = folder.File("text.bin");
    std::unique_ptr<MFile> file;
};

TEST_F(MFileTextTest, ShortLengthPrefixedStrings)
{
    {
        MFile out;
        ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
        EXPECT_EQ(out.WRITE_STRING_DATA(std::string("abc")), 3u);
        EXPECT_EQ(out.WRITE_STRING_DATA(""), 0u);
        // Only the text up to the first zero byte counts.
        EXPECT_EQ(out.WRITE_STRING_DATA(std::string("de\0f", 4)), 2u);
        EXPECT_TRUE(out.CLOSE());
    }
    EXPECT_EQ(ReadAll(path), (Bytes{3, 0, 'a', 'b', 'c', 0, 0, 2, 0, 'd', 'e'}));
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    std::string text = "old";
    EXPECT_EQ(in.READ_STRING_DATA(text), 3u);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(in.READ_STRING_DATA(text), 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(in.READ_STRING_DATA(text), 2u);
    EXPECT_EQ(text, "de");
    text = "kept";
    EXPECT_EQ(in.READ_STRING_DATA(text), 0u);
    EXPECT_EQ(text, "kept");
}

TEST_F(MFileTextTest, TruncatedStringLeavesTheTargetUnchanged)
{
    OpenWith(std::string("\x05\x00"
                         "ab",
                         4));
    std::string text = "kept";
    EXPECT_EQ(file->READ_STRING_DATA(text), 2u);
    EXPECT_EQ(text, "kept");
}

TEST_F(MFileTextTest, TooLongShortStringIsRefused)
{
    MFile out;
    ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
    std::string const longText(70000, 'x');
    EXPECT_EQ(out.WRITE_STRING_DATA(longText), 0u);
    EXPECT_EQ(out.GET_RESULT(), MFile::RESULT_INVALID_PARAMETER);
    EXPECT_FALSE(out.CLOSE());
    EXPECT_TRUE(ReadAll(path).empty());
    // The longest that fits is written whole.
    ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
    EXPECT_EQ(out.WRITE_STRING_DATA(std::string(65535, 'y')), 65535u);
    EXPECT_TRUE(out.CLOSE());
    Bytes const bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 65537u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
}

TEST_F(MFileTextTest, LongLengthPrefixedStrings)
{
    {
        MFile out;
        out.SET_FILESWAP(MSwap::SWAP_BIG);
        ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
        EXPECT_EQ(out.WRITE_STRING_RAW("hello"), 5u);
        EXPECT_TRUE(out.CLOSE());
    }
    EXPECT_EQ(ReadAll(path), (Bytes{0, 0, 0, 0, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}));
    MFile in;
    in.SET_FILESWAP(MSwap::SWAP_BIG);
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    std::string text;
    EXPECT_EQ(in.READ_STRING_RAW(text), 5u);
    EXPECT_EQ(text, "hello");
}

// A damaged length announcing far more than the file holds reads what is
// there, keeps the target and allocates no more than the data.
TEST_F(MFileTextTest, DamagedLongLengthIsBounded)
{
    std::string content(8, '\xFF');
    content[7] = '\x7F';
    content += "abc";
    OpenWith(content, 64);
    std::string text = "kept";
    EXPECT_EQ(file->READ_STRING_RAW(text), 3u);
    EXPECT_EQ(text, "kept");
}

TEST_F(MFileTextTest, PlainAndCompletedStrings)
{
    {
        MFile out;
        ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
        EXPECT_EQ(out.WRITE_STRING("ab"), 2u);
        EXPECT_EQ(out.WRITE_STRING(std::string("c")), 1u);
        EXPECT_EQ(out.WRITE_STRING(static_cast<char const*>(nullptr)), 0u); // no text, no characters
        EXPECT_EQ(out.WRITE_STRING_COMPLETED("d", "\n"), 1u); // binary mode: no ending
        EXPECT_TRUE(out.CLOSE());
        ASSERT_TRUE(out.OPEN_ASCII_APPEND(path.c_str()));
        EXPECT_EQ(out.WRITE_STRING_COMPLETED("e", "\r\n"), 1u);
        EXPECT_TRUE(out.CLOSE());
    }
    Bytes const bytes = ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcde\r\n");
}

TEST_F(MFileTextTest, FgetsKeepsSevenBitBytes)
{
    OpenWith("a\xC3\xA9"
             "b\ncd");
    char buffer[16];
    char* end = file->FGETS(buffer, 6);
    // Five bytes read, two of them dropped; line ends do not stop the read.
    EXPECT_STREQ(buffer, "ab\n");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_EQ(file->FGETS(buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    file->FGETS(buffer, 16);
    EXPECT_STREQ(buffer, "cd");
}

TEST_F(MFileTextTest, FgetsDropsBytesFrom0x80Up)
{
    OpenWith("\x7f\x80z\xff");
    char buffer[8];
    EXPECT_EQ(file->FGETS(buffer, 8), buffer + 2);
    EXPECT_STREQ(buffer, "\x7fz");
}

struct LineCase
{
    char const* name;
    char const* content;
    bool stripEnd;
    std::vector<std::string> lines; // what successive calls give until the data ends
};

void PrintTo(LineCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

class FgetsStopEndlTest : public MFileTextTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(FgetsStopEndlTest, LinesAndTheirEnds)
{
    LineCase const& tc = GetParam();
    OpenWith(tc.content);
    for (std::string const& expected : tc.lines)
    {
        char buffer[8];
        int const n = 8;
        char* end = file->FGETS_STOP_ENDL(buffer, n, tc.stripEnd);
        EXPECT_EQ(std::string(buffer), expected);
        EXPECT_EQ(end, buffer + std::strlen(buffer));
    }
    EXPECT_TRUE(file->FEOF());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FgetsStopEndlTest,
    ::testing::Values(LineCase{"CrLfKept", "a\r\nb", false, {"a\n", "b"}},
                      LineCase{"CrLfStripped", "a\r\nb", true, {"a", "b"}},
                      LineCase{"LfCr", "a\n\rb", true, {"a", "b"}},
                      LineCase{"TwoLineFeedsAreOneEnd", "a\n\nb", false, {"a\n", "b"}},
                      LineCase{"ThreeLineFeedsLeaveAnEmptyLine", "a\n\n\nb", true, {"a", "", "b"}},
                      LineCase{"LongLineSplits", "abcdefghij\n", true, {"abcdefg", "hij"}},
                      LineCase{"EndAtLastLine", "x\n", false, {"x\n"}}),
    [](auto const& info) { return std::string(info.param.name); });

// Room for the terminator only: an empty text, nothing read.
TEST_F(MFileTextTest, FgetsStopEndlWithRoomForTheTerminatorOnly)
{
    OpenWith("ab\n");
    char buffer[8] = "xyz";
    EXPECT_EQ(file->FGETS_STOP_ENDL(buffer, 1, true), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(file->TELL(), 0);
    file->FGETS_STOP_ENDL(buffer, 8, true);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(MFileTextTest, ReadUntilDelimiter)
{
    OpenWith("key=value;rest");
    char buffer[16];
    EXPECT_EQ(file->READ_STRING_UNTIL(buffer, "=", 15), 3);
    EXPECT_STREQ(buffer, "key");
    EXPECT_EQ(file->TELL(), 4);
    std::string text;
    EXPECT_EQ(file->READ_STRING_UNTIL(text, ";=", 100), 5);
    EXPECT_EQ(text, "value");
    // At most max bytes; the byte after them is not consumed.
    EXPECT_EQ(file->READ_STRING_UNTIL(buffer, ";", 2), 2);
    EXPECT_STREQ(buffer, "re");
    EXPECT_EQ(file->TELL(), 12);
    // The data ends before a delimiter: empty text, position back.
    EXPECT_EQ(file->READ_STRING_UNTIL(text, ";", 100), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(file->TELL(), 12);
    EXPECT_EQ(file->READ_STRING_UNTIL(buffer, ";", 100), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(file->TELL(), 12);
}

TEST_F(MFileTextTest, ReadUntilStopsAtZeroByte)
{
    OpenWith(std::string("ab\0cd;", 6));
    std::string text;
    EXPECT_EQ(file->READ_STRING_UNTIL(text, ";", 100), 2);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(file->TELL(), 3);
}

struct SearchCase
{
    char const* name;
    char const* content;
    char const* pattern;
    long long limit;
    bool exactCase;
    bool found;
    long long position; // afterwards
};

void PrintTo(SearchCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

class SearchStringTest : public MFileTextTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(SearchStringTest, FindsTheFirstOccurrence)
{
    SearchCase const& tc = GetParam();
    OpenWith(tc.content);
    EXPECT_EQ(file->SEARCH_STRING(tc.pattern, tc.limit, tc.exactCase), tc.found);
    EXPECT_EQ(file->TELL(), tc.position);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SearchStringTest,
    ::testing::Values(SearchCase{"InsideFailedPartialMatch", "aab", "ab", -1, true, true, 3},
                      SearchCase{"Overlapping", "abababc", "ababc", -1, true, true, 7},
                      SearchCase{"NotFoundReadsAll", "xyz", "ab", -1, true, false, 3},
                      SearchCase{"CaseFolded", "xxHeLLo", "hello", -1, false, true, 7},
                      SearchCase{"ExactCaseMisses", "xxHeLLo", "hello", -1, true, false, 7},
                      SearchCase{"LimitBoundsTheRead", "aaaab", "ab", 4, true, false, 2},
                      SearchCase{"LimitTooSmall", "ab", "ab", 2, true, false, 0},
                      SearchCase{"EmptyPatternWithoutRoom", "ab", "", 0, true, false, 0}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MFileTextTest, FormattedPrintAtTheLogicalPosition)
{
    {
        MFile out(4);
        ASSERT_TRUE(out.OPEN_WRITE(path.c_str()));
        ASSERT_EQ(out.WRITE_STRING("<<"), 2u);
        EXPECT_TRUE(out.FPRINTF("%d-%s", 42, "x"));
        EXPECT_EQ(out.TELL(), 6);
        ASSERT_EQ(out.WRITE_STRING(">>"), 2u);
        // Printing over earlier bytes.
        ASSERT_TRUE(out.SEEK(0, 0));
        EXPECT_TRUE(out.FPRINTF("[["));
        // An empty print is no failure of the file.
        EXPECT_FALSE(out.FPRINTF("%s", ""));
        EXPECT_EQ(out.GET_RESULT(), 0);
        EXPECT_TRUE(out.CLOSE());
    }
    Bytes const bytes = ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[[42-x>>");

    MFile in;
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    EXPECT_FALSE(in.FPRINTF("no"));
}

TEST_F(MFileTextTest, FormattedPrintInUpdateModeKeepsReading)
{
    WriteAll(path, std::string("0123456789"));
    MFile file(4);
    ASSERT_TRUE(file.OPEN_UPDATE(path.c_str()));
    ASSERT_TRUE(file.SEEK(2, 0));
    EXPECT_TRUE(file.FPRINTF("ab"));
    char rest[8] = {};
    EXPECT_EQ(file.READ(rest, 7), 6u);
    EXPECT_STREQ(rest, "456789");
    EXPECT_TRUE(file.CLOSE());
    Bytes const bytes = ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "01ab456789");
}

} // namespace
