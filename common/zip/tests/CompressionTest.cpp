/*
 * Tests three layers over zlib: the streaming GzipEncoder and GzipDecoder, the TrevZip functions
 * for flagged blocks, and the TrevSDK functions for vectors. Results are held against zlib's own
 * calls and python's zlib module as well as round trips, so an encoder and decoder that share a
 * mistake do not pass unnoticed. Both flagged forms have one layout: a byte of 1, a four-byte
 * little-endian length and a zlib stream, or a byte of 0 and the plain data.
 */
#include "ZipTestSupport.h"
#include "common/zip/CompressedBlock.h"
#include "common/zip/CompressedVector.h"
#include "common/zip/GzipDecoder.h"
#include "common/zip/GzipEncoder.h"

#include <stdexcept>
#include <zlib.h>

namespace
{

using namespace ZipTestSupport;
using TrevZip::GzipDecoder;
using TrevZip::GzipEncoder;

std::vector<unsigned char> _Bytes(std::string const& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Feeds `input` in chunks of `chunk` bytes and returns the joined output.
template <class Coder>
std::vector<unsigned char> _Stream(Coder& coder, std::vector<unsigned char> const& input, std::size_t chunk)
{
    // Each call to the coder replaces the contents of `out`, so its bytes are moved to `all`
    // before the next one. Ten bytes in chunks of 3 go in as 3, 3, 3 and 1. `chunk` must not be 0,
    // or the loop would never advance; empty input goes straight to Finish, since Process refuses
    // an empty buffer.
    std::vector<unsigned char> all, out;
    for (std::size_t at = 0; at < input.size(); at += chunk)
    {
        coder.Process(out, input.data() + at, std::min(chunk, input.size() - at));
        all.insert(all.end(), out.begin(), out.end());
    }
    coder.Finish(out);
    all.insert(all.end(), out.begin(), out.end());
    return all;
}

std::vector<unsigned char> _ZlibCompress(std::vector<unsigned char> const& input, int level)
{
    // compressBound is zlib's upper limit for the compressed size, so the buffer cannot be too
    // small. compress2 takes that capacity in `length` and leaves the real size there, to which
    // the vector is then cut.
    uLongf length = compressBound(input.size());
    std::vector<unsigned char> out(length);
    EXPECT_EQ(compress2(out.data(), &length, input.data(), input.size(), level), Z_OK);
    out.resize(length);
    return out;
}

// One row pairs an encoder level with the zlib level it must behave like, and sets how finely
// input and output are cut up.
struct StreamCase
{
    char const* what; // what the row probes
    GzipEncoder::CompressionLevel level;
    int zlibLevel;        // the level the table selects
    unsigned long buffer; // work buffer size of both coders
    std::size_t chunk;    // input chunk size
};

// Test names and failure messages show the row's purpose, not its bytes.
inline void PrintTo(StreamCase const& row, std::ostream* os)
{
    *os << row.what;
}

class GzipStream : public testing::TestWithParam<StreamCase>
{
};

TEST_P(GzipStream, EncodesLikeZlibAndDecodesBack)
{
    StreamCase const& c = GetParam();
    // Text that compresses well followed by random bytes that hardly do, so one stream exercises
    // both.
    std::vector<unsigned char> const input = _Bytes(TextBytes(150000) + RandomBytes(20000, 12));
    GzipEncoder encoder(c.level, c.buffer);
    std::vector<unsigned char> const encoded = _Stream(encoder, input, c.chunk);
    // Equal bytes are expected when the whole input goes in as one chunk. Level 0 is left out
    // because the way zlib cuts stored data into blocks depends on the output space it is given.
    if (c.chunk >= input.size() && c.zlibLevel != 0)
    {
        EXPECT_EQ(encoded, _ZlibCompress(input, c.zlibLevel)) << "one chunk gives zlib's one-call bytes";
    }

    // zlib's own uncompress judges the encoder first, so the decoder further down starts from a
    // stream known to be right. `length` is the capacity going in and the size produced coming
    // out.
    uLongf length = input.size();
    std::vector<unsigned char> check(length);
    ASSERT_EQ(uncompress(check.data(), &length, encoded.data(), encoded.size()), Z_OK);
    EXPECT_EQ(check, input);

    // The decoder gets the row's buffer and chunk size too, so the tiny rows cut the compressed
    // side just as finely.
    GzipDecoder decoder(c.buffer);
    EXPECT_EQ(_Stream(decoder, encoded, c.chunk), input);
}

// The rows vary one thing at a time where possible: work buffers from one byte to 64 KiB, enum
// values outside the table that must fall back to the default level, and input in chunks. `what`
// becomes part of the test name here, where GoogleTest accepts letters, digits and underscores,
// and names have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, GzipStream,
    testing::Values(StreamCase{"level13_is_zlib_9", GzipEncoder::Level9, 9, 4096, 1 << 20},
                    StreamCase{"best_small_buffer", GzipEncoder::BestCompression, 9, 100, 1 << 20},
                    StreamCase{"no_compression", GzipEncoder::NoCompression, 0, 65536, 1 << 20},
                    StreamCase{"default_one_byte_buffer", GzipEncoder::DefaultCompression, -1, 1, 1 << 20},
                    StreamCase{"fastest", GzipEncoder::BestSpeed, 1, 1000, 1 << 20},
                    StreamCase{"value8_is_zlib_4", GzipEncoder::Level4, 4, 333, 1 << 20},
                    StreamCase{"unknown_value_is_default", static_cast<GzipEncoder::CompressionLevel>(99), -1,
                               8192, 1 << 20},
                    StreamCase{"value14_past_the_table_is_default",
                               static_cast<GzipEncoder::CompressionLevel>(14), -1, 8192, 1 << 20},
                    StreamCase{"level6_in_chunks", GzipEncoder::Level6, 6, 512, 1000},
                    StreamCase{"tiny_chunks_tiny_buffer", GzipEncoder::Level1, 1, 7, 3}),
    [](testing::TestParamInfo<StreamCase> const& info) { return std::string(info.param.what); });

TEST(GzipStreamErrors, MisuseThrowsItsMessage)
{
    // Takes exactly a std::range_error with this very message. A call that returns is reported as
    // a failure, and an exception of another type leaves the lambda and fails the test.
    auto expectRange = [](auto&& call, char const* message) {
        try
        {
            call();
            ADD_FAILURE() << "no exception, expected " << message;
        }
        catch (std::range_error const& error)
        {
            EXPECT_STREQ(error.what(), message);
        }
    };
    expectRange([] { GzipDecoder decoder(0); }, "Buffer size cannot be 0");
    expectRange([] { GzipEncoder encoder(GzipEncoder::Level1, 0); }, "Buffer size cannot be 0");
    // zlib counts buffer space in a 32-bit unsigned int, so 2^32 is the first size it cannot
    // express. Writing it as 1ul << 32 relies on the 64-bit unsigned long of this platform.
    expectRange([] { GzipDecoder decoder(1ul << 32); }, "Buffer size is too large for zlib");
    expectRange([] { GzipEncoder encoder(GzipEncoder::Level1, 1ul << 32); },
                "Buffer size is too large for zlib");
    GzipEncoder encoder(GzipEncoder::Level1, 64);
    GzipDecoder decoder(64);
    // Filled beforehand so that the check for an empty vector after the first refused call means
    // something.
    std::vector<unsigned char> out{1, 2, 3};
    unsigned char byte = 0;
    expectRange([&] { encoder.Process(out, &byte, 0); }, "input buffer is empty");
    EXPECT_TRUE(out.empty()) << "out is cleared first";
    expectRange([&] { decoder.Process(out, &byte, 0); }, "input buffer is empty");
    // The pointer leads to a single byte, so the size has to be refused before any input is
    // touched. The same two coders serve all these calls, which shows that a refused one leaves
    // them able to report the next.
    expectRange([&] { encoder.Process(out, &byte, 1ul << 32); }, "input buffer too large for zlib");
    expectRange([&] { decoder.Process(out, &byte, 1ul << 32); }, "input buffer too large for zlib");
}

TEST(GzipStreamErrors, DamagedAndTruncatedStreamsEnd)
{
    std::vector<unsigned char> const input = _Bytes(TextBytes(10000));
    std::vector<unsigned char> encoded = _ZlibCompress(input, 6);
    std::vector<unsigned char> out;

    GzipDecoder garbage(256);
    std::vector<unsigned char> const junk = _Bytes("definitely not zlib data");
    // The text fails as a zlib header at once: the low four bits of 'd', 0x64, are 4, where zlib
    // requires method 8.
    EXPECT_THROW(garbage.Process(out, junk.data(), junk.size()), std::runtime_error);

    GzipDecoder truncated(256);
    // Half a stream is no error for Process, since more input could still follow. Finish is the
    // call that knows nothing more will come and has to report the missing end.
    truncated.Process(out, encoded.data(), encoded.size() / 2);
    EXPECT_THROW(truncated.Finish(out), std::runtime_error);

    // A stream that asks for a preset dictionary: header with FDICT set.
    std::vector<unsigned char> const dictionary = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x00};
    // The header is otherwise valid: 0x78BB is 31 times 997, as zlib's header check demands. So
    // the refusal comes from the request for a dictionary and not from a malformed header.
    GzipDecoder needsDictionary(256);
    EXPECT_THROW(needsDictionary.Process(out, dictionary.data(), dictionary.size()), std::runtime_error);

    GzipEncoder encoder(GzipEncoder::Level9, 128);
    // The output is not looked at here; the call gives the encoder something to finish, and the
    // first Finish below overwrites `out`.
    encoder.Process(out, input.data(), input.size());
    encoder.Finish(out);
    // Finish may be repeated: the stream has ended, so this call clears `out` and leaves it empty,
    // while new input after the end throws.
    encoder.Finish(out);
    EXPECT_TRUE(out.empty()) << "a second Finish adds nothing";
    EXPECT_THROW(encoder.Process(out, input.data(), 10), std::runtime_error) << "no input after the end";

    GzipDecoder trailing(100);
    std::vector<unsigned char> withTrailer = encoded;
    withTrailer.insert(withTrailer.end(), {'x', 'y', 'z'});
    // The large chunk hands the three extra bytes over in the same Process call as the end of the
    // stream, so the decoder itself has to stop at that end.
    EXPECT_EQ(_Stream(trailing, withTrailer, 1 << 20), input) << "bytes after the stream are ignored";
}

TEST(GzipDecoderRounds, ProcessGivesAllOutputOfTheInputFedSoFar)
{
    // A small work buffer must not hold output back until a later call: after each chunk, the decoder with
    // 16 bytes of buffer has given what one with a buffer larger than the whole output has.
    std::vector<unsigned char> const input = _Bytes(TextBytes(20000));
    std::vector<unsigned char> const encoded = _ZlibCompress(input, 9);
    GzipDecoder small(16);
    // With room for far more than 20000 bytes, this decoder never has to hold output back for lack
    // of space, which makes it the measure for the small one.
    GzipDecoder large(1 << 20);
    std::vector<unsigned char> smallAll, largeAll, out;
    for (std::size_t at = 0; at < encoded.size(); ++at)
    {
        small.Process(out, encoded.data() + at, 1);
        smallAll.insert(smallAll.end(), out.begin(), out.end());
        large.Process(out, encoded.data() + at, 1);
        largeAll.insert(largeAll.end(), out.begin(), out.end());
        // Compared after each input byte and not just at the end, where output delivered late
        // would already have caught up. The assertion stops at the first byte where the two
        // differ.
        ASSERT_EQ(smallAll.size(), largeAll.size()) << "after byte " << at;
    }
    // Finish is not called: Process alone must have given the complete output.
    EXPECT_EQ(smallAll, input);
}

TEST(CompressedBlock, ZerosCompressAndComeBack)
{
    std::vector<unsigned char> const zeros(100, 0);
    std::unique_ptr<unsigned char[]> block;
    unsigned long blockSize = 0;
    // The last argument is the size the input has to exceed before compression is tried; 100 bytes
    // are above 10.
    ASSERT_TRUE(TrevZip::Compress(block, blockSize, zeros.data(), zeros.size(), 10));
    ASSERT_GT(blockSize, 5u);
    EXPECT_EQ(block[0], 1);
    // Bytes 1 to 4 hold the original length, lowest byte first, so here they are 100, 0, 0 and 0.
    EXPECT_EQ(block[1] | (block[2] << 8) | (block[3] << 16) | (block[4] << 24), 100);
    std::unique_ptr<unsigned char[]> back;
    unsigned long backSize = 0;
    ASSERT_TRUE(TrevZip::Decompress(back, backSize, block.get(), blockSize));
    ASSERT_EQ(backSize, 100u);
    EXPECT_EQ(std::vector<unsigned char>(back.get(), back.get() + backSize), zeros);
}

TEST(CompressedBlock, CompressesAtLevel9AndOnlyBelowNineTenths)
{
    // Random bytes followed by zeros: the compressed length falls slowly as the zeros grow, so some
    // lengths land on either side of nine tenths of the input.
    bool sawCompressed = false, sawStored = false;
    // Each round adds two zeros to the same 1000 random bytes, small enough steps to come close to
    // the limit from both sides.
    for (std::size_t zeros = 0; zeros <= 400; zeros += 2)
    {
        std::string const text = RandomBytes(1000, 7) + std::string(zeros, '\0');
        std::vector<unsigned char> const input = _Bytes(text);
        std::vector<unsigned char> const best = _ZlibCompress(input, 9);
        // The product is cut to a whole number: 1000 bytes of input give a limit of 900, and a
        // stream of exactly 900 bytes does not pay, because the comparison is strict. The five
        // header bytes are not part of the comparison.
        unsigned long const limit = static_cast<unsigned long>(0.9 * static_cast<double>(input.size()));
        bool const pays = best.size() < limit;
        std::unique_ptr<unsigned char[]> block;
        unsigned long blockSize = 0;
        ASSERT_EQ(TrevZip::Compress(block, blockSize, input.data(), input.size(), 0), pays) << zeros;
        if (pays)
        {
            sawCompressed = true;
            // Flag and length take five bytes in front of the stream, which must match zlib's
            // level 9 byte for byte.
            ASSERT_EQ(blockSize, best.size() + 5) << zeros;
            EXPECT_EQ(std::vector<unsigned char>(block.get() + 5, block.get() + blockSize), best) << zeros;
        }
        else
        {
            sawStored = true;
            // A stored block is the input behind a single flag byte; no length is kept, as the
            // block's size already tells it.
            EXPECT_EQ(blockSize, input.size() + 1) << zeros;
            EXPECT_EQ(block[0], 0) << zeros;
        }
    }
    // Without both outcomes the loop would have tested one side of the limit and said nothing
    // about the other.
    EXPECT_TRUE(sawCompressed);
    EXPECT_TRUE(sawStored);
}

// An input for which Compress must answer false, with the size it has to exceed before compression
// is tried.
struct StoredCase
{
    char const* what;
    std::string data;
    unsigned long minSize;
};

// Test names and failure messages show the row's purpose, not its bytes.
inline void PrintTo(StoredCase const& row, std::ostream* os)
{
    *os << row.what;
}

class CompressedBlockStored : public testing::TestWithParam<StoredCase>
{
};

TEST_P(CompressedBlockStored, StoresWhenCompressionDoesNotPay)
{
    StoredCase const& c = GetParam();
    std::unique_ptr<unsigned char[]> block;
    unsigned long blockSize = 0;
    // False means stored rather than failed: the block is complete, and Decompress below must
    // restore the data from it. An empty input gives a block of one byte, the flag 0.
    EXPECT_FALSE(TrevZip::Compress(block, blockSize, reinterpret_cast<unsigned char const*>(c.data.data()),
                                   c.data.size(), c.minSize))
        << c.what;
    ASSERT_EQ(blockSize, c.data.size() + 1);
    EXPECT_EQ(block[0], 0);
    std::unique_ptr<unsigned char[]> back;
    unsigned long backSize = 0;
    ASSERT_TRUE(TrevZip::Decompress(back, backSize, block.get(), blockSize));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get()), backSize), c.data);
}

// A hundred equal letters would compress well, so that row is stored purely because 100 is not
// above its minSize of 100. For three letters the limit is 2 bytes, less than the header and
// checksum of a zlib stream alone. The random rows are above minSize but do not shrink.
INSTANTIATE_TEST_SUITE_P(Table, CompressedBlockStored,
                         testing::Values(StoredCase{"eight random bytes", RandomBytes(8, 1), 0},
                                         StoredCase{"random kilobytes", RandomBytes(5000, 2), 0},
                                         StoredCase{"not above minSize", std::string(100, 'a'), 100},
                                         StoredCase{"tiny input with no room", std::string(3, 'a'), 0},
                                         StoredCase{"empty", std::string(), 0}),
                         CaseName<StoredCase>);

TEST(CompressedBlock, DamagedBlocksAnswerFalseWithoutHugeAllocation)
{
    std::vector<unsigned char> const text = _Bytes(TextBytes(20000));
    std::unique_ptr<unsigned char[]> block;
    unsigned long blockSize = 0;
    ASSERT_TRUE(TrevZip::Compress(block, blockSize, text.data(), text.size(), 0));
    // An intact block that the rows below copy and then damage in one place each, so each failure
    // has a single cause.
    std::vector<unsigned char> good(block.get(), block.get() + blockSize);

    struct Row
    {
        char const* what;
        std::vector<unsigned char> block;
    };
    std::vector<Row> rows = {{"empty", {}}, {"unknown flag", {2, 1, 2, 3}}, {"short header", {1, 0, 1}}};
    Row hugeLength{"length far beyond the data", good};
    // The length now claims 4294967295 bytes for a short stream; the answer has to be false before
    // anything of that size is allocated.
    hugeLength.block[1] = hugeLength.block[2] = hugeLength.block[3] = hugeLength.block[4] = 0xFF;
    rows.push_back(hugeLength);
    Row longer{"length one more than the data", good};
    // 20000 is 0x4E20, so adding or taking 1 changes the low byte alone, without a carry into the
    // next one. The stream stays intact in both rows, and the mismatch with the length is what
    // must be noticed.
    longer.block[1] += 1;
    rows.push_back(longer);
    Row shorter{"length one less than the data", good};
    shorter.block[1] -= 1;
    rows.push_back(shorter);
    Row truncated{"cut stream", good};
    // Flag and length survive the cut, so the fault shows up while the stream is being decoded.
    truncated.block.resize(good.size() / 2);
    rows.push_back(truncated);
    Row corrupt{"corrupt stream", good};
    // Byte 5 is the first one after the header; turning its bits over spoils the start of the zlib
    // stream.
    corrupt.block[5] ^= 0xFF;
    rows.push_back(corrupt);

    for (Row const& row : rows)
    {
        // Pointer and size start with other values, so the checks below prove that a failed call
        // resets both.
        std::unique_ptr<unsigned char[]> out(new unsigned char[1]);
        unsigned long outSize = 99;
        EXPECT_FALSE(TrevZip::Decompress(out, outSize, row.block.data(), row.block.size())) << row.what;
        EXPECT_EQ(out, nullptr) << row.what;
        EXPECT_EQ(outSize, 0u) << row.what;
    }
}

TEST(CompressedVector, FlaggedRoundTripAndFailures)
{
    std::string const text = TextBytes(30000);
    std::vector<signed char> const in(text.begin(), text.end());
    // Level 0 gives a result larger than its input and is still flagged 1: unlike
    // TrevZip::Compress, this function does not weigh whether compression pays.
    for (int level : {-1, 0, 1, 9})
    {
        std::vector<signed char> block, back;
        ASSERT_TRUE(TrevSDK::FileIO::Zip::Compress(block, in, level));
        EXPECT_EQ(block[0], 1);
        // The vector keeps no spare memory from the larger buffer that compression needs.
        EXPECT_EQ(block.capacity(), block.size());
        ASSERT_TRUE(TrevSDK::FileIO::Zip::Decompress(back, block));
        EXPECT_EQ(back, in) << level;
    }
    std::vector<signed char> out{1, 2};
    // zlib knows the levels -1 to 9. On 42 the function answers false but still fills `out` with a
    // stored block, replacing the two old bytes, and Decompress must accept that block.
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Compress(out, in, 42)) << "zlib refuses the level";
    ASSERT_EQ(out.size(), in.size() + 1);
    EXPECT_EQ(out[0], 0);
    std::vector<signed char> back;
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Decompress(back, out));
    EXPECT_EQ(back, in);

    // As signed char, -1 is the byte 0xFF, so the fourth row claims the largest possible length in
    // front of two bytes of stream. The third promises 5 bytes and has no stream at all.
    struct Row
    {
        char const* what;
        std::vector<signed char> block;
    } const rows[] = {
        {"empty", {}},
        {"flag 2", {2, 0, 0, 0, 0, 0}},
        {"only the header", {1, 5, 0, 0, 0}},
        {"length beyond the data", {1, -1, -1, -1, -1, 0x78, 0x01}},
        {"not zlib", {1, 3, 0, 0, 0, 'a', 'b', 'c'}},
    };
    for (Row const& row : rows)
    {
        // Starts with one element so that clearing on failure can be seen.
        std::vector<signed char> result{7};
        EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress(result, row.block)) << row.what;
        EXPECT_TRUE(result.empty()) << row.what;
    }
}

TEST(CompressedVector, PlainStreamRoundTrip)
{
    std::string const text = TextBytes(5000);
    std::vector<signed char> const in(text.begin(), text.end());
    std::vector<signed char> stream;
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Compress2(stream, in, 9));
    // Both overloads write into the same vector, and what this second one leaves there is decoded
    // below.
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Compress2(stream, in.data(), in.size(), 9));
    // A plain stream carries neither flag nor length, so the caller has to know the size and
    // provide a vector of exactly that many bytes.
    std::vector<signed char> out(in.size());
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Decompress2(out, stream));
    EXPECT_EQ(out, in);
    std::vector<signed char> tooLong(in.size() + 1);
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress2(tooLong, stream)) << "fewer bytes than expected";
    EXPECT_EQ(tooLong.size(), in.size() + 1) << "out keeps its size";
    std::vector<signed char> tooShort(in.size() - 1);
    // One byte too few fails just as one too many does: the size is an exact expectation, not an
    // upper limit.
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress2(tooShort, stream));
    std::vector<signed char> raw(in.size());
    EXPECT_TRUE(TrevSDK::FileIO::Zip::Decompress2(raw.data(), raw.size(), stream.data(), stream.size()));
    EXPECT_EQ(raw, in);
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress2(raw.data(), raw.size(), stream.data(), 0));
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress2(out, std::vector<signed char>{}));
    // An empty payload needs no room: no array at all is enough for it, but not for a longer one.
    std::vector<signed char> emptyStream;
    // The stream of an empty payload is not empty itself, since zlib still writes a header and a
    // checksum; that sets it apart from the empty inputs refused above.
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Compress2(emptyStream, std::vector<signed char>{}, 9));
    EXPECT_TRUE(TrevSDK::FileIO::Zip::Decompress2(nullptr, 0, emptyStream.data(), emptyStream.size()));
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Decompress2(nullptr, 1, emptyStream.data(), emptyStream.size()));

    std::vector<signed char> failed{1, 2, 3};
    // There is no flag byte here to mark stored data, so a refused level leaves no usable result:
    // the vector is emptied and its memory given up, where Compress would fall back to storing.
    EXPECT_FALSE(TrevSDK::FileIO::Zip::Compress2(failed, in, 42));
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(failed.capacity(), 0u);
}

class CompressionWithPython : public TempFolderTest
{
};

TEST_F(CompressionWithPython, BuffersRoundTripWithPythonZlib)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // Mostly text, so the block function finds compression worthwhile, with random bytes at the
    // end that barely shrink.
    std::string const text = TextBytes(40000) + RandomBytes(3000, 21);
    WriteFile(Path("plain.bin"), text);

    // Ours to python: the flagged vector, the flagged block and the stream encoder.
    std::vector<signed char> const in(text.begin(), text.end());
    std::vector<signed char> flagged;
    ASSERT_TRUE(TrevSDK::FileIO::Zip::Compress(flagged, in, 6));
    WriteFile(Path("flagged.bin"), std::string(flagged.begin(), flagged.end()));
    std::unique_ptr<unsigned char[]> block;
    unsigned long blockSize = 0;
    ASSERT_TRUE(TrevZip::Compress(block, blockSize, reinterpret_cast<unsigned char const*>(text.data()),
                                  text.size(), 0));
    WriteFile(Path("block.bin"), std::string(reinterpret_cast<char*>(block.get()), blockSize));
    GzipEncoder encoder(GzipEncoder::BestSpeed, 1000);
    // Chunks of 4096 bytes against a work buffer of 1000, so a single Process call may have to
    // drain the buffer several times.
    std::vector<unsigned char> const streamed = _Stream(encoder, _Bytes(text), 4096);
    WriteFile(Path("stream.bin"), std::string(streamed.begin(), streamed.end()));

    // '<I' reads four bytes as a little-endian unsigned number, which pins down the byte order of
    // the length field independently of this machine. The script then writes a plain stream and a
    // flagged block of the same text for the opposite direction.
    std::string const script = R"(
import struct, sys, zlib
folder = sys.argv[1]
plain = open(folder + '/plain.bin', 'rb').read()
for name in ('flagged.bin', 'block.bin'):
    data = open(folder + '/' + name, 'rb').read()
    assert data[0] == 1, name
    assert struct.unpack('<I', data[1:5])[0] == len(plain), name
    assert zlib.decompress(data[5:]) == plain, name
assert zlib.decompress(open(folder + '/stream.bin', 'rb').read()) == plain
open(folder + '/py-stream.bin', 'wb').write(zlib.compress(plain, 7))
open(folder + '/py-flagged.bin', 'wb').write(b'\x01' + struct.pack('<I', len(plain)) + zlib.compress(plain, 9))
print('ok')
)";
    CommandResult const result = RunPython(Path("zlib.py"), script, {Folder().string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "ok\n");

    // Python's to ours.
    std::string const pyStream = ReadFile(Path("py-stream.bin"));
    // Sized from the original text, because the stream from python does not tell how long its
    // content is.
    std::vector<signed char> out(text.size());
    ASSERT_TRUE(
        TrevSDK::FileIO::Zip::Decompress2(out, std::vector<signed char>(pyStream.begin(), pyStream.end())));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    GzipDecoder decoder(777);
    // The decoder reads the same stream in pieces of 1000 bytes that do not line up with its
    // buffer of 777.
    EXPECT_EQ(_Stream(decoder, _Bytes(pyStream), 1000), _Bytes(text));
    std::string const pyFlagged = ReadFile(Path("py-flagged.bin"));
    std::vector<signed char> back;
    ASSERT_TRUE(
        TrevSDK::FileIO::Zip::Decompress(back, std::vector<signed char>(pyFlagged.begin(), pyFlagged.end())));
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
    std::unique_ptr<unsigned char[]> blockBack;
    unsigned long blockBackSize = 0;
    // The block function reads the very bytes the vector function has just accepted, so the two
    // flagged forms are shown to be interchangeable.
    ASSERT_TRUE(TrevZip::Decompress(blockBack, blockBackSize,
                                    reinterpret_cast<unsigned char const*>(pyFlagged.data()),
                                    pyFlagged.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blockBack.get()), blockBackSize), text);
}

} // namespace
