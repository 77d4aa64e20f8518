/*
 * Drives the minizip file callbacks against real files in a temp folder, and the zlib count
 * helpers with plain numbers. The seek test is one running sequence on a single stream, so each
 * expected position builds on the one before it.
 */
#include "common/zip/MinizipHelpers.h"
#include "ZipTestSupport.h"

#include "CompressionTools.h"

namespace
{

using namespace ZipTestSupport;

class MinizipHelpersTest : public TempFolderTest
{
};

TEST_F(MinizipHelpersTest, SeekAndTellFollowTheCStream)
{
    std::string const path = Path("f.bin");
    WriteFile(path, "0123456789");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    using namespace MinizipHelpers;
    EXPECT_EQ(trev_fseek64_file_func(nullptr, file, 4, 0), 0);
    EXPECT_EQ(trev_ftell64_file_func(nullptr, file), 4u);
    EXPECT_EQ(trev_fseek64_file_func(nullptr, file, 2, 1), 0);
    EXPECT_EQ(trev_ftell_file_func(nullptr, file), 6);
    // The offset is unsigned, so a step back is passed as 2^64 - 3 and has to act as -3: from
    // position 6 it leads to 3, where the digit '3' stands.
    EXPECT_EQ(trev_fseek64_file_func(nullptr, file, static_cast<std::uint64_t>(-3), 1), 0) << "backward step";
    EXPECT_EQ(std::fgetc(file), '3');
    EXPECT_EQ(trev_fseek_file_func(nullptr, file, 0, 2), 0);
    EXPECT_EQ(trev_ftell64_file_func(nullptr, file), 10u);
    // Only 0, 1 and 2 are valid origins (start, current position, end).
    for (int origin : {-1, 3, 42})
        EXPECT_EQ(trev_fseek64_file_func(nullptr, file, 0, origin), -1) << origin;
    EXPECT_EQ(trev_fseek_file_func(nullptr, file, 0, 3), -1);
    EXPECT_EQ(trev_ftell64_file_func(nullptr, file), 10u) << "a refused seek does not move";
    std::fclose(file);
}

TEST_F(MinizipHelpersTest, PositionsBeyond4GiBInASparseFile)
{
    std::string const path = Path("sparse.bin");
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    // 5 GiB + 7 is 5368709127; cut to 32 bits it would come back as 1073741831. Nothing is written
    // after the seek, so the file takes up no such space.
    std::uint64_t const far = (5ull << 30) + 7;
    ASSERT_EQ(MinizipHelpers::trev_fseek64_file_func(nullptr, file, far, 0), 0);
    EXPECT_EQ(MinizipHelpers::trev_ftell64_file_func(nullptr, file), far);
    std::fclose(file);
}

TEST_F(MinizipHelpersTest, WideOpenConvertsPathAndMode)
{
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "de" would become part of \xA9.
    std::string const narrow = Path("w\xC3\xA9"
                                    "de-\xF0\x9F\x98\x80.txt");
    std::wstring const wide = std::filesystem::path(Path("")).wstring() + L"w\u00e9de-\U0001F600.txt";
    std::FILE* file = MinizipHelpers::_wfopen(wide.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fputs("wide", file);
    std::fclose(file);
    EXPECT_EQ(ReadFile(narrow), "wide");
    // 0xD800 is half of a surrogate pair and has no UTF-8 form, so this name cannot be converted.
    std::wstring const invalid = std::wstring(L"bad") + static_cast<wchar_t>(0xD800);
    EXPECT_EQ(MinizipHelpers::_wfopen(invalid.c_str(), L"rb"), nullptr);
    // The file exists by now, so the null comes from the mode and not from a missing path.
    EXPECT_EQ(MinizipHelpers::_wfopen(wide.c_str(), L"r\u00e9"), nullptr);
}

TEST(CompressionTools, CountsFitZlib)
{
    EXPECT_TRUE(TrevZip::Tools::FitsInUInt(0xFFFFFFFFul));
    EXPECT_FALSE(TrevZip::Tools::FitsInUInt(1ul << 32));
    // ToUInt does not check the range: 2^32 + 5 keeps its low 32 bits, which is 5. Callers have to
    // ask FitsInUInt first where the count may be larger.
    EXPECT_EQ(TrevZip::Tools::ToUInt((1ul << 32) + 5), 5u);
    z_stream const stream = TrevZip::Tools::InitialBinaryStream();
    EXPECT_EQ(stream.avail_in, 0u);
    EXPECT_EQ(stream.next_out, nullptr);
}

} // namespace
