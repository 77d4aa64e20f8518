/*
 * Drives MFile on real files and compares what reaches the disk with bytes held in memory. The
 * buffer size is given at construction, and the tests choose it so that the same calls stay inside
 * the buffer, spill over or pass it by. While writing, TELL counts bytes that still wait in the
 * buffer and SIZE does not, so a file has to be flushed or closed before its contents are read by
 * path. The access reporter is static state of MFile, shared by its objects, so a test installs it
 * through a scope object.
 */
#include "common/filesystem/MFile.h"
#include "common/filesystem/ITrevFileAccess.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace FileTestSupport;

namespace
{

/// Installs a file-access reporter for one scope; it is removed again also
/// when an assertion ends the test early.
class ReporterScope
{
public:
    // The pointer is kept until the destructor clears it, so the reporter has to outlive this
    // object: declare the reporter first and the scope after it. Scopes do not nest, since the
    // inner one leaves no reporter behind rather than the outer one's.
    explicit ReporterScope(ITrevFileAccess* reporter) { MFile::SetFileAccessReporter(reporter); }
    ~ReporterScope() { MFile::SetFileAccessReporter(nullptr); }
    // A copy would clear the reporter when it is destroyed, while the first scope is still in use.
    ReporterScope(ReporterScope const&) = delete;
    ReporterScope& operator=(ReporterScope const&) = delete;
};

// GoogleTest builds a new fixture for each test, so each one gets its own ScratchFolder object.
class MFileTest : public ::testing::Test
{
protected:
    ScratchFolder folder;
};

struct WriteCase
{
    char const* name;
    bool append;              // append to a file of 100 bytes instead of a new file
    unsigned long piece;      // bytes per WRITE call
    unsigned long bufferSize; // 0: the default 256 KiB
};

void PrintTo(WriteCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

// Joins the scratch folder of MFileTest with a parameter. WithParamInterface is used because
// TestWithParam would bring in a second Test base.
class MFileWriteTest : public MFileTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(MFileWriteTest, WrittenBytesReachTheFile)
{
    WriteCase const& tc = GetParam();
    std::string const path = folder.File("out.bin");
    Bytes expected;
    if (tc.append)
    {
        expected = Pattern(100, 7);
        WriteAll(path, expected);
    }
    Bytes const data = Pattern(300000);
    expected.insert(expected.end(), data.begin(), data.end());

    MFile file(tc.bufferSize);
    ASSERT_TRUE(tc.append ? file.OPEN_APPEND(path.c_str()) : file.OPEN_WRITE(path.c_str()));
    // An append starts behind the existing 100 bytes, and TELL counts from the start of the file,
    // not from where the appending began.
    EXPECT_EQ(file.TELL(), tc.append ? 100 : 0);
    for (unsigned long at = 0; at < data.size(); at += tc.piece)
    {
        // The last piece is usually shorter: 300000 bytes are 73 pieces of 4096 and one of 992, or
        // 307 pieces of 977 and one of 61.
        unsigned long const n = std::min<unsigned long>(tc.piece, data.size() - at);
        ASSERT_EQ(file.WRITE(data.data() + at, n), n);
    }
    EXPECT_EQ(file.TELL(), static_cast<long long>(expected.size()));
    // The tail of the data may still be in the buffer here, so the close has to come before
    // ReadAll, and its answer covers that last write.
    EXPECT_TRUE(file.CLOSE());
    EXPECT_EQ(file.GET_RESULT(), 0);
    EXPECT_EQ(ReadAll(path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MFileWriteTest,
    ::testing::Values(WriteCase{"OneCall", false, 300000, 0},   // bypasses the buffer
                      WriteCase{"Pieces", false, 4096, 0},      // one flush on the way, one at close
                      WriteCase{"OddPieces", false, 977, 1000}, // many flushes
                      WriteCase{"AppendOneCall", true, 300000, 0}, WriteCase{"AppendPieces", true, 4096, 0},
                      WriteCase{"AppendOddPieces", true, 977, 1000}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MFileTest, ShortReadsAtTheEnd)
{
    std::string const path = folder.File("four.bin");
    WriteAll(path, Bytes{1, 2, 3, 4});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    EXPECT_EQ(file.SIZE(), 4);
    unsigned char buffer[10] = {};
    EXPECT_EQ(file.READ(buffer, 10), 4u);
    EXPECT_EQ(buffer[3], 4);
    // Reading at the end is an ordinary answer of 0 and not an error, so the result code stays 0.
    EXPECT_EQ(file.READ(buffer, 10), 0u);
    EXPECT_EQ(file.GET_RESULT(), 0);
}

// Reads at a position: flushed bytes are seen wherever the file stands, the position and the buffered
// reading go on undisturbed, the end of the file cuts a read short, several threads read at once, and a
// closed file or a negative position reads nothing.
TEST_F(MFileTest, ReadsAtAPositionLeaveThePositionAlone)
{
    std::string const path = folder.File("at.bin");
    // With 64 bytes of buffer, the 1000 bytes written and the 300 bytes read at a position cannot
    // be served from the buffer alone.
    MFile file(64);
    ASSERT_TRUE(file.OPEN_UPDATE(path.c_str()));
    std::vector<unsigned char> written(1000);
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(file.WRITE(written.data(), 1000), 1000u);
    ASSERT_TRUE(file.FLUSH());
    ASSERT_TRUE(file.SEEK(10, 0));
    unsigned char first[5] = {};
    // Leaves the position at 15 with a buffered read under way. The READ_AT calls that follow must
    // disturb neither, which the read of three more bytes checks.
    ASSERT_EQ(file.READ(first, 5), 5u);

    unsigned char at[300] = {};
    EXPECT_EQ(file.READ_AT(600, at, 300), 300u);
    EXPECT_TRUE(std::equal(at, at + 300, written.begin() + 600));
    // From 900 only 100 of the 300 bytes exist. At 1000, exactly the end, the next call gets 0.
    EXPECT_EQ(file.READ_AT(900, at, 300), 100u);
    EXPECT_TRUE(std::equal(at, at + 100, written.begin() + 900));
    EXPECT_EQ(file.READ_AT(1000, at, 10), 0u);
    EXPECT_EQ(file.READ_AT(-1, at, 10), 0u);
    EXPECT_EQ(file.TELL(), 15);
    unsigned char next[3] = {};
    ASSERT_EQ(file.READ(next, 3), 3u);
    EXPECT_TRUE(std::equal(next, next + 3, written.begin() + 15));

    std::vector<std::thread> threads;
    // One counter per thread, so the threads share no counter and need no lock. Mismatches are
    // counted there and asserted after the join, on the main thread.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
            {
                // The remainder keeps the offset at 899 or below, so a piece of 100 ends at 999 at
                // the latest and a full read is expected each time. The factors make the threads
                // read at different places.
                long long const offset = (t * 211 + round * 13) % 900;
                unsigned char piece[100];
                if (file.READ_AT(offset, piece, 100) != 100 ||
                    !std::equal(piece, piece + 100, written.begin() + offset))
                    ++wrong[t];
            }
        });
    // The threads use the file and the vectors by reference, so they have to be finished before
    // the counters are compared and the file is closed.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    ASSERT_TRUE(file.CLOSE());
    EXPECT_EQ(file.READ_AT(0, at, 10), 0u);
}

// Room set aside past the end changes neither the size nor what is read and written; where the file
// system takes the hint, the blocks are there. Bad ranges and a closed file are refused.
TEST_F(MFileTest, ReservingRoomKeepsTheFileAsItIs)
{
    std::string const path = folder.File("reserved.bin");
    MFile file(64);
    ASSERT_TRUE(file.OPEN_UPDATE(path.c_str()));
    std::vector<unsigned char> written(100, 9);
    ASSERT_EQ(file.WRITE(written.data(), 100), 100u);
    ASSERT_TRUE(file.FLUSH());
    // The answer is kept instead of asserted, because a file system may not support setting room
    // aside. The size has to stay 100 in either case.
    bool const reserved = file.RESERVE(100, 1 << 20);
    EXPECT_EQ(file.SIZE(), 100);
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
    if (reserved)
    {
        // The struct keyword is required, since a function named stat hides the type name.
        struct stat status
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // st_blocks counts units of 512 bytes whatever the block size of the file system, so 1 MiB
        // shows as at least 2048 of them.
        EXPECT_GE(static_cast<long long>(status.st_blocks) * 512, 1 << 20);
    }
    // The write goes on at position 100 and not behind the reserved room, which gives a size of
    // 150.
    ASSERT_EQ(file.WRITE(written.data(), 50), 50u);
    ASSERT_TRUE(file.FLUSH());
    EXPECT_EQ(file.SIZE(), 150);
    // A negative offset and an empty length are refused while the file is open, so these two
    // answers come from the range and not from the state of the file.
    EXPECT_FALSE(file.RESERVE(-1, 10));
    EXPECT_FALSE(file.RESERVE(0, 0));
    file.CLOSE();
    EXPECT_FALSE(file.RESERVE(0, 10));
    EXPECT_EQ(std::filesystem::file_size(path), 150u);
}

// Two handles on one file tell they are on the same file; a handle opened on the path after another file
// was renamed over it does not.
TEST_F(MFileTest, IdentityNamesTheFileOpen)
{
    std::string const path = folder.File("same.bin");
    std::string const other = folder.File("other.bin");
    WriteAll(path, Pattern(64));
    WriteAll(other, Pattern(64));
    MFile first, second, third;
    // A closed file has the default identity. Two closed files therefore compare equal, and a
    // caller has to rule that value out before it takes equality to mean the same file.
    EXPECT_EQ(first.GET_IDENTITY(), MFile::FileIdentity());
    ASSERT_TRUE(first.OPEN_READ(path.c_str()));
    ASSERT_TRUE(second.OPEN_READ(path.c_str()));
    EXPECT_NE(first.GET_IDENTITY(), MFile::FileIdentity());
    EXPECT_EQ(first.GET_IDENTITY(), second.GET_IDENTITY());
    // The rename puts another file under the path, while the first handle keeps the old one open.
    // As long as it is open the system cannot give its inode number to a new file, so the two
    // identities are sure to differ.
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(third.OPEN_READ(path.c_str()));
    EXPECT_NE(first.GET_IDENTITY(), third.GET_IDENTITY());
    ASSERT_TRUE(first.CLOSE());
    EXPECT_EQ(first.GET_IDENTITY(), MFile::FileIdentity());
}

TEST_F(MFileTest, TypedReadsCountBytesOrElements)
{
    std::string const path = folder.File("typed.bin");
    WriteAll(path, Pattern(64));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    int ints[3];
    // ReadInt16, ReadInt32 and ReadInt64 answer in bytes, here 3*4 = 12, while the READ overloads
    // answer in elements. Callers that compare the count with what they asked for have to know
    // which kind they use.
    EXPECT_EQ(file.ReadInt32(ints, 3), 12u);
    // Goes back to the start, so the 12 bytes of the ints do not enter the sum of what is left
    // further down.
    ASSERT_TRUE(file.SEEK(0, 0));
    float floats[3];
    EXPECT_EQ(file.READ(floats, 3), 3u);
    short shorts[2];
    EXPECT_EQ(file.ReadInt16(shorts, 2), 4u);
    long long longs[2];
    EXPECT_EQ(file.ReadInt64(longs, 2), 16u);
    double doubles[2];
    EXPECT_EQ(file.READ(doubles, 2), 2u);
    unsigned long ulongs[2];
    // 64 - 12 - 4 - 16 - 16 = 16 bytes left: two, then a partial element does not count.
    EXPECT_EQ(file.READ(ulongs, 2), 2u);
    EXPECT_EQ(file.READ(ulongs, 1), 0u);
}

TEST_F(MFileTest, TypedValuesRoundTripInBothByteOrders)
{
    for (MSwap::SWAP_TYPES order : {MSwap::SWAP_LITTLE, MSwap::SWAP_BIG})
    {
        std::string const path = folder.File("values.bin");
        // The bytes of 0x1234 differ from each other, so a wrong byte order shows up. The negative
        // values check that the sign survives.
        short const s[2] = {0x1234, -2};
        unsigned int const u[2] = {0xDEADBEEFu, 7};
        long long const ll[2] = {0x0102030405060708LL, -3};
        float const f[2] = {1.5f, -0.25f};
        double const d[2] = {3.25, -1e300};
        unsigned long const ul[1] = {0xA1B2C3D4E5F60718ul};
        // The element-counting forms of the other 8-byte integers, and the 1-byte ones that never swap.
        long const l[1] = {-0x0102030405060708L};
        long long const lle[1] = {0x1122334455667788LL};
        unsigned long long const ull[1] = {0xF0E0D0C0B0A09080ull};
        signed char const sc[2] = {-5, 6};
        bool const flags[2] = {true, false};
        {
            MFile file;
            // The order is set before the open and again on the reading object below, because the
            // file itself does not record it.
            file.SET_FILESWAP(order);
            ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
            EXPECT_EQ(file.WriteInt16(s, 2), 4u);
            EXPECT_EQ(file.WriteInt32(u, 2), 8u);
            EXPECT_EQ(file.WriteInt64(ll, 2), 16u);
            EXPECT_EQ(file.WRITE(f, 2), 2u);
            EXPECT_EQ(file.WRITE(d, 2), 2u);
            EXPECT_EQ(file.WRITE(ul, 1), 1u);
            EXPECT_EQ(file.WRITE(l, 1), 1u);
            EXPECT_EQ(file.WRITE(lle, 1), 1u);
            EXPECT_EQ(file.WRITE(ull, 1), 1u);
            EXPECT_EQ(file.WRITE(sc, 2), 2u);
            EXPECT_EQ(file.WRITE(flags, 2), 2u);
            EXPECT_TRUE(file.CLOSE());
        }
        // The callers' arrays are unchanged after the swapped writes.
        EXPECT_EQ(s[0], 0x1234);
        EXPECT_EQ(u[0], 0xDEADBEEFu);
        Bytes const bytes = ReadAll(path);
        // The arrays lie one after the other in the order of the calls: s at 0, u at 4, ll at 12,
        // f at 28, d at 36, ul at 52, l at 60, lle at 68, ull at 76, sc at 84 and flags at 86, 88
        // bytes in all. The indexes below depend on this order.
        ASSERT_EQ(bytes.size(), 4u + 8u + 16u + 8u + 16u + 8u + 24u + 2u + 2u);
        // In two's complement -0x0102030405060708 is 0xFEFDFCFBFAF9F8F8, so the first byte is F8
        // in little-endian and FE in big-endian order.
        EXPECT_EQ(bytes[60], order == MSwap::SWAP_LITTLE ? 0xF8 : 0xFE); // first byte of l
        EXPECT_EQ(bytes[68], order == MSwap::SWAP_LITTLE ? 0x88 : 0x11); // first byte of lle
        EXPECT_EQ(bytes[76], order == MSwap::SWAP_LITTLE ? 0x80 : 0xF0); // first byte of ull
        EXPECT_EQ(bytes[84], 0xFB);                                      // -5, never swapped
        EXPECT_EQ(bytes[86], 1);
        if (order == MSwap::SWAP_LITTLE)
        {
            EXPECT_EQ(bytes[0], 0x34);
            EXPECT_EQ(bytes[1], 0x12);
            EXPECT_EQ(bytes[4], 0xEF);
        }
        else
        {
            EXPECT_EQ(bytes[0], 0x12);
            EXPECT_EQ(bytes[1], 0x34);
            EXPECT_EQ(bytes[4], 0xDE);
            EXPECT_EQ(bytes[12], 0x01);
        }

        MFile file;
        file.SET_FILESWAP(order);
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        short s2[2];
        unsigned int u2[2];
        long long ll2[2];
        float f2[2];
        double d2[2];
        unsigned long ul2[1];
        long l2[1];
        long long lle2[1];
        unsigned long long ull2[1];
        signed char sc2[2];
        bool flags2[2];
        EXPECT_EQ(file.ReadInt16(s2, 2), 4u);
        EXPECT_EQ(file.ReadInt32(u2, 2), 8u);
        EXPECT_EQ(file.ReadInt64(ll2, 2), 16u);
        EXPECT_EQ(file.READ(f2, 2), 2u);
        EXPECT_EQ(file.READ(d2, 2), 2u);
        EXPECT_EQ(file.READ(ul2, 1), 1u);
        EXPECT_EQ(file.READ(l2, 1), 1u);
        EXPECT_EQ(file.READ(lle2, 1), 1u);
        EXPECT_EQ(file.READ(ull2, 1), 1u);
        EXPECT_EQ(file.READ(sc2, 2), 2u);
        EXPECT_EQ(file.READ(flags2, 2), 2u);
        EXPECT_EQ(s2[1], -2);
        EXPECT_EQ(u2[0], 0xDEADBEEFu);
        EXPECT_EQ(ll2[0], 0x0102030405060708LL);
        // Comparing floating-point values for equality is right here, since the same bits have to
        // come back and no arithmetic is done on them.
        EXPECT_EQ(f2[1], -0.25f);
        EXPECT_EQ(d2[1], -1e300);
        EXPECT_EQ(ul2[0], 0xA1B2C3D4E5F60718ul);
        EXPECT_EQ(l2[0], l[0]);
        EXPECT_EQ(lle2[0], lle[0]);
        EXPECT_EQ(ull2[0], ull[0]);
        EXPECT_EQ(sc2[0], -5);
        EXPECT_EQ(sc2[1], 6);
        EXPECT_TRUE(flags2[0]);
        EXPECT_FALSE(flags2[1]);
    }
}

TEST_F(MFileTest, SwappedArrayLargerThanOnePiece)
{
    std::string const path = folder.File("many.bin");
    std::vector<int> values(10000);
    for (int i = 0; i < 10000; ++i)
        values[i] = i * 65537;
    {
        // There is no CLOSE in this block. The 40000 bytes fit into the default buffer, so the
        // destructor has to write them out before ReadAll looks at the file.
        MFile file;
        file.SET_FILESWAP(MSwap::SWAP_BIG);
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        EXPECT_EQ(file.WriteInt32(values.data(), values.size()), 40000u);
    }
    Bytes const bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 40000u);
    // Element 9999 in big-endian order.
    unsigned const last = 9999u * 65537u;
    EXPECT_EQ(bytes[39996], (last >> 24) & 0xFF);
    EXPECT_EQ(bytes[39999], last & 0xFF);
}

TEST_F(MFileTest, ByteArrayIntegers)
{
    std::string const path = folder.File("bytes.bin");
    WriteAll(path, Bytes{1, 2, 3, 9, 9, 9, 9, 9, 9, 9});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    // Starts with all bits set, so that bytes above the ones read show up if the call leaves them
    // uncleared.
    unsigned long value = ~0ul;
    EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&value, 3), 3u);
    EXPECT_EQ(value, 0x030201ul);
    // At most 8 bytes.
    EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&value, 20), 7u);
    file.CLOSE();

    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    unsigned long const v = 0x0A0B0C0Dul;
    // The three low bytes are written, lowest first, and the 0x0A above them is dropped.
    EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&v, 3), 3u);
    EXPECT_TRUE(file.CLOSE());
    EXPECT_EQ(ReadAll(path), (Bytes{0x0D, 0x0C, 0x0B}));
}

// With swapping on, a short integer used to be reversed over all eight bytes,
// which wrote its zero high bytes instead of its value.
TEST_F(MFileTest, SwappedShortByteArrayIntegersKeepTheirValue)
{
    std::string const path = folder.File("bytes-swapped.bin");
    unsigned long const v = 0x0A0B0C0Dul;
    {
        MFile file;
        file.SET_FILESWAP(MSwap::SWAP_BIG);
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&v, 3), 3u);
        // The full width of the same value follows, so the file holds 0B 0C 0D and then four zero
        // bytes before 0A 0B 0C 0D. Swapping has to reverse only as many bytes as are written.
        EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&v, 8), 8u);
        EXPECT_TRUE(file.CLOSE());
    }
    EXPECT_EQ(v, 0x0A0B0C0Dul);
    EXPECT_EQ(ReadAll(path), (Bytes{0x0B, 0x0C, 0x0D, 0, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D}));

    MFile file;
    file.SET_FILESWAP(MSwap::SWAP_BIG);
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    unsigned long value = ~0ul;
    EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&value, 3), 3u);
    // The three bytes hold the low part of the value, so 0x0A is gone, and the set bits from
    // before the call must be cleared.
    EXPECT_EQ(value, 0x0B0C0Dul);
    EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&value, 8), 8u);
    EXPECT_EQ(value, 0x0A0B0C0Dul);
}

TEST_F(MFileTest, BoolsReadAsZeroOrOne)
{
    std::string const path = folder.File("bools.bin");
    WriteAll(path, Bytes{0, 1, 2, 255});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    // A bool whose byte is neither 0 nor 1 is undefined behaviour to use, so the bytes 2 and 255
    // must be turned into 1 when they are read.
    bool flags[4];
    EXPECT_EQ(file.READ(flags, 4), 4u);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_TRUE(flags[2]);
    unsigned char raw;
    // Copies out the stored byte, because testing the bool itself could not tell 1 from 255.
    std::memcpy(&raw, &flags[3], 1);
    EXPECT_EQ(raw, 1);
}

struct SeekCase
{
    char const* name;
    long long offset;
    // 0 counts from the start, 1 from the current position and 2 from the end. Any other value
    // goes to position 0 whatever the offset, as the last case shows with 5 and 9.
    long origin;
    bool ok;
    long long position; // expected TELL afterwards (the old one, 3, when refused)
};

void PrintTo(SeekCase const& tc, std::ostream* os)
{
    *os << tc.name;
}

class MFileSeekTest : public MFileTest, public ::testing::WithParamInterface<SeekCase>
{
};

// Every case starts at position 3 of a 10-byte file, in read and in write mode.
TEST_P(MFileSeekTest, TargetsAreCheckedAgainstTheLength)
{
    SeekCase const& tc = GetParam();
    std::string const path = folder.File("seek.bin");
    for (bool writing : {false, true})
    {
        // The file is written anew for each mode, so the second pass does not depend on the first.
        WriteAll(path, Pattern(10));
        // A buffer of 4 is smaller than the file, so targets fall inside the buffered part as well
        // as outside it.
        MFile file(4);
        ASSERT_TRUE(writing ? file.OPEN_UPDATE(path.c_str()) : file.OPEN_READ(path.c_str()));
        ASSERT_TRUE(file.SEEK(3, 0));
        EXPECT_EQ(file.SEEK(tc.offset, tc.origin), tc.ok) << (writing ? "update" : "read");
        EXPECT_EQ(file.TELL(), tc.position);
        unsigned char byte = 0;
        if (tc.position < 10)
        {
            // Reading a byte proves that the file really stands where TELL says. The comparison
            // relies on Pattern giving each byte the value of its own index here.
            ASSERT_EQ(file.READ(&byte, 1), 1u);
            EXPECT_EQ(byte, tc.position);
        }
        else
            EXPECT_EQ(file.READ(&byte, 1), 0u);
    }
}

// The end itself can be reached, as in 3+4 = 7 or 10+0 = 10, but not passed: 3+8 = 11 is refused,
// and so is 3-4 = -1. A refused seek keeps position 3.
INSTANTIATE_TEST_SUITE_P(
    Origins, MFileSeekTest,
    ::testing::Values(SeekCase{"EndZero", 0, 2, true, 10}, SeekCase{"EndPlusOne", 1, 2, false, 3},
                      SeekCase{"EndMinusLength", -10, 2, true, 0},
                      SeekCase{"EndBeyondStart", -11, 2, false, 3}, SeekCase{"StartLength", 10, 0, true, 10},
                      SeekCase{"StartBeyondLength", 11, 0, false, 3},
                      SeekCase{"StartNegative", -1, 0, false, 3}, SeekCase{"StartInside", 7, 0, true, 7},
                      SeekCase{"CurrentForward", 4, 1, true, 7}, SeekCase{"CurrentBack", -3, 1, true, 0},
                      SeekCase{"CurrentBeforeStart", -4, 1, false, 3},
                      SeekCase{"CurrentBeyondEnd", 8, 1, false, 3},
                      SeekCase{"OtherOriginTargetsZero", 5, 9, true, 0}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MFileTest, SeekBackInWriteModeReplacesBytes)
{
    std::string const path = folder.File("replace.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    Bytes const data = Pattern(10);
    ASSERT_EQ(file.WRITE(data.data(), 10), 10u);
    // The end counts the bytes still in the buffer.
    EXPECT_TRUE(file.SEEK(0, 2));
    EXPECT_EQ(file.TELL(), 10);
    // Ten bytes back from the end is the start, although nothing has been flushed explicitly and
    // the bytes may still be in the buffer.
    EXPECT_TRUE(file.SEEK(-10, 2));
    EXPECT_EQ(file.TELL(), 0);
    EXPECT_TRUE(file.SEEK(4, 0));
    unsigned char const patch[2] = {0xAA, 0xBB};
    ASSERT_EQ(file.WRITE(patch, 2), 2u);
    // The patch moves the position from 4 to 6 and leaves the length at 10, so the eight bytes
    // around it must survive the close.
    EXPECT_EQ(file.TELL(), 6);
    // The write mode cannot seek past what exists.
    EXPECT_FALSE(file.SEEK(11, 0));
    EXPECT_TRUE(file.CLOSE());
    Bytes expected = data;
    expected[4] = 0xAA;
    expected[5] = 0xBB;
    EXPECT_EQ(ReadAll(path), expected);
}

// After a flush the buffer starts empty at the position: it fills (and goes to the file) only after a
// whole buffer more, in write and in append mode.
TEST_F(MFileTest, FlushedBufferStartsEmptyAtThePosition)
{
    for (bool const append : {false, true})
    {
        std::string const path = folder.File(append ? "flushed-append.bin" : "flushed-write.bin");
        // Two writes of 10 come to more than 16. If the buffer still counted the flushed bytes,
        // the second write would fill it and go to the file early, and SIZE would no longer be 10.
        MFile file(16);
        ASSERT_TRUE(append ? file.OPEN_APPEND(path.c_str()) : file.OPEN_WRITE(path.c_str()));
        Bytes const data = Pattern(20);
        ASSERT_EQ(file.WRITE(data.data(), 10), 10u);
        ASSERT_TRUE(file.FLUSH());
        EXPECT_EQ(file.SIZE(), 10) << append;
        ASSERT_EQ(file.WRITE(data.data() + 10, 10), 10u);
        // SIZE tells what the file holds, while TELL adds the ten buffered bytes and gives 20.
        EXPECT_EQ(file.SIZE(), 10) << append; // the second ten bytes wait in the buffer
        EXPECT_EQ(file.TELL(), 20) << append;
        EXPECT_TRUE(file.CLOSE());
        EXPECT_EQ(ReadAll(path), data) << append;
    }
}

TEST_F(MFileTest, OpenFailuresKeepTheFileClosed)
{
    MFile file;
    // An empty and a null path are refused by the call itself, so callers need not check for them
    // first.
    EXPECT_FALSE(file.OPEN_READ(""));
    EXPECT_FALSE(file.OPEN_READ(nullptr));
    EXPECT_FALSE(file.IS_OPEN());
    EXPECT_FALSE(file.OPEN_READ(folder.File("missing.bin").c_str()));
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(file.GET_FILENAME(), nullptr);
    // A folder is no file.
    EXPECT_FALSE(file.OPEN_READ(folder.Path().c_str()));
    EXPECT_NE(file.GET_RESULT(), 0);
    // A missing parent folder gives the same code as a missing file, since creating a file does
    // not create the folders above it.
    EXPECT_FALSE(file.OPEN_WRITE(folder.File("no/such/folder.bin").c_str()));
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_FILE_NOT_FOUND);
    // The object stays usable.
    std::string const path = folder.File("fine.bin");
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    // A successful open clears the code left by the failures above.
    EXPECT_EQ(file.GET_RESULT(), 0);
    EXPECT_STREQ(file.GET_FILENAME(), path.c_str());
}

TEST_F(MFileTest, ModePredicates)
{
    std::string const path = folder.File("modes.bin");
    MFile file;
    EXPECT_FALSE(file.IS_OPEN_READ());
    EXPECT_FALSE(file.IS_OPEN_WRITE());
    ASSERT_TRUE(file.OPEN_UPDATE(path.c_str())); // creates the missing file
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(file.IS_OPEN_READ());
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    EXPECT_TRUE(file.IS_OPEN_UPDATE());
    EXPECT_FALSE(file.FEOF()); // never at end while updating
    // Opens again without a CLOSE in between, so the open call has to give up the earlier mode, as
    // the predicates below confirm.
    ASSERT_TRUE(file.OPEN_ASCII_APPEND(path.c_str()));
    EXPECT_FALSE(file.IS_OPEN_READ());
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    EXPECT_FALSE(file.IS_OPEN_UPDATE());
    ASSERT_TRUE(file.OPEN_ASCII_READ(path.c_str()));
    EXPECT_TRUE(file.IS_OPEN_READ());
    EXPECT_FALSE(file.IS_OPEN_WRITE());
    EXPECT_TRUE(file.CLOSE());
    EXPECT_FALSE(file.IS_OPEN());
    // A closed file reports its end, so a loop that reads until FEOF stops instead of spinning on
    // reads of 0 bytes.
    EXPECT_TRUE(file.FEOF());
    EXPECT_FALSE(file.SEEK(0, 0));
    unsigned char byte = 1;
    EXPECT_EQ(file.WRITE(&byte, 1), 0u);
    EXPECT_EQ(file.READ(&byte, 1), 0u);
}

TEST_F(MFileTest, ChangeModeReopensTheSamePath)
{
    std::string const path = folder.File("change.bin");
    MFile file;
    // An object that was never opened has no path to open again.
    EXPECT_FALSE(file.CHANGE_MODE(MFile::MODE_READ));
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    // Asking for the mode that is already set succeeds. It is asked before any data is written, so
    // the test says nothing about what happens to existing bytes.
    EXPECT_TRUE(file.CHANGE_MODE(MFile::MODE_WRITE));
    ASSERT_EQ(file.WRITE_STRING("hello"), 5u);
    // The five bytes are still in the buffer at this point, so the change of mode has to write
    // them out before it opens the path for reading.
    ASSERT_TRUE(file.CHANGE_MODE(MFile::MODE_READ));
    char text[6] = {};
    EXPECT_EQ(file.READ(text, 5), 5u);
    EXPECT_STREQ(text, "hello");
}

TEST_F(MFileTest, FeofProbesWithoutMovingThePosition)
{
    std::string const path = folder.File("eof.bin");
    WriteAll(path, Bytes{5, 6});
    // With a buffer of one byte nothing is left over after each read, so FEOF cannot answer from
    // unread buffered bytes and has to probe the file.
    MFile file(1);
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    EXPECT_FALSE(file.FEOF());
    unsigned char byte = 0;
    ASSERT_EQ(file.READ(&byte, 1), 1u);
    EXPECT_FALSE(file.FEOF());
    // The probe has looked at the second byte, yet the position stays 1 and the next read still
    // delivers that byte.
    EXPECT_EQ(file.TELL(), 1);
    ASSERT_EQ(file.READ(&byte, 1), 1u);
    EXPECT_EQ(byte, 6);
    EXPECT_TRUE(file.FEOF());
}

// Reads, writes and flushes at random places of a file in update mode agree
// with a model held in memory, for buffer sizes from one byte up; after each
// flush the file itself holds the model (a flush writes back only what changed).
TEST_F(MFileTest, UpdateModeAgreesWithAModel)
{
    std::string const path = folder.File("update.bin");
    for (unsigned long bufferSize : {1ul, 7ul, 64ul, 4096ul})
    {
        Bytes model = Pattern(1000);
        WriteAll(path, model);
        // The fixed seed repeats the same steps on each run, so the buffer size and step printed
        // by a failure are enough to reproduce it.
        std::mt19937 random(1234 + static_cast<unsigned>(bufferSize));
        MFile file(bufferSize);
        ASSERT_TRUE(file.OPEN_UPDATE(path.c_str()));
        long long position = 0;
        for (int step = 0; step < 2000; ++step)
        {
            // One draw in four picks the step: 0 seeks, 1 writes, 2 reads and 3 flushes. The order
            // in which random numbers are drawn is part of the scenario, so an added draw changes
            // the steps after it.
            int const action = static_cast<int>(random() % 4);
            if (action == 3)
            {
                ASSERT_TRUE(file.FLUSH());
                // Reads the file by path while it is still open, which shows that a flush brings
                // the bytes all the way to the file and not just out of the buffer of MFile.
                ASSERT_EQ(ReadAll(path), model) << "buffer " << bufferSize << " step " << step;
                continue;
            }
            if (action == 0)
            {
                // The extra 1 makes the end itself a possible target, from which a write extends
                // the file and a read gets nothing.
                long long const target = static_cast<long long>(random() % (model.size() + 1));
                ASSERT_TRUE(file.SEEK(target, 0));
                position = target;
            }
            else if (action == 1)
            {
                // Between 0 and 299 bytes, so empty writes occur, and so do writes far larger than
                // the buffers of 1, 7 and 64 bytes.
                unsigned long const n = random() % 300;
                Bytes data(n);
                for (auto& b : data)
                    b = static_cast<unsigned char>(random());
                ASSERT_EQ(file.WRITE(data.data(), n), n);
                // A write across the end makes the file longer, so the model grows first to give
                // the copy room.
                if (model.size() < position + n)
                    model.resize(position + n);
                std::copy(data.begin(), data.end(), model.begin() + position);
                position += static_cast<long long>(n);
            }
            else
            {
                unsigned long const n = random() % 300;
                Bytes data(n);
                // A read is cut at the end of the model. The position is at most the size, so the
                // subtraction cannot wrap.
                unsigned long const expected = std::min<unsigned long>(n, model.size() - position);
                ASSERT_EQ(file.READ(data.data(), n), expected) << "step " << step;
                ASSERT_TRUE(std::equal(data.begin(), data.begin() + expected, model.begin() + position))
                    << "buffer " << bufferSize << " step " << step;
                position += static_cast<long long>(expected);
            }
            // Checked after each seek, write and read, so a drifting position is reported at the
            // step that caused it.
            ASSERT_EQ(file.TELL(), position);
        }
        EXPECT_TRUE(file.CLOSE());
        EXPECT_EQ(ReadAll(path), model) << "buffer " << bufferSize;
    }
}

TEST_F(MFileTest, ReadModeRandomAccessWithSmallBuffers)
{
    std::string const path = folder.File("read.bin");
    Bytes const model = Pattern(5000, 3);
    WriteAll(path, model);
    for (unsigned long bufferSize : {1ul, 13ul, 1024ul})
    {
        // The same seed for each buffer size gives the same targets and lengths, so only the
        // buffering differs between the passes.
        std::mt19937 random(99);
        MFile file(bufferSize);
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        for (int step = 0; step < 500; ++step)
        {
            long long const target = static_cast<long long>(random() % (model.size() + 1));
            ASSERT_TRUE(file.SEEK(target, 0));
            // Up to 2999 bytes, more than the largest buffer of 1024, so both buffered and larger
            // reads occur.
            unsigned long const n = random() % 3000;
            Bytes data(n);
            unsigned long const expected = std::min<unsigned long>(n, model.size() - target);
            ASSERT_EQ(file.READ(data.data(), n), expected);
            ASSERT_TRUE(std::equal(data.begin(), data.begin() + expected, model.begin() + target));
        }
    }
}

TEST_F(MFileTest, SetBufferSizeKeepsPositionAndData)
{
    std::string const path = folder.File("resize.bin");
    Bytes const data = Pattern(1000);
    MFile file(16);
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    ASSERT_EQ(file.WRITE(data.data(), 500), 500u);
    EXPECT_TRUE(file.SET_BUFFER_SIZE(100));
    // A size of 0 is refused and the buffer of 100 stays in use, so the position and the following
    // writes are unaffected.
    EXPECT_FALSE(file.SET_BUFFER_SIZE(0));
    EXPECT_EQ(file.TELL(), 500);
    ASSERT_EQ(file.WRITE(data.data() + 500, 500), 500u);
    EXPECT_TRUE(file.CLOSE());
    EXPECT_EQ(ReadAll(path), data);

    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    Bytes back(1000);
    ASSERT_EQ(file.READ(back.data(), 300), 300u);
    // At this point more of the file may be buffered than has been handed out. The position must
    // stay at 300, where the caller stopped, and not move to the end of what was read ahead.
    EXPECT_TRUE(file.SET_BUFFER_SIZE(7));
    EXPECT_EQ(file.TELL(), 300);
    ASSERT_EQ(file.READ(back.data() + 300, 700), 700u);
    EXPECT_EQ(back, data);
    file.CLOSE();

    // Bytes still in the buffer: the new buffer goes on behind them.
    MFile buffered(64);
    ASSERT_TRUE(buffered.OPEN_WRITE(path.c_str()));
    ASSERT_EQ(buffered.WRITE(data.data(), 10), 10u);
    // The ten waiting bytes must be neither lost nor written twice, so exactly 20 bytes are
    // expected in the end.
    EXPECT_TRUE(buffered.SET_BUFFER_SIZE(32));
    EXPECT_EQ(buffered.TELL(), 10);
    ASSERT_EQ(buffered.WRITE(data.data() + 10, 10), 10u);
    EXPECT_TRUE(buffered.CLOSE());
    EXPECT_EQ(ReadAll(path), Bytes(data.begin(), data.begin() + 20));
}

TEST_F(MFileTest, DiskFullIsReportedAtFlushAndClose)
{
    // This Linux device accepts an open and fails each write as if the disk were full, which gives
    // a write fault without filling a disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";

    struct Reporter : ITrevFileAccess
    {
        int CheckAccess(char const*, bool) override { return 0; }
        bool RequestAccess(char const*, bool) override { return true; }
        bool UsesRequestAccess() override { return false; }
        void ReportWriteFailure(char const* path, int code) override
        {
            reported = path;
            reportedCode = code;
        }
        std::string reported;
        // Starts at a value other than the 0 expected below, so that an untouched field does not
        // look like a report.
        int reportedCode = -5;
    } reporter;
    // Declared after the reporter and before the file. Locals are destroyed in reverse, so the
    // file goes first, then the scope clears the pointer, and the reporter goes last.
    ReporterScope scope(&reporter);

    MFile file(64);
    ASSERT_TRUE(file.OPEN_WRITE("/dev/full"));
    Bytes const data = Pattern(200);
    // The bytes taken into the buffer count as accepted; the failed flush is recorded.
    EXPECT_EQ(file.WRITE(data.data(), 40), 40u);
    EXPECT_EQ(file.GET_RESULT(), 0);
    // Only 24 of these 40 bytes fit beside the 40 already there. The full buffer of 64 is flushed,
    // which fails, and the other 16 go into the emptied buffer. The count is still 40, so only
    // GET_RESULT tells of the loss.
    EXPECT_EQ(file.WRITE(data.data(), 40), 40u);
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_WRITE_FAULT);
    // A large write goes to the stream at once and counts what got there.
    EXPECT_EQ(file.WRITE(data.data(), 200), 48u);
    EXPECT_FALSE(file.FLUSH());
    // The close repeats the failure in its answer, and the result code can still be read
    // afterwards.
    EXPECT_FALSE(file.CLOSE());
    EXPECT_EQ(file.GET_RESULT(), MFile::RESULT_WRITE_FAULT);
    EXPECT_EQ(reporter.reported, "/dev/full");
    EXPECT_EQ(reporter.reportedCode, 0);
}

TEST_F(MFileTest, AccessReporterCanRefuseOpens)
{
    struct Reporter : ITrevFileAccess
    {
        int CheckAccess(char const*, bool forReading) override
        {
            lastForReading = forReading;
            return checkAnswer;
        }
        bool RequestAccess(char const*, bool forReading) override
        {
            lastForReading = forReading;
            return requestAnswer;
        }
        bool UsesRequestAccess() override { return usesRequest; }
        void ReportWriteFailure(char const*, int) override {}
        // 0 permits the open and 1 refuses it, the opposite sense of requestAnswer, where true
        // permits.
        int checkAnswer = 0;
        bool requestAnswer = true;
        // Selects which of the two questions decides: false leaves it to CheckAccess, true to
        // RequestAccess.
        bool usesRequest = false;
        bool lastForReading = false;
    } reporter;
    std::string const path = folder.File("guarded.bin");
    WriteAll(path, Bytes{1});
    ReporterScope scope(&reporter);
    MFile file;
    reporter.checkAnswer = 1;
    EXPECT_FALSE(file.OPEN_READ(path.c_str()));
    EXPECT_TRUE(reporter.lastForReading);
    reporter.checkAnswer = 0;
    EXPECT_TRUE(file.OPEN_READ(path.c_str()));
    reporter.usesRequest = true;
    reporter.requestAnswer = false;
    // The reporter has to be asked before the file is opened, because opening for writing would
    // already empty it. The single byte checked below shows that order.
    EXPECT_FALSE(file.OPEN_WRITE(path.c_str()));
    EXPECT_FALSE(reporter.lastForReading);
    // Refused without touching the file.
    EXPECT_EQ(ReadAll(path), Bytes{1});
    reporter.requestAnswer = true;
    EXPECT_TRUE(file.OPEN_UPDATE(path.c_str()));
    // An update counts as writing for the reporter, although the file can be read in that mode
    // too.
    EXPECT_FALSE(reporter.lastForReading);
    file.CLOSE();
}

TEST_F(MFileTest, CopyWholeAndCounted)
{
    std::string const sourcePath = folder.File("source.bin");
    std::string const targetPath = folder.File("target.bin");
    Bytes const data = Pattern(200000);
    WriteAll(sourcePath, data);
    {
        MFile source, target;
        ASSERT_TRUE(source.OPEN_READ(sourcePath.c_str()));
        ASSERT_TRUE(target.OPEN_WRITE(targetPath.c_str()));
        EXPECT_TRUE(target.COPY(source));
        EXPECT_TRUE(target.CLOSE());
        EXPECT_EQ(ReadAll(targetPath), data);
    }
    {
        MFile source, target(1000);
        ASSERT_TRUE(source.OPEN_READ(sourcePath.c_str()));
        ASSERT_TRUE(source.SEEK(10, 0));
        ASSERT_TRUE(target.OPEN_WRITE(targetPath.c_str()));
        EXPECT_EQ(target.COPY(source, 0), 0);
        // A negative count is an error, answered by -1, while 0 is a valid request that copies
        // nothing. Neither moves the source, as the bytes compared at the end show.
        EXPECT_EQ(target.COPY(source, -1), -1);
        // The counted copy starts at the current position of the source, 10, and leaves it behind
        // the last byte copied, so the next call goes on from 5565.
        EXPECT_EQ(target.COPY(source, 5555), 5555);
        // Only what is left is copied.
        EXPECT_EQ(target.COPY(source, 1000000), 200000 - 10 - 5555);
        EXPECT_TRUE(target.CLOSE());
        EXPECT_EQ(ReadAll(targetPath), Bytes(data.begin() + 10, data.end()));
    }
    {
        // A write that falls short fails the copy.
        MFile source, target;
        ASSERT_TRUE(source.OPEN_READ(sourcePath.c_str()));
        // The target is open for reading only, so its writes take nothing and both kinds of copy
        // have to report it, one with false and the other with -1.
        ASSERT_TRUE(target.OPEN_READ(sourcePath.c_str()));
        EXPECT_FALSE(target.COPY(source));
        // The failed copy may have moved the source, so it is set back to give the counted copy
        // bytes to read.
        ASSERT_TRUE(source.SEEK(0, 0));
        EXPECT_EQ(target.COPY(source, 10), -1);
    }
}

} // namespace
