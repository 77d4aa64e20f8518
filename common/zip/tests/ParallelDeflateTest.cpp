/*
 * Deflates mixed data in pieces and judges the output with zlib alone: it must inflate as one raw
 * stream, match the input's size and CRC-32, and stay nearly as small as a serial compression. A
 * write callback that answers false must surface as an exception. The last test takes the same
 * road through MZipArchive::AddFile and reads the archive back, first with MZipArchive and then,
 * if present, with python3.
 */
#include "ParallelDeflate.h"
#include "ZipArchiveHelpers.h"

#include <zlib.h>

namespace
{

using namespace ZipTestSupport;
using ParallelDeflate::kMinimumSize;
using ParallelDeflate::kPieceSize;

// Text with numbers (like a model part) and runs of random bytes, with repeats that reach back
// across piece boundaries.
std::string MixedBytes(std::size_t n)
{
    std::string const noise = RandomBytes(3000, 5);
    std::string bytes;
    bytes.reserve(n + 64);
    for (unsigned i = 0; bytes.size() < n; ++i)
    {
        bytes += "<vertex x=\"" + std::to_string(i % 977 * 0.125) + "\" y=\"" + std::to_string(i * 7 % 1013) + "\"/>\n";
        // Noise goes in at every 500th row, from offsets 0, 500, 1000 and 1500 in turn, so row
        // 2000 repeats the noise of row 0. The furthest slice ends at 2200, within the 3000 bytes.
        if (i % 500 == 0)
            bytes += noise.substr(i % 2000, 700);
    }
    // The last row may overshoot n, so the text is cut to the exact size; for n = 1 only the first
    // '<' is left.
    bytes.resize(n);
    return bytes;
}

// Inflates in a single call, which works because the whole input and enough output space are at
// hand. Returns what was really produced, so a wrong length shows up in the caller's comparison.
std::string Inflated(std::string const& deflated, std::size_t expected)
{
    z_stream stream{};
    // Negative window bits select raw deflate data, without zlib header and checksum, as zip
    // entries hold it.
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    // The spare byte lets a stream that is one byte too long show its extra byte, instead of just
    // filling the buffer.
    std::string out(expected + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << "one stream with one final block";
    EXPECT_EQ(stream.avail_in, 0u) << "nothing behind the final block";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// Gives the yardstick for the size check. compress2 adds a zlib header and checksum, 6 bytes that
// raw deflate data does not have. With a serial size of 1000000 the pieces may take up to 1001064
// bytes.
std::size_t SerialDeflatedSize(std::string const& data, int level)
{
    // On the way in size is the room in the buffer; compress2 replaces it with the compressed
    // length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<Bytef const*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    return size;
}

class ParallelDeflateTest : public TempFolderTest
{
};

TEST_F(ParallelDeflateTest, PiecesMakeOneStreamOfTheInput)
{
    struct Case
    {
        std::size_t size;
        unsigned threads;
        // -1 selects zlib's default level.
        int level;
    };
    // Batch ends on, just before and just after a piece or batch boundary; one thread and several.
    Case const cases[] = {
        {1, 1, -1},
        {kPieceSize, 3, -1},
        {3 * kPieceSize, 3, 1},
        {3 * kPieceSize + 1, 3, 9},
        {7 * kPieceSize - 1, 2, -1},
        {5 * kPieceSize + 12345, 1, 6},
        {9 * kPieceSize + 77, 4, -1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.threads << " threads, level " << c.level);
        std::string const data = MixedBytes(c.size);
        WriteFile(Path("in.bin"), data);
        std::FILE* file = std::fopen(Path("in.bin").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string deflated;
        // The callback appends without a lock, so the check below holds only if the pieces arrive
        // one at a time and in input order.
        ParallelDeflate::Result const result =
            ParallelDeflate::Deflate(file, c.level, c.threads, [&](unsigned char const* bytes, std::size_t n) {
                deflated.append(reinterpret_cast<char const*>(bytes), n);
                return true;
            });
        std::fclose(file);
        EXPECT_EQ(result.size, data.size());
        // The CRC-32 covers the input, not the deflated bytes, as a zip header needs it.
        EXPECT_EQ(result.crc, crc32(0L, reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size())));
        // Compared inside EXPECT_TRUE so that a mismatch does not print both strings in full.
        EXPECT_TRUE(Inflated(deflated, data.size()) == data);
        // Each piece starts with the window before it, so the pieces compress about as well as one stream
        // (without the window they lose a few tenths of a percent).
        EXPECT_LE(deflated.size(), SerialDeflatedSize(data, c.level) * 1001 / 1000 + 64);
    }
}

TEST_F(ParallelDeflateTest, AFailingWriteStopsTheDeflate)
{
    WriteFile(Path("in.bin"), MixedBytes(3 * kPieceSize));
    std::FILE* file = std::fopen(Path("in.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The callback refuses its very first call. The exception has to reach the calling thread even
    // though two threads are asked for.
    EXPECT_THROW(ParallelDeflate::Deflate(file, -1, 2, [](unsigned char const*, std::size_t) { return false; }),
                 std::runtime_error);
    // The file stays the caller's to close, also after the throw.
    std::fclose(file);
}

TEST_F(ParallelDeflateTest, LargeAddedFilesReadBackEverywhere)
{
    // Entries below and above the size deflated in pieces, at the levels callers use.
    std::vector<Entry> const entries = {
        {"small.xml", MixedBytes(kMinimumSize - 1), -1},
        {"model.xml", MixedBytes(kMinimumSize + 3 * kPieceSize + 5), -1},
        {"fast.xml", MixedBytes(kMinimumSize), 1},
        {"stored.bin", MixedBytes(kMinimumSize), 0},
    };
    {
        MZipArchive archive(false);
        ASSERT_TRUE(archive.OpenArchiveWrite(Path("big.zip").c_str(), false));
        for (Entry const& entry : entries)
        {
            // One source file is overwritten for each entry, so AddFile must have finished reading
            // it when it returns.
            WriteFile(Path("part.src"), entry.data);
            ASSERT_TRUE(archive.AddFile(Path("part.src").c_str(), entry.name.c_str(), entry.level, nullptr))
                << entry.name;
        }
        ASSERT_TRUE(archive.CloseArchive());
    }
    // Runs before the python3 check, so the archive is read back even where the test is then
    // skipped.
    ExpectArchiveHolds(Path("big.zip"), entries);
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // testzip reads each entry and checks its CRC-32, answering None if all match. The listing
    // then shows name, size and method, in archive order.
    std::string const script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(' '.join('%s:%d:%d' % (i.filename, i.file_size, i.compress_type) for i in z.infolist()))
)";
    CommandResult const listed = RunPython(Path("list.py"), script, {Path("big.zip")});
    EXPECT_EQ(listed.status, 0) << listed.output;
    // Method 0 is stored and 8 is deflated, so level 0 has to give an entry that is really stored.
    // Entries are joined by single blanks, and print adds the final newline.
    std::string expected;
    for (Entry const& entry : entries)
        expected += (expected.empty() ? "" : " ") + entry.name + ":" + std::to_string(entry.data.size()) + ":" +
                    (entry.level == 0 ? "0" : "8");
    EXPECT_EQ(listed.output, expected + "\n");
}

} // namespace
