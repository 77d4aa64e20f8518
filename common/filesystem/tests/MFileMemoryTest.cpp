/*
 * Exercises MFileMemory, which offers the MFile calls over a block of memory, and the MFilePart
 * interface for fixed-size records. The block is either owned by the file, and then grows with the
 * writes, or lent by the caller, and then ends where the caller's array ends. Opening with a null
 * pointer selects the owned block, which survives a later open or mode change, so that written
 * data can be read back without copying it. The record tests run the same SWAP_OUT and SWAP_IN
 * path over memory and over a disk file.
 */
#include "common/filesystem/MFileMemory.h"
#include "common/filesystem/MFilePart.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

using namespace FileTestSupport;

namespace
{

TEST(MFileMemoryTest, OwnedBufferGrows)
{
    MFileMemory file;
    EXPECT_FALSE(file.IS_OPEN());
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    EXPECT_TRUE(file.IS_OPEN());
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    Bytes const data = Pattern(11);
    EXPECT_EQ(file.WRITE(data.data(), 10), 10u);
    // The capacities expected in this test fit one rule: a write that reaches or passes the
    // capacity raises it to the larger of the size needed and one and a half times the old
    // capacity. From 0 ten bytes give 10, from 10 the eleventh byte gives 15, and from 8 eight
    // bytes give 12.
    EXPECT_EQ(file.GET_CAPACITY(), 10u);
    EXPECT_EQ(file.SIZE(), 10);
    EXPECT_EQ(file.WRITE(data.data() + 10, 1), 1u);
    EXPECT_EQ(file.GET_CAPACITY(), 15u);
    EXPECT_EQ(file.SIZE(), 11);
    EXPECT_EQ(file.TELL(), 11);
    EXPECT_EQ(Bytes(file.GET_BUFFER(), file.GET_BUFFER() + 11), data);

    // Reaching the capacity exactly grows it too, by half.
    MFileMemory exact;
    ASSERT_TRUE(exact.OPEN_WRITE(8, nullptr));
    EXPECT_EQ(exact.WRITE(data.data(), 8), 8u);
    EXPECT_EQ(exact.GET_CAPACITY(), 12u);
    EXPECT_EQ(exact.SIZE(), 8);
}

TEST(MFileMemoryTest, LentBufferIsCutAtItsEnd)
{
    unsigned char lent[8] = {};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(8, lent));
    EXPECT_EQ(file.SIZE(), 8); // the lent bytes count as present
    Bytes const data = Pattern(12, 1);
    // The size is 8 from the start, but the position is 0, so the first 8 of the 12 bytes fit and
    // the count tells the caller about the cut.
    EXPECT_EQ(file.WRITE(data.data(), 12), 8u);
    EXPECT_EQ(Bytes(lent, lent + 8), Bytes(data.begin(), data.begin() + 8));
    EXPECT_EQ(file.WRITE(data.data(), 1), 0u);
    // A lent buffer cannot be grown.
    EXPECT_FALSE(file.SET_BUFFER_SIZE(100));
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_INVALID_FUNCTION);
    // Nor asked for room it has exactly: only a capacity above the size asked is enough.
    file.RESET_RESULT();
    // The result was cleared just above, so the code checked next comes from this call and not
    // from the refused 100.
    EXPECT_FALSE(file.SET_BUFFER_SIZE(8));
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_INVALID_FUNCTION);
    EXPECT_TRUE(file.SET_BUFFER_SIZE(4)); // large enough already
    // Four-byte elements: only whole ones count.
    ASSERT_TRUE(file.SEEK(2, 0));
    int const values[2] = {1, 2};
    // From position 2 there are 6 bytes left. One int fits and the second would need 8, so the
    // answer is 4: this call counts bytes, not elements.
    EXPECT_EQ(file.WriteInt32(values, 2), 4u);
}

// A read into no array moves nothing, also on a memory file.
TEST(MFileMemoryTest, ReadIntoNoArrayReadsNothing)
{
    unsigned char data[4] = {1, 2, 3, 4};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(4, data));
    // The cast selects the byte overload, as a bare nullptr has no element type.
    EXPECT_EQ(file.READ(static_cast<unsigned char*>(nullptr), 3), 0u);
    EXPECT_EQ(file.TELL(), 0);
}

TEST(MFileMemoryTest, ReadBackWhatWasWritten)
{
    MFileMemory file;
    // The capacity of 4 is smaller than the first write of 24 bytes, so the data read back below
    // has been through a growth of the buffer.
    ASSERT_TRUE(file.OPEN_WRITE(4, nullptr));
    double const values[3] = {1.5, -2.0, 1e10};
    EXPECT_EQ(file.WRITE(values, 3), 3u);
    EXPECT_EQ(file.WRITE_STRING_DATA("name"), 4u);
    // The pointer is fetched after the last write, because growing may move the buffer and leave
    // an earlier pointer dangling.
    unsigned char* buffer = file.GET_BUFFER();
    ASSERT_TRUE(file.OPEN_READ(0, nullptr)); // rewinds, keeps the data
    EXPECT_EQ(file.GET_BUFFER(), buffer);
    EXPECT_TRUE(file.IS_OPEN_READ());
    double back[3];
    EXPECT_EQ(file.READ(back, 3), 3u);
    EXPECT_EQ(back[2], 1e10);
    std::string name;
    EXPECT_EQ(file.READ_STRING_DATA(name), 4u);
    EXPECT_EQ(name, "name");
    EXPECT_TRUE(file.FEOF());
    EXPECT_EQ(file.READ(back, 1), 0u);
    // The open calls of a file path take the mode and ignore the path.
    MFile& asFile = file;
    ASSERT_TRUE(asFile.OPEN_WRITE("ignored"));
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    EXPECT_FALSE(file.IS_OPEN_READ());
    EXPECT_EQ(file.TELL(), 0);
}

TEST(MFileMemoryTest, ReadsCallerDataAndOwnedBuffers)
{
    unsigned char data[] = {'l', 'i', 'n', 'e', '\r', '\n', 'n', 'e', 'x', 't'};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(sizeof data, data));
    char line[16];
    // The line end here is two bytes, and neither the carriage return nor the newline may show up
    // in the result.
    file.FGETS_STOP_ENDL(line, 16, true);
    EXPECT_STREQ(line, "line");
    // A successful search leaves the position behind the match. As "xt" are the last two bytes,
    // the file is then at its end.
    EXPECT_TRUE(file.SEARCH_STRING("xt", -1, true));
    EXPECT_TRUE(file.FEOF());
    // The formatted prints need a stream.
    EXPECT_FALSE(file.FPRINTF("x"));

    // Reading from an owned buffer: the open provides the 3 bytes and the caller fills them
    // through GET_BUFFER.
    ASSERT_TRUE(file.OPEN_READ(3, nullptr));
    std::memcpy(file.GET_BUFFER(), "abc", 3);
    std::string text;
    // There is no semicolon in "abc", so the call answers -1 and puts the position back to where
    // it started.
    EXPECT_EQ(file.READ_STRING_UNTIL(text, ";", 10), -1);
    EXPECT_EQ(file.TELL(), 0);
    // A refused open must leave the file that is already open as it was, which the size of 3 below
    // confirms.
    EXPECT_FALSE(file.OPEN_READ(-1, nullptr));
    EXPECT_FALSE(file.OPEN_WRITE(-1, nullptr));
    EXPECT_EQ(file.SIZE(), 3);
}

struct MemorySeekCase
{
    char const* name;
    long long offset;
    // 0 counts from the start, 1 from the current position and 2 from the end. Other values
    // succeed without moving, unlike in a disk MFile, where they go to position 0.
    long origin;
    bool ok;
    long long position; // afterwards; the start is 2 of 6 bytes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(MemorySeekCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

class MFileMemorySeekTest : public ::testing::TestWithParam<MemorySeekCase>
{
};

TEST_P(MFileMemorySeekTest, TargetsStayInsideTheData)
{
    MemorySeekCase const& tc = GetParam();
    unsigned char data[6] = {0, 1, 2, 3, 4, 5};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(6, data));
    ASSERT_TRUE(file.SEEK(2, 0));
    EXPECT_EQ(file.SEEK(tc.offset, tc.origin), tc.ok);
    EXPECT_EQ(file.TELL(), tc.position);
}

// Both ends of the data are valid targets: offset -6 from the end gives 6-6 = 0 and offset 0 gives
// 6. One step further either way is refused and leaves the position at 2.
INSTANTIATE_TEST_SUITE_P(Origins, MFileMemorySeekTest,
                         ::testing::Values(MemorySeekCase{"EndZero", 0, 2, true, 6},
                                           MemorySeekCase{"EndPlusOne", 1, 2, false, 2},
                                           MemorySeekCase{"EndMinusSize", -6, 2, true, 0},
                                           MemorySeekCase{"EndBeyondStart", -7, 2, false, 2},
                                           MemorySeekCase{"StartSize", 6, 0, true, 6},
                                           MemorySeekCase{"StartBeyond", 7, 0, false, 2},
                                           MemorySeekCase{"CurrentBack", -2, 1, true, 0},
                                           MemorySeekCase{"CurrentBeforeStart", -3, 1, false, 2},
                                           MemorySeekCase{"OtherOriginKeepsPosition", 4, 7, true, 2},
                                           MemorySeekCase{"OriginThreeKeepsPosition", 4, 3, true, 2}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(MFileMemoryTest, BufferSizeOfOwnedAndClosedFiles)
{
    MFileMemory file;
    EXPECT_FALSE(file.SET_BUFFER_SIZE(10)); // closed
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_INVALID_FUNCTION);
    ASSERT_TRUE(file.OPEN_WRITE(2, nullptr));
    EXPECT_EQ(file.GET_RESULT(), 0);
    ASSERT_EQ(file.WRITE_STRING("ab"), 2u);
    // An owned buffer takes exactly the capacity asked for, without the growth by half, and the
    // two bytes already written have to survive.
    EXPECT_TRUE(file.SET_BUFFER_SIZE(100));
    EXPECT_EQ(file.GET_CAPACITY(), 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.GET_BUFFER()), 2), "ab");
    EXPECT_TRUE(file.CLOSE());
    EXPECT_FALSE(file.IS_OPEN());
    // Closing keeps the buffer, so a change of mode can open the same data again, from position 0.
    EXPECT_TRUE(file.CHANGE_MODE(MFile::MODE_READ));
    EXPECT_TRUE(file.IS_OPEN_READ());
    EXPECT_FALSE(file.IS_OPEN_WRITE());
    EXPECT_EQ(file.TELL(), 0);
    char back[3] = {};
    EXPECT_EQ(file.READ(back, 2), 2u);
    EXPECT_STREQ(back, "ab");
}

TEST(MFileMemoryTest, CopyBetweenMemoryFiles)
{
    MFileMemory source;
    Bytes data = Pattern(300000);
    ASSERT_TRUE(source.OPEN_READ(static_cast<long>(data.size()), data.data()));
    MFileMemory target;
    ASSERT_TRUE(target.OPEN_WRITE(0, nullptr));
    EXPECT_TRUE(target.COPY(source));
    EXPECT_EQ(target.SIZE(), 300000);
    EXPECT_EQ(Bytes(target.GET_BUFFER(), target.GET_BUFFER() + 300000), data);
}

// A record of a 16-bit id and a float, six bytes in the file.
struct Sample : MFilePart
{
    unsigned short id = 0;
    float value = 0;
    int swappedIn = 0;

    // The file code holds only a base pointer, whose own arithmetic would step by the size of
    // MFilePart. Adding the index here steps by the size of Sample, so the method has to be called
    // on the first element of an array.
    MFilePart* GET_PART(unsigned long index) override { return this + index; }
    // The size in the file, 2+4 bytes, and not sizeof(Sample), which also covers padding, the
    // counter and the virtual table pointer.
    unsigned long GET_PART_SIZE() override { return 6; }
    void SWAP_IN(unsigned char* record) override
    {
        // memcpy is needed because the float sits at offset 2 of the record, where a direct load
        // could be misaligned.
        std::memcpy(&id, record, 2);
        std::memcpy(&value, record + 2, 4);
        ++swappedIn;
    }
    void SWAP_OUT(unsigned char* record) override
    {
        std::memcpy(record, &id, 2);
        std::memcpy(record + 2, &value, 4);
    }
};

TEST(MFilePartTest, RecordsRoundTrip)
{
    Sample out[3];
    for (unsigned short i = 0; i < 3; ++i)
    {
        out[i].id = static_cast<unsigned short>(100 + i);
        out[i].value = 0.5f * i;
    }
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    EXPECT_EQ(file.WRITE(out, 0), 0u); // no records, nothing written
    EXPECT_EQ(file.WRITE(out, 3), 3u);
    EXPECT_EQ(file.SIZE(), 18);
    // Records are 6 bytes with nothing between them, so byte 6 starts the second one. Its id 101
    // fits in the low byte, which comes first on a little-endian machine.
    EXPECT_EQ(file.GET_BUFFER()[6], 101);

    // Only the two complete records of the 13 bytes reach SWAP_IN.
    MFileMemory shortFile;
    Bytes bytes(file.GET_BUFFER(), file.GET_BUFFER() + 13);
    ASSERT_TRUE(shortFile.OPEN_READ(13, bytes.data()));
    Sample in[3];
    EXPECT_EQ(shortFile.READ(in, 0), 0u);
    EXPECT_EQ(in[0].swappedIn, 0);
    EXPECT_EQ(shortFile.READ(in, 3), 2u);
    EXPECT_EQ(in[0].swappedIn, 1);
    EXPECT_EQ(in[1].swappedIn, 1);
    EXPECT_EQ(in[2].swappedIn, 0);
    EXPECT_EQ(in[1].id, 101);
    EXPECT_EQ(in[1].value, 0.5f);
}

TEST(MFilePartTest, ManyRecordsThroughADiskFile)
{
    ScratchFolder folder;
    std::string const path = folder.File("records.bin");
    std::vector<Sample> out(300000);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // The id wraps at 65536, so record 70000 carries 4464. The float holds integers exactly up
        // to 2^24, which makes the exact comparison of 299999 below valid.
        out[i].id = static_cast<unsigned short>(i);
        out[i].value = static_cast<float>(i);
    }
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    EXPECT_EQ(file.WRITE(out.data(), out.size()), out.size());
    ASSERT_TRUE(file.CLOSE());
    // 300000 records of 6 bytes are 1.8 million bytes, well past the default buffer of 256 KiB, so
    // records also have to survive being split over several transfers.
    EXPECT_EQ(ReadAll(path).size(), 6u * out.size());
    std::vector<Sample> in(out.size());
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    EXPECT_EQ(file.READ(in.data(), in.size()), in.size());
    EXPECT_EQ(in.back().value, static_cast<float>(out.size() - 1));
    EXPECT_EQ(in[70000].id, static_cast<unsigned short>(70000));
}

} // namespace
