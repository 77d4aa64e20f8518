/*
 * Exercises the binary blob streams in memory and on disk: bit packing, byte order and widths of
 * values, short reads and writes, and the state after Close. The memory tests mostly write through
 * a MemoryBlob, take the raw bytes out of its store and read them back through an MSAXBlobRead
 * over the same bytes. Bits are written and read between matching start and stop calls, because a
 * group of bits is stored in whole 8-byte words. The file tests write a temporary file, reopen it
 * and let Python decode the same layout as an independent check.
 */
#include "fileio/sax/MFileStreamBinary.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

using SAXTest::BlobStore;

namespace
{

/// A blob written into memory and read back.
struct MemoryBlob
{
    // The order of these members matters: storage is built from store, and write from the address
    // of storage. Members are constructed in this order and destroyed in reverse, so write goes
    // first.
    BlobStore store;
    SAXTest::MemoryBlobWriteStorage storage{store, "b"};
    MSAXBlobWrite write{&storage};

    MSAXStreamBinaryOut& Out() { return *write.GetOutputStream(); }
    std::vector<unsigned char> Bytes() const
    {
        // The map's at() throws when there is no entry "b", so the storage must have made one even
        // if nothing was written, as in the case of 0 bits. The bytes are read while the writer is
        // still open.
        auto const& raw = store.at("b");
        return std::vector<unsigned char>(raw.begin(), raw.end());
    }
};

// Gives the eight bytes that a group of up to 32 bits takes in the blob: the value in the first
// four bytes, lowest byte first, and zeros in the other four. Word(3) is 03 followed by seven
// zeros.
std::vector<unsigned char> Word(std::uint32_t low)
{
    std::vector<unsigned char> bytes(8, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(low >> (8 * i));
    return bytes;
}

} // namespace

TEST(BlobStream, BitPacking)
{
    // Each 8-byte word carries 32 bits, so the size is the number of bits divided by 32, rounded
    // up, times 8. 32 bits fill one word and add no empty one; 33 bits need two words, 16 bytes.
    struct Case
    {
        int bits;
        std::size_t bytes;
    } const cases[] = {{0, 0}, {1, 8}, {31, 8}, {32, 8}, {33, 16}, {64, 16}, {65, 24}};
    for (auto const& c : cases)
    {
        MemoryBlob blob;
        blob.Out().StartWritingBits();
        // Every third bit is set. As 32 is no multiple of 3, the second word starts at another
        // point of the pattern, and swapped or repeated words show up when reading.
        for (int i = 0; i < c.bits; ++i)
            blob.Out().WriteBit(i % 3 == 0);
        blob.Out().StopWritingBits();
        EXPECT_EQ(blob.Bytes().size(), c.bytes) << c.bits << " bits";

        SAXTest::MemoryBlobReadStorage read_storage(blob.store.at("b"), "b");
        MSAXBlobRead read(&read_storage);
        MSAXStreamBinaryIn& in = *read.GetInputStream();
        in.StartReadingBits();
        for (int i = 0; i < c.bits; ++i)
            ASSERT_EQ(in.ReadBit(), i % 3 == 0) << "bit " << i << " of " << c.bits;
        in.StopReadingBits();
    }
}

TEST(BlobStream, OneBitIsOneLittleEndianWord)
{
    MemoryBlob blob;
    blob.Out().StartWritingBits();
    blob.Out().WriteBit(true);
    blob.Out().StopWritingBits();
    EXPECT_EQ(blob.Bytes(), Word(1));
}

TEST(BlobStream, PlainWritesBetweenGroupsComeFirstAndStopDropsUnreadBits)
{
    MemoryBlob blob;
    blob.Out().StartWritingBits();
    blob.Out().WriteBit(true);
    blob.Out() << static_cast<unsigned char>(0xAB);
    blob.Out().WriteBit(true);
    blob.Out().StopWritingBits();
    blob.Out() << std::int16_t(-2);
    // The first bit waits in its word while the plain byte goes straight to the blob, so 0xAB
    // comes first. Both bits then share one word, 1 + 2 = 3, written by StopWritingBits. The int16
    // -2 follows as FE FF.
    std::vector<unsigned char> expected{0xAB};
    auto const word = Word(3);
    expected.insert(expected.end(), word.begin(), word.end());
    expected.push_back(0xFE);
    expected.push_back(0xFF);
    EXPECT_EQ(blob.Bytes(), expected);

    SAXTest::MemoryBlobReadStorage storage(blob.store.at("b"), "b");
    MSAXBlobRead read(&storage);
    MSAXStreamBinaryIn& in = *read.GetInputStream();
    unsigned char byte = 0;
    in >> byte;
    in.StartReadingBits();
    EXPECT_TRUE(in.ReadBit());
    // Only one of the two stored bits has been read. Stopping drops the rest of the word, so the
    // next plain read starts behind all eight bytes, at FE FF.
    in.StopReadingBits();
    std::int16_t tail = 0;
    in >> tail;
    EXPECT_EQ(tail, -2);
}

TEST(BlobStream, BitsOutsideBitModeFail)
{
    MemoryBlob blob;
    // Writing a bit without StartWritingBits throws. The failed calls must add no bytes: the 7
    // written afterwards is read back from the very start of the blob.
    EXPECT_THROW(blob.Out().WriteBit(true), std::out_of_range);
    try
    {
        blob.Out().WriteBit(false);
        ADD_FAILURE() << "no exception";
    }
    catch (std::out_of_range const& error)
    {
        EXPECT_STREQ(error.what(), "bitset set argument out of range");
    }
    blob.Out() << 7;
    SAXTest::MemoryBlobReadStorage storage(blob.store.at("b"), "b");
    MSAXBlobRead read(&storage);
    try
    {
        read.GetInputStream()->ReadBit();
        FAIL() << "no exception";
    }
    catch (std::out_of_range const& error)
    {
        EXPECT_STREQ(error.what(), "bitset test argument out of range");
    }
    int value = 0;
    *read.GetInputStream() >> value; // the failed bit read consumed nothing
    EXPECT_EQ(value, 7);
}

TEST(BlobStream, ValueWidthsAndEncoding)
{
    MemoryBlob blob;
    std::int32_t source = -5;
    // A long takes eight bytes here, so this test rests on a platform with a 64-bit long.
    blob.Out() << 1L;
    EXPECT_EQ(blob.Bytes().size(), 8u);
    blob.Out() << serInt32_t(source);
    EXPECT_EQ(blob.Bytes().size(), 12u);
    blob.Out() << true;
    EXPECT_EQ(blob.Bytes().back(), 0x01);
    blob.Out() << 1.0f << 2.0 << static_cast<unsigned short>(0x1234) << serDouble_t(0.5) << 'z';
    // The 13 bytes so far are 8 for the long, 4 for the int32 and 1 for the bool. Nothing but the
    // values is stored, no type marks and no padding.
    EXPECT_EQ(blob.Bytes().size(), 13u + 4 + 8 + 2 + 8 + 1);
    std::vector<unsigned char> const bytes = blob.Bytes();
    // -5 is 0xFFFFFFFB and 1.0f is 0x3F800000, both stored lowest byte first. The float starts at
    // 13 because the bool occupies byte 12.
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 8, bytes.begin() + 12)),
              (std::vector<unsigned char>{0xFB, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 13, bytes.begin() + 17)),
              (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F}));

    SAXTest::MemoryBlobReadStorage storage(blob.store.at("b"), "b");
    MSAXBlobRead read(&storage);
    MSAXStreamBinaryIn& in = *read.GetInputStream();
    // The blob does not tell which types it holds, so the variables must be read in the order and
    // widths in which the values were written.
    long l = 0;
    std::int32_t i = 0;
    bool b = false;
    float f = 0;
    double d = 0;
    unsigned short us = 0;
    double half = 0;
    char z = 0;
    in >> l >> serInt32_t(i) >> b >> f >> d >> us >> serDouble_t(half) >> z;
    EXPECT_EQ(l, 1);
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(us, 0x1234);
    EXPECT_EQ(half, 0.5);
    EXPECT_EQ(z, 'z');
    // Starts at a value other than zero, so that a read which leaves the variable alone is
    // noticed.
    double after_end = 3;
    in >> after_end; // short read: zero, never indeterminate
    EXPECT_EQ(after_end, 0.0);
}

TEST(BlobStream, ArrayFormsCountWholeElementsAndNonZeroIsTrue)
{
    std::vector<char> five{1, 0, 2, 0, 3};
    SAXTest::MemoryBlobReadStorage storage(five, "b");
    MSAXBlobRead read(&storage);
    short values[3] = {};
    // The result counts elements, not bytes: five bytes hold two shorts, 01 00 and 02 00, and the
    // single byte left over makes no third.
    EXPECT_EQ(read.GetInputStream()->ReadBuffer(values, 3), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);

    // The byte 7 is no valid representation of a bool, so the reader has to turn it into true
    // rather than copy it.
    std::vector<char> flag{7};
    SAXTest::MemoryBlobReadStorage flag_storage(flag, "f");
    MSAXBlobRead flag_read(&flag_storage);
    bool value = false;
    *flag_read.GetInputStream() >> value;
    EXPECT_TRUE(value);

    MemoryBlob blob;
    unsigned long const longs[2] = {1, 2};
    EXPECT_EQ(blob.Out().WriteBuffer(longs, 2), 2);
    EXPECT_EQ(blob.Bytes().size(), 16u);
}

// A read stream reports its storage's size and its storage's file offset,
// which moves as the stream reads.
TEST(BlobStream, InputStreamReportsItsStorageSizeAndOffset)
{
    SAXTest::MemoryBlobReadStorage storage({1, 2, 3, 4, 5}, "b");
    MSAXBlobRead read(&storage);
    char two[2] = {};
    EXPECT_EQ(read.GetInputStream()->ReadBuffer(two, 2), 2);
    EXPECT_EQ(read.GetInputStream()->GetBlobSize(), 5);
    EXPECT_EQ(read.GetInputStream()->GetBlobOffset(), 2);
}

TEST(BlobStream, BlobWriteNotesStorageOnCloseAndReportsShortWrites)
{
    BlobStore store;
    SAXTest::MemoryBlobWriteStorage storage(store, "blob_0001");
    MSAXBlobWrite write(&storage);
    // Name and size are known only once Close has noted them from the storage. Closing also takes
    // the output stream away, so a pointer fetched earlier must not be used after it.
    EXPECT_TRUE(write.GetFileName().empty());
    EXPECT_EQ(write.GetBlobSize(), 0);
    *write.GetOutputStream() << 1 << 2;
    EXPECT_TRUE(write.Close());
    EXPECT_EQ(write.GetFileName(), "blob_0001");
    EXPECT_EQ(write.GetBlobSize(), 8);
    EXPECT_EQ(write.GetOutputStream(), nullptr);

    // The storage takes 6 bytes. The first int uses 4 and the second finds only 2 left; the stream
    // operators return no result to test, so the loss shows as false from Close.
    SAXTest::MemoryBlobWriteStorage full(store, "full", 6);
    MSAXBlobWrite lossy(&full);
    *lossy.GetOutputStream() << 1 << 2; // the second value does not fit
    EXPECT_FALSE(lossy.Close());
}

TEST(FileStreamBinary, RoundTripAndIndependentCheck)
{
    std::string const path = SAXTest::TempPath("blob.bin");
    {
        TrevSAX::MFileStreamBinaryOut out(path);
        out << std::int32_t(-2) << 1.5 << std::uint16_t(513);
        out.StartWritingBits();
        // Bits 0 and 32 are the lowest bits of the first and second word, so both words have the
        // value 1. The 33 bits take 16 bytes, which brings the file to 30.
        for (int i = 0; i < 33; ++i)
            out.WriteBit(i == 0 || i == 32);
        out.StopWritingBits();
        EXPECT_EQ(out.GetPosition(), 4 + 8 + 2 + 16);
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(out.GetSize(), 30);
    }
    // Python's struct module reads the same layout independently.
    std::string output;
    // The "<" selects little-endian values without padding: 4 + 8 + 2 + 8 + 8 = 30 bytes. unpack
    // insists on exactly that length, so a missing or surplus byte fails as well.
    int const status = SAXTest::Run(std::string(TREV_PYTHON3) +
                                        " -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                                        "print(struct.unpack('<idHQQ', d))\" " +
                                        path,
                                    &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "(-2, 1.5, 513, 1, 1)\n");

    TrevSAX::MFileStreamBinaryIn in(path);
    EXPECT_EQ(in.GetBlobSize(), 30);
    std::int32_t i = 0;
    double d = 0;
    std::uint16_t u = 0;
    in >> i >> d >> u;
    EXPECT_EQ(in.GetBlobOffset(), 14);
    in.StartReadingBits();
    for (int bit = 0; bit < 33; ++bit)
        EXPECT_EQ(in.ReadBit(), bit == 0 || bit == 32);
    in.StopReadingBits();
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(u, 513);
    std::remove(path.c_str());
}

// After Close a stream has no file: reads give nothing, an empty write
// gives nothing, a write of bytes gives nothing and fails.
TEST(FileStreamBinary, ClosedStreamsReadAndWriteNothing)
{
    std::string const path = SAXTest::TempPath("closed.bin");
    char bytes[4] = {1, 2, 3, 4};
    {
        TrevSAX::MFileStreamBinaryOut out(path);
        EXPECT_EQ(out.WriteBuffer(bytes, 4), 4);
        // The file is complete at this point; the two writes after it must leave its four bytes as
        // they are, which the comparison at the end confirms.
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(out.WriteBuffer(bytes, 0), 0);
        EXPECT_EQ(out.WriteBuffer(bytes, 4), 0);
    }
    {
        TrevSAX::MFileStreamBinaryIn in(path);
        in.Close();
        EXPECT_EQ(in.ReadBuffer(bytes, 4), 0);
    }
    EXPECT_EQ(SAXTest::ReadFile(path), std::string("\x01\x02\x03\x04", 4));
    std::remove(path.c_str());
}

TEST(FileStreamBinary, FailuresAreReported)
{
    std::string const missing = SAXTest::TempPath("no/such/dir/blob.bin");
    try
    {
        TrevSAX::MFileStreamBinaryIn in(missing);
        FAIL() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MFileOpenRead const& error)
    {
        EXPECT_EQ(error.GetText(), "Failed to open file for reading " + missing);
        EXPECT_EQ(error.GetCode(), 525u);
    }
    // Unlike the reading stream, the writing stream does not throw when the file cannot be opened.
    // Callers have to look at IsOpen, at the count written or at the result of Close.
    TrevSAX::MFileStreamBinaryOut out(missing);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.WriteBuffer("abc", 3), 0);
    EXPECT_FALSE(out.Close());

    if (SAXTest::Run("test -w /dev/full") == 0)
    {
        TrevSAX::MFileStreamBinaryOut full("/dev/full");
        std::vector<char> data(1 << 16, 'x');
        // The count returned here is not tested; what matters is that the lost bytes are reported
        // by Close at the latest.
        full.WriteBuffer(data.data(), static_cast<int>(data.size()));
        EXPECT_FALSE(full.Close()) << "a full device must make Close fail";
    }
}
