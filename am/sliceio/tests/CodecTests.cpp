#include "am/sliceio/M2DArithmeticCoder.h"
#include "am/sliceio/M2DLFSectionIO.h"
#include "am/sliceio/ModelOrder2.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
std::string Hex(std::string const& bytes)
{
    static char const digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Section helpers over one scratch file.
struct SectionFile
{
    std::string path = TrevTest::ScratchPath("lf.bin");
    MFile file;
    M2DLFSectionIO io;

    void OpenWrite()
    {
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        io.SetSectionFiles(nullptr, &file);
    }
    std::string CloseAndRead()
    {
        file.CLOSE();
        return TrevTest::ReadBytes(path);
    }
    void OpenRead(std::string const& bytes)
    {
        TrevTest::WriteBytes(path, bytes);
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        io.SetSectionFiles(&file, nullptr);
    }
};

// Codes `symbols` with one model of n into a file and returns the coded bytes.
std::string EncodeSymbols(unsigned long n, std::vector<unsigned> const& symbols, std::string const& path)
{
    MFile file;
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    {
        M2DArithmeticCoder coder;
        coder.SetOutFile(&file);
        ModelOrder2 model(n);
        model.SetCoder(&coder);
        for (unsigned s : symbols)
            model._Encode(s);
        EXPECT_TRUE(coder.EncodeFinish());
        EXPECT_EQ(coder.GetStreamLength(), coder.GetBitCount() / 8 + (coder.GetBitCount() % 8 != 0));
    }
    file.CLOSE();
    return TrevTest::ReadBytes(path);
}

std::vector<unsigned> DecodeSymbols(unsigned long n, std::size_t count, std::string const& path)
{
    MFile file;
    EXPECT_TRUE(file.OPEN_READ(path.c_str()));
    M2DArithmeticCoder coder;
    coder.SetInFile(&file);
    ModelOrder2 model(n);
    model.SetCoder(&coder);
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < count; ++i)
    {
        unsigned s = 0;
        model.DecodeNext(s);
        out.push_back(s);
    }
    return out;
}
} // namespace

struct LFRow
{
    unsigned long long value;
    bool forced;
    char const* hex;
};

class LFNumberForms : public ::testing::TestWithParam<LFRow>
{
};

// Each value writes its minimal (or forced) form and reads back.
TEST_P(LFNumberForms, WritesAndReadsBack)
{
    LFRow const row = GetParam();
    SectionFile f;
    f.OpenWrite();
    long long count = 0;
    int const length = f.io._EncodeValue(row.value, count, row.forced);
    std::string const bytes = f.CloseAndRead();
    EXPECT_EQ(Hex(bytes), row.hex);
    EXPECT_EQ(length, static_cast<int>(bytes.size()));
    EXPECT_EQ(count, static_cast<long long>(bytes.size()));
    if (!row.forced)
        EXPECT_EQ(M2DLFSectionIO::_GetEncodedSize(static_cast<long long>(row.value)), length);
    f.OpenRead(bytes);
    long long value = -1, remaining = 100;
    EXPECT_TRUE(f.io._LoadLFNumber(value, remaining));
    EXPECT_EQ(static_cast<unsigned long long>(value), row.value);
    EXPECT_EQ(remaining, 100 - static_cast<long long>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Values, LFNumberForms,
                         ::testing::Values(LFRow{5, false, "05"}, LFRow{31, false, "1F"},
                                           LFRow{32, false, "20 20"}, LFRow{200, false, "20 C8"},
                                           LFRow{8191, false, "3F FF"}, LFRow{8192, false, "40 20 00"},
                                           LFRow{(1ull << 61) - 1, false, "FF FF FF FF FF FF FF FF"},
                                           LFRow{8, true, "E0 00 00 00 00 00 00 08"},
                                           LFRow{0, true, "E0 00 00 00 00 00 00 00"}));

TEST(LFNumbers, TooLargeValueWritesNothing)
{
    SectionFile f;
    f.OpenWrite();
    long long count = 0;
    EXPECT_EQ(f.io._EncodeValue(1ull << 61, count, false), 0);
    EXPECT_FALSE(f.io._WriteSectionSize(-1, 1, count, false));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(f.CloseAndRead().empty());
}

TEST(LFNumbers, ForcedPlaceholderPatchedInPlace)
{
    SectionFile f;
    f.OpenWrite();
    long long count = 0;
    ASSERT_TRUE(f.io._WriteSectionID(7, 1, count, false));
    long long const at = f.file.TELL();
    ASSERT_TRUE(f.io._WriteSectionSize(0, 8, count, true));
    ASSERT_TRUE(f.file.SEEK(at, 0));
    ASSERT_TRUE(f.io._WriteSectionSize(300, 8, count, true));
    // The length check of the caller: 300 needs 2 bytes in minimal form, not 1.
    EXPECT_FALSE(f.io._WriteSectionSize(300, 1, count, false));
    EXPECT_EQ(Hex(f.CloseAndRead()).substr(0, 26), "07 E0 00 00 00 00 00 01 2C");
}

TEST(LFNumbers, SetEncodedValueHonoursCapacity)
{
    unsigned char buffer[8] = {};
    EXPECT_EQ(M2DLFSectionIO::_SetEncodedValue(300, buffer, 1, false), 0);
    ASSERT_EQ(M2DLFSectionIO::_SetEncodedValue(300, buffer, 2, false), 2);
    EXPECT_EQ(buffer[0], 0x21);
    EXPECT_EQ(buffer[1], 0x2C);
}

// A first byte that announces more bytes than the file holds fails, and the count still drops by them.
TEST(LFNumbers, TruncatedNumberFails)
{
    SectionFile f;
    f.OpenRead(std::string("\x05\x43\x01", 3));
    long long value = 0, remaining = 10;
    ASSERT_TRUE(f.io._LoadLFNumber(value, remaining));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(f.io._LoadLFNumber(value, remaining));
    EXPECT_EQ(remaining, 10 - 1 - 1 - 2);
    M2DLFSectionIO::SectionHeader h;
    EXPECT_FALSE(f.io._LoadHeaderInfoSection(h, remaining));
}

// A size fits up to the parent's remaining count and up to the file's end, each bound included.
TEST(LFNumbers, FitsUpToTheParentAndTheFileEnd)
{
    SectionFile f;
    f.OpenRead(std::string(10, '\0'));
    ASSERT_TRUE(f.file.SEEK(4, 0));
    EXPECT_TRUE(f.io._Fits(3, 3));
    EXPECT_FALSE(f.io._Fits(4, 3));
    EXPECT_TRUE(f.io._Fits(6, 100));
    EXPECT_FALSE(f.io._Fits(7, 100));
    EXPECT_TRUE(f.io._Fits(0, 0));
    EXPECT_FALSE(f.io._Fits(-1, 100));
}

TEST(BitStreams, WriteBitAndStreamLength)
{
    std::string const path = TrevTest::ScratchPath("bits.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    {
        M2DBitOutStream out(file);
        EXPECT_FALSE(out.WriteBit(2)); // written as 0
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(out.WriteBit(1));
    }
    file.CLOSE();
    EXPECT_EQ(Hex(TrevTest::ReadBytes(path)), "7F 80");

    M2DArithmeticCoder coder;
    coder.SetOutFile(nullptr);
    for (int i = 0; i < 9; ++i)
        coder._SetBit(1);
    EXPECT_EQ(coder.GetStreamLength(), 2u);
    for (int i = 0; i < 7; ++i)
        coder._SetBit(0);
    EXPECT_EQ(coder.GetStreamLength(), 2u);
}

TEST(ArithmeticCoder, SingleSymbolOfTotalOne)
{
    std::string const path = TrevTest::ScratchPath("one.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    unsigned long long length = 0;
    {
        M2DArithmeticCoder coder;
        coder.SetOutFile(&file);
        coder.Encode(0, 1, 1);
        EXPECT_TRUE(coder.EncodeFinish());
        length = coder.GetStreamLength();
    }
    file.CLOSE();
    EXPECT_EQ(TrevTest::ReadBytes(path).size(), length);
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    M2DArithmeticCoder decoder;
    decoder.SetInFile(&file);
    EXPECT_EQ(decoder.DecodeTarget(1), 0u);
}

// With no bits allowed every input bit is 0 and nothing is counted; a truncated file decodes on with 0 bits.
TEST(ArithmeticCoder, BitLimitAndTruncatedInputYieldZeros)
{
    std::string const path = TrevTest::ScratchPath("ones.bin");
    TrevTest::WriteBytes(path, std::string(2, '\xFF'));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    M2DArithmeticCoder limited;
    limited.SetInFile(&file);
    limited.SetMaxBitsToRead(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(limited._GetBit(), 0);
    EXPECT_EQ(limited.GetBitCount(), 0u);
    EXPECT_EQ(limited.GetBitsPastLimit(), 5u);

    ASSERT_TRUE(file.SEEK(0, 0));
    M2DArithmeticCoder open;
    open.SetInFile(&file);
    int ones = 0;
    for (int i = 0; i < 40; ++i)
        ones += open._GetBit();
    EXPECT_EQ(ones, 16);
    EXPECT_EQ(open.GetBitCount(), 40u);
    ModelOrder2 model(9);
    model.SetCoder(&open);
    unsigned s = 0;
    for (int i = 0; i < 100; ++i)
        model.DecodeNext(s);
    EXPECT_LE(s, 9u);
}

// The closing bits end the stream wherever its final interval lies: the last symbols decode the same
// whether a reader finds zeros after the stream (a limited read, the end of the file) or ones (the
// container's FF trailer), for sequences of every length that leave the coder in both halves.
TEST(ArithmeticCoder, TheEndDecodesWhateverBitsFollowTheStream)
{
    std::string const path = TrevTest::ScratchPath("ends.bin");
    std::mt19937 random(11);
    for (std::size_t count = 1; count <= 120; ++count)
    {
        std::vector<unsigned> symbols;
        for (std::size_t i = 0; i < count; ++i)
            symbols.push_back(static_cast<unsigned>(random() % 9));
        std::string const coded = EncodeSymbols(9, symbols, path);
        for (char follower : {'\0', '\xFF'})
        {
            TrevTest::WriteBytes(path, coded + std::string(8, follower));
            EXPECT_EQ(DecodeSymbols(9, symbols.size(), path), symbols)
                << count << " symbols followed by " << (follower == 0 ? "zeros" : "ones");
        }
    }
}

TEST(ModelOrder2, FreshRangesAndLeaves)
{
    ModelOrder2 bytes(256);
    unsigned long low = 0, high = 0;
    bytes._EncodeCumulate(0, low, high);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 1u);
    bytes._EncodeCumulate(255, low, high);
    EXPECT_EQ(low, 255u);
    EXPECT_EQ(high, 256u);
    EXPECT_EQ(bytes.GetTotalFrequency(), 257u);
    // Two leaves: [0, 128] and [129, 257].
    ASSERT_FALSE(bytes.GetRoot()->IsLeaf());
    EXPECT_EQ(bytes.GetRoot()->GetLeft()->GetLast(), 128u);
    EXPECT_TRUE(bytes.GetRoot()->GetLeft()->IsLeaf());
    EXPECT_EQ(bytes.GetRoot()->GetRight()->GetFirst(), 129u);
    EXPECT_EQ(bytes.GetRoot()->GetRight()->GetLast(), 257u);

    ModelOrder2 small(5);
    EXPECT_TRUE(small.GetRoot()->IsLeaf());
    EXPECT_EQ(small.GetRoot()->GetLast() - small.GetRoot()->GetFirst() + 1, 7u);
}

TEST(ModelOrder2, CountsGrowWithCodedSymbols)
{
    M2DArithmeticCoder coder;
    coder.SetOutFile(nullptr);
    ModelOrder2 model(9);
    model.SetCoder(&coder);
    model._Encode(7);
    model._Encode(7);
    unsigned long low = 0, high = 0;
    model._EncodeCumulate(8, low, high);
    EXPECT_EQ(low, 10u);
    EXPECT_EQ(high, 11u);
    EXPECT_EQ(model.GetTotalFrequency(), 12u);
    EXPECT_EQ(model.GetNumSymbolsEncoded(), 2u);
}

// The first symbol of the right leaf goes through the completion step; it must equal the plain sum.
TEST(ModelOrder2, FirstSymbolOfRightLeafMatchesDirectSum)
{
    M2DArithmeticCoder coder;
    coder.SetOutFile(nullptr);
    ModelOrder2 model(256);
    model.SetCoder(&coder);
    std::mt19937 random(7);
    std::vector<unsigned> freq(257, 1);
    for (int i = 0; i < 2000; ++i)
    {
        unsigned const s = random() % 257;
        model._Encode(s);
        freq[s] += 1;
    }
    for (unsigned s : {0u, 128u, 129u, 130u, 256u})
    {
        unsigned long low = 0, high = 0;
        model._EncodeCumulate(s, low, high);
        unsigned long sum = 0;
        for (unsigned k = 0; k < s; ++k)
            sum += freq[k];
        EXPECT_EQ(low, sum) << s;
        EXPECT_EQ(high, sum + freq[s]) << s;
        unsigned long dlow = 0, dhigh = 0;
        EXPECT_EQ(model._DecodeCumulate(sum, dlow, dhigh), s);
        EXPECT_EQ(model._DecodeCumulate(sum + freq[s] - 1, dlow, dhigh), s);
        EXPECT_EQ(dlow, low);
        EXPECT_EQ(dhigh, high);
    }
}

struct RoundTripRow
{
    unsigned long n;   // the model's alphabet
    std::size_t count; // symbols coded
    unsigned skew;     // symbols drawn below this bound most of the time
};

class ModelRoundTrip : public ::testing::TestWithParam<RoundTripRow>
{
};

TEST_P(ModelRoundTrip, DecodesTheCodedSequence)
{
    RoundTripRow const row = GetParam();
    std::mt19937 random(static_cast<unsigned>(row.n * 31 + row.count));
    std::vector<unsigned> symbols;
    for (std::size_t i = 0; i < row.count; ++i)
    {
        unsigned const bound = random() % 4 == 0 ? static_cast<unsigned>(row.n) : row.skew;
        symbols.push_back(static_cast<unsigned>(random() % bound));
    }
    std::string const path = TrevTest::ScratchPath("seq.bin");
    EncodeSymbols(row.n, symbols, path);
    EXPECT_EQ(DecodeSymbols(row.n, symbols.size(), path), symbols);
}

INSTANTIATE_TEST_SUITE_P(Alphabets, ModelRoundTrip,
                         ::testing::Values(RoundTripRow{5, 1, 5}, RoundTripRow{5, 3000, 2},
                                           RoundTripRow{9, 5000, 3}, RoundTripRow{20, 5000, 4},
                                           RoundTripRow{256, 20000, 16}, RoundTripRow{256, 20000, 256},
                                           RoundTripRow{600, 20000, 600}));

// 100,000 bytes of a fixed skewed distribution code to within 16 bytes of the ideal adaptive length that an
// independent script computes, and decode back.
TEST(ModelOrder2, CodesCloseToIdealAdaptiveLength)
{
    std::mt19937 random(20261219);
    std::vector<unsigned> symbols;
    std::string raw;
    for (int i = 0; i < 100000; ++i)
    {
        // A geometric distribution over the low byte values.
        unsigned b = 0;
        while (b < 255 && random() % 10 < 7)
            ++b;
        symbols.push_back(b);
        raw += static_cast<char>(b);
    }
    std::string const dataPath = TrevTest::ScratchPath("skewed.dat");
    TrevTest::WriteBytes(dataPath, raw);
    std::string const codedPath = TrevTest::ScratchPath("skewed.bin");
    std::string const coded = EncodeSymbols(256, symbols, codedPath);
    EXPECT_EQ(DecodeSymbols(256, symbols.size(), codedPath), symbols);

    std::string const script = std::string(SLICEIO_TEST_DIR) + "/scripts/ideal_adaptive_length.py";
    TrevTest::CommandResult const r =
        TrevTest::RunTool(std::string(TrevTestPython3()) + " " + script + " " + dataPath);
    ASSERT_EQ(r.status, 0) << r.output;
    double const idealBytes = std::stod(r.output) / 8.0;
    std::printf("coded %zu bytes, ideal %.1f bytes\n", coded.size(), idealBytes);
    EXPECT_NEAR(double(coded.size()), idealBytes, 16.0);
}

// The decoder's own steps: a new start counts its 31 bits afresh, the step of a total is the interval's
// width over it, the end reads the pending bits of an interval in the lower quarter, and InitCoder
// returns every register to the start.
TEST(ArithmeticCoder, DecoderStepsAndInitCoder)
{
    std::string const path = TrevTest::ScratchPath("steps.bin");
    TrevTest::WriteBytes(path, std::string(16, '\x5A'));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    M2DArithmeticCoder coder;
    coder.SetInFile(&file);
    EXPECT_EQ(coder.UpdateStep(4), 0x20000000u);
    coder.DecodeStart();
    coder.DecodeStart();
    EXPECT_EQ(coder.GetBitCount(), 31u);

    // The middle half [1, 3) of 4 leaves an interval in the underflow zone: the next target scales it once
    // and keeps one bit pending, and the full range keeps the interval in the lower quarter.
    coder.DecodeTarget(4);
    coder.Decode(1, 3);
    coder.DecodeTarget(4);
    EXPECT_EQ(coder.GetBitCount(), 32u);
    coder.Decode(0, 4);
    coder.DecodeFinish();
    EXPECT_EQ(coder.GetBitCount(), 34u) << "one bit and the pending one";

    coder.Decode(1, 3);
    coder.SetMaxBitsToRead(0);
    coder.InitCoder();
    EXPECT_EQ(coder.GetBitCount(), 0u);
    EXPECT_EQ(coder.UpdateStep(4), 0x20000000u);
    coder.DecodeTarget(1); // a new start, with no limit
    EXPECT_EQ(coder.GetBitCount(), 31u);
    EXPECT_EQ(coder.GetBitsPastLimit(), 0u);
    coder.DecodeFinish();
    EXPECT_EQ(coder.GetBitCount(), 32u) << "nothing pending";
}

// The model's bookkeeping: the 200-symbol leaf limit, the statistics and their reset, the uncoded extra
// symbol refused, the terminator coded by FinishEncode and reported by DecodeNext, and a target past every
// symbol kept on the terminator.
TEST(ModelOrder2, LeafLimitStatisticsTerminatorAndRange)
{
    EXPECT_TRUE(ModelOrder2(198).GetRoot()->IsLeaf()); // 200 symbols
    EXPECT_FALSE(ModelOrder2(199).GetRoot()->IsLeaf());

    M2DArithmeticCoder counting;
    counting.SetOutFile(nullptr);
    ModelOrder2 model(9);
    model.SetCoder(&counting);
    model._Encode(10); // the extra symbol is never coded
    EXPECT_EQ(model.GetNumSymbolsEncoded(), 0u);
    EXPECT_EQ(counting.GetBitCount(), 0u);
    for (unsigned s : {3u, 3u, 7u, 0u, 9u, 1u})
        model._Encode(s);
    EXPECT_EQ(model.GetNumSymbolsEncoded(), 6u);
    EXPECT_EQ(model.GetNumBitsWritten(), counting.GetBitCount());
    model.init(9);
    EXPECT_EQ(model.GetNumSymbolsEncoded(), 0u);
    EXPECT_EQ(model.GetNumBitsWritten(), 0u);

    unsigned long low = 0, high = 0;
    ModelOrder2 fresh(5);
    EXPECT_EQ(fresh._DecodeCumulate(6, low, high), 5u);
    EXPECT_EQ(low, 5u);
    EXPECT_EQ(high, 6u);

    std::string const path = TrevTest::ScratchPath("terminated.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    {
        M2DArithmeticCoder coder;
        coder.SetOutFile(&file);
        ModelOrder2 out(9);
        out.SetCoder(&coder);
        out._Encode(0);
        out._Encode(4);
        out.FinishEncode();
        EXPECT_TRUE(coder.EncodeFinish());
    }
    file.CLOSE();
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    M2DArithmeticCoder decoder;
    decoder.SetInFile(&file);
    ModelOrder2 in(9);
    in.SetCoder(&decoder);
    unsigned s = 99;
    EXPECT_TRUE(in.DecodeNext(s));
    EXPECT_EQ(s, 0u);
    EXPECT_TRUE(in.DecodeNext(s));
    EXPECT_EQ(s, 4u);
    EXPECT_FALSE(in.DecodeNext(s));
    EXPECT_EQ(s, 9u);
}
