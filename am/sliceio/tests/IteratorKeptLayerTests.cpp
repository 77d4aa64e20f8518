// The layers a scan builds and keeps, against the same layers read from the file.

#include "LayerFormatTestSupport.h"
#include "MttTestSupport.h"
#include "ReadAheadTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "common/threads/Manager.h"
#include "fileio/crypto/AES128ECB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <random>

using namespace ReadAheadTest;

namespace
{
// Three layers (z 1000, 2000 and 4000: a gap for the formats that fill one) of one part, each a border ring
// and a hatch block of its own size.
std::unique_ptr<M2DSliceStack> KeptLayerStack()
{
    auto stack = MttTest::Source(1, 0, {1, 3});
    stack->SetSliceThickness(1000);
    long const zs[] = {1000, 2000, 4000};
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(zs[i]);
        long const side = 10000 + 5000 * i;
        MttTest::Block(s, MttTest::Ring({{0, 0}, {side, 0}, {side, side}, {0, side}}),
                       e2DSliceVectorTypeBorder, 1, 3);
        std::vector<Seg> hatches;
        for (long k = 0; k < 20 * (i + 1); ++k)
            hatches.push_back({100 * k, 500, 100 * k + 50, side - 500});
        MttTest::Block(s, hatches, e2DSliceVectorTypeHatching, 1, 1);
    }
    return stack;
}

struct KeptRow
{
    char const* name;
    unsigned short code;
    bool builtByTheScan; // the format parses a layer once, building it while the scan measures it
};

class IteratorKeptLayers : public ::testing::TestWithParam<KeptRow>
{
};
} // namespace

// The slices the scan kept equal those read from the file, in any order of asking; once handed out, a layer
// is read from the file again. Cutting the file after the scan tells which layers the scan kept.
TEST_P(IteratorKeptLayers, KeptSlicesEqualThoseReadFromTheFile)
{
    KeptRow const row = GetParam();
    std::string const path = TrevTest::ScratchPath(std::string("kept.") + row.name);
    auto const stack = KeptLayerStack();
    ASSERT_TRUE(WriteStack(row.code, *stack, path, 1));

    M2DSliceContainerIterator lazy(path, row.code, true, 0, true, 0);
    ASSERT_TRUE(lazy.IsScanned()) << lazy.GetLastError();
    ASSERT_GE(lazy.GetNumSlices(), 3u);
    std::vector<unsigned long> forward(lazy.GetNumSlices()), backward;
    for (unsigned long i = 0; i < forward.size(); ++i)
        forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    std::vector<std::string> const expected = ReadAllLayers(lazy, forward);
    EXPECT_NE(expected.back().find(",19500 "), std::string::npos) << expected.back();
    // Every slice at the z the scan found, fillers included.
    for (unsigned long i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].rfind("z" + std::to_string(lazy.GetSliceZPosition(i)), 0), 0u) << expected[i];
    EXPECT_EQ(ReadAllLayers(lazy, backward), expected);

    {
        M2DSliceContainerIterator kept(path, row.code, true, 0, true);
        ASSERT_TRUE(kept.IsScanned());
        EXPECT_EQ(kept.GetLayers().size(), lazy.GetLayers().size());
        EXPECT_EQ(kept.GetFileScanInfo().xMax, lazy.GetFileScanInfo().xMax);
        EXPECT_EQ(kept.GetFileScanInfo().yMin, lazy.GetFileScanInfo().yMin);
        EXPECT_EQ(kept.GetFileScanInfo().length, lazy.GetFileScanInfo().length);
        EXPECT_EQ(ReadAllLayers(kept, backward), expected);
        // Handed out already: read from the file this time.
        EXPECT_EQ(ReadAllLayers(kept, forward), expected);
    }

    // With the file cut after the scan, only the kept layers still come back whole (a buffer of a few bytes:
    // the others must come from the file).
    M2DSliceContainerIterator kept(path, row.code, true, 64, true);
    M2DSliceContainerIterator notKept(path, row.code, true, 64, true, 0);
    ASSERT_TRUE(kept.IsScanned() && notKept.IsScanned());
    std::filesystem::resize_file(path, 0);
    std::vector<std::string> const afterCut = ReadAllLayers(kept, forward);
    std::vector<std::string> const lazyAfterCut = ReadAllLayers(notKept, forward);
    if (row.builtByTheScan)
        EXPECT_EQ(afterCut, expected);
    else
        EXPECT_NE(afterCut, expected);
    EXPECT_NE(lazyAfterCut, expected);
}

// A budget that holds some layers but not all: the scan keeps those before it is spent, the file serves the
// rest.
TEST(IteratorKeptLayers, ABudgetSpentHalfWayReadsTheRestFromTheFile)
{
    std::string const path = TrevTest::ScratchPath("budget.mtt");
    auto const stack = KeptLayerStack();
    ASSERT_TRUE(WriteStack(51, *stack, path, 1));
    M2DSliceContainerIterator lazy(path, 51, true, 0, true, 0);
    std::vector<std::string> const expected = ReadAllLayers(lazy, {0, 1, 2});
    for (std::size_t budget : {std::size_t(1), std::size_t(3000), std::size_t(6000), std::size_t(1) << 20})
    {
        M2DSliceContainerIterator it(path, 51, true, 0, true, budget);
        EXPECT_EQ(ReadAllLayers(it, {2, 0, 1}), expected) << budget;
    }
    // The first layer alone fits a budget of a few kilobytes; cut, the file gives the others no more.
    M2DSliceContainerIterator some(path, 51, true, 64, true, 3000);
    std::filesystem::resize_file(path, 0);
    std::vector<std::string> const cut = ReadAllLayers(some, {0, 1, 2});
    EXPECT_EQ(cut[0], expected[0]);
    EXPECT_NE(cut[2], expected[2]);
}

INSTANTIATE_TEST_SUITE_P(Formats, IteratorKeptLayers,
                         ::testing::Values(KeptRow{"lmf", 44, true}, KeptRow{"slm", 47, true},
                                           KeptRow{"mtt", 51, true}, KeptRow{"blt", 53, true},
                                           KeptRow{"wza", 54, true}, KeptRow{"clf", 49, false}),
                         [](::testing::TestParamInfo<KeptRow> const& info) { return info.param.name; });

namespace
{
// Enough layers of one part for the scan to parse them ahead on several threads: each a border ring and a
// hatch block whose sizes change from layer to layer.
std::unique_ptr<M2DSliceStack> ManyLayerStack(long layers)
{
    auto stack = MttTest::Source(1, 0, {1, 3});
    stack->SetSliceThickness(1000);
    for (long i = 0; i < layers; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (i + 1));
        long const side = 10000 + 37 * i;
        MttTest::Block(s, MttTest::Ring({{0, 0}, {side, 0}, {side, side + i}, {0, side}}),
                       e2DSliceVectorTypeBorder, 1, 3);
        std::vector<Seg> hatches;
        for (long k = 0; k < 5 + i % 17; ++k)
            hatches.push_back({100 * k, 500, 100 * k + 50 + i, side - 500});
        MttTest::Block(s, hatches, e2DSliceVectorTypeHatching, 1, 1);
    }
    return stack;
}

} // namespace

// A long sectioned layer file scanned with several threads gives what one thread gives: the same layers,
// positions and measures, whether the scan keeps every layer, some (a budget spent half-way, the rest read
// from the file) or none, and asked for in any order.
TEST(IteratorKeptLayers, LayersParsedAheadEqualThoseOfOneThread)
{
    auto const stack = ManyLayerStack(300);
    // MTT, SLM, and MTT as the compressed container (read from its restored file; its coordinates are
    // quantised to 0.005 mm).
    for (int kind : {51, 47, 0})
    {
        unsigned short const code = kind == 0 ? 51 : static_cast<unsigned short>(kind);
        std::string const path = TrevTest::ScratchPath("ahead." + std::to_string(kind));
        if (kind == 0)
        {
            auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt(true));
            M2DSliceContainerIO io(format);
            ASSERT_TRUE(WriteStack(code, *stack, path, 1, &io));
        }
        else
            ASSERT_TRUE(WriteStack(code, *stack, path, 1));
        Scanned const one = ScanWith(false, path, code, M2DSliceContainerIterator::DefaultKeepBytes);
        ASSERT_TRUE(one.scanned) << one.error;
        ASSERT_EQ(one.layers.size(), 300u);
        EXPECT_NE(one.layers[299].find(kind == 0 ? ",21050 " : ",21063 "), std::string::npos)
            << one.layers[299];
        std::vector<unsigned long> backward(300);
        std::iota(backward.rbegin(), backward.rend(), 0ul);
        for (std::size_t budget :
             {M2DSliceContainerIterator::DefaultKeepBytes, std::size_t(200000), std::size_t(0)})
        {
            std::string const what = std::to_string(kind) + " budget " + std::to_string(budget);
            ExpectSameScan(ScanWith(true, path, code, budget), one, what);
            ExpectSameScan(ScanWith(true, path, code, budget, backward), one, what + " backward");
        }
    }
}

// A damaged layer in the middle of a long file fails the scan with the reason one thread gives, and a
// header damaged in a file whose checksum no longer matches reports the checksum.
TEST(IteratorKeptLayers, ADamagedLayerFailsAsOnOneThread)
{
    auto const stack = ManyLayerStack(300);
    std::string const path = TrevTest::ScratchPath("ahead-damaged.mtt");
    ASSERT_TRUE(WriteStack(51, *stack, path, 1));
    std::string const good = ReadAll(path);
    auto const top = MttTest::Top(good);
    ASSERT_GT(top.size(), 200u);
    // Layer 150's first polygon claims more bytes than its layer holds.
    auto const piece = Children(good, top[151]).at(0);
    std::string lying = good;
    lying[piece.content - 1] = char(0xFF);
    TrevTest::WriteBytes(path, MttTest::WithChecksum(lying));
    Scanned const one = ScanWith(false, path, 51, M2DSliceContainerIterator::DefaultKeepBytes);
    EXPECT_FALSE(one.scanned);
    EXPECT_NE(one.error.find("layer 151"), std::string::npos) << one.error;
    ExpectSameScan(ScanWith(true, path, 51, M2DSliceContainerIterator::DefaultKeepBytes), one,
                   "lying polygon");

    // The header's seek-table offset changed, the checksum left as it was.
    auto const items = Children(good, top[0]);
    std::string moved = good;
    moved.replace(items[3].content, 1, std::string(1, char(moved[items[3].content] ^ 0x01)));
    TrevTest::WriteBytes(path, moved);
    for (bool threads : {false, true})
    {
        Scanned const s = ScanWith(threads, path, 51, M2DSliceContainerIterator::DefaultKeepBytes);
        EXPECT_FALSE(s.scanned);
        EXPECT_NE(s.error.find("header: checksum mismatch"), std::string::npos) << s.error;
    }
}

namespace
{
// A BLT program's layer: its line, z and chains of moves.
std::string ProgramLayer(long n, long moves, bool crlf = false)
{
    std::string const end = crlf ? "\r\n" : "\n";
    std::string text = ";Layer " + std::to_string(n) + end + end + "G91" + end + "G01 Z" +
                       std::to_string(n / 100) + "." + std::to_string(100 + n % 100).substr(1) +
                       "0 F 100.000" + end + "G90" + end + end;
    if (moves == 0)
        return text; // a layer without a jump is empty
    text += ";Jump" + end + "G01 X0.000 Y0.000" + end + end + ";Border of Part 1" + end;
    for (long k = 1; k <= moves; ++k)
        text += "G01 X" + std::to_string(k) + ".250 Y" + std::to_string(n % 7) + ".500" + end;
    text += ";Jump" + end + "G01 X1.000 Y1.000" + end + end + ";Hatch of Part 2" + end + "G01 X9.000 Y" +
            std::to_string(n) + ".000" + end;
    return text;
}

// A program of over two megabytes: layers of many sizes, one of them long enough to span several of the
// ranges a scan reads ahead, an empty one, one with carriage returns, and blank lines between some.
std::string LongProgram()
{
    std::string text = "G21\nG90\n";
    for (long n = 1; n <= 420; ++n)
    {
        long const moves = n == 200 ? 60000 : n == 37 ? 0 : 20 + (n * 37) % 250;
        text += ProgramLayer(n, moves, n == 90);
        if (n % 50 == 0)
            text += "\n; a comment between layers\n\n";
        if (n == 60)
        {
            // Comment lines that name a layer inside: the ranges are 256 KiB from the first layer's line
            // (byte 8), and these lines put a ";Layer" on the start of one, which no layer starts at.
            text.append((31 - text.size() % 16) % 16, '\n');
            for (int k = 0; k < 20000; ++k)
                text += "; abcdefg;Layer\n";
        }
    }
    return text + "M30\n";
}

// The encrypted form of a program's text: the marker, then the text in enciphered chunks padded with blanks.
std::string Encrypted(std::string text)
{
    text.resize((text.size() + M2DSliceIO_bltlc::ChunkBytes - 1) / M2DSliceIO_bltlc::ChunkBytes *
                    M2DSliceIO_bltlc::ChunkBytes,
                ' ');
    TrevSDK::FileIO::Crypto::AES128ECB(M2DSliceIO_bltlc().GetKey())
        .Encrypt(reinterpret_cast<unsigned char*>(text.data()), text.size());
    return M2DSliceIO_bltlc::ENCRYPTED_GUID + text;
}
} // namespace

// A long BLT program, plain or encrypted, scanned with several threads gives what one thread gives, with
// every keep budget and order of asking; a layer longer than several of the ranges read ahead included.
TEST(IteratorKeptLayers, ProgramLayersParsedAheadEqualThoseOfOneThread)
{
    std::string const text = LongProgram();
    ASSERT_GT(text.size(), std::size_t(2) << 20);
    for (bool encrypt : {false, true})
    {
        std::string const path = TrevTest::ScratchPath(encrypt ? "ahead-encrypted.blt" : "ahead-plain.blt");
        TrevTest::WriteBytes(path, encrypt ? Encrypted(text) : text);
        Scanned const one = ScanWith(false, path, 53, M2DSliceContainerIterator::DefaultKeepBytes);
        ASSERT_TRUE(one.scanned) << one.error;
        ASSERT_EQ(one.layers.size(), 420u);
        EXPECT_NE(one.layers[199].find(" 599992500,45000>600002500,45000 "), std::string::npos);
        std::vector<unsigned long> backward(420);
        std::iota(backward.rbegin(), backward.rend(), 0ul);
        for (std::size_t budget :
             {M2DSliceContainerIterator::DefaultKeepBytes, std::size_t(2000000), std::size_t(0)})
        {
            std::string const what =
                std::string(encrypt ? "encrypted" : "plain") + " budget " + std::to_string(budget);
            ExpectSameScan(ScanWith(true, path, 53, budget), one, what);
            ExpectSameScan(ScanWith(true, path, 53, budget, backward), one, what + " backward");
        }
    }
}

// A damaged layer deep in a long program fails the scan with the reason one thread gives: a malformed
// number, and a line too long to read.
TEST(IteratorKeptLayers, ADamagedProgramLayerFailsAsOnOneThread)
{
    std::string const text = LongProgram();
    std::size_t const layer300 = text.find(";Layer 300\n");
    ASSERT_NE(layer300, std::string::npos);
    std::size_t const move = text.find("G01 X5.250", layer300);
    std::string malformed = text;
    malformed.replace(move, 10, "G01 X5-250");
    std::string overlong = text;
    overlong.insert(move, std::string(70000, '7'));
    for (std::string const& damaged : {malformed, overlong})
    {
        std::string const path = TrevTest::ScratchPath("ahead-damaged.blt");
        TrevTest::WriteBytes(path, damaged);
        Scanned const one = ScanWith(false, path, 53, M2DSliceContainerIterator::DefaultKeepBytes);
        EXPECT_FALSE(one.scanned);
        EXPECT_NE(one.error.find("layer 300 at byte " + std::to_string(layer300)), std::string::npos)
            << one.error;
        ExpectSameScan(ScanWith(true, path, 53, M2DSliceContainerIterator::DefaultKeepBytes), one, one.error);
    }
}

// Bytes changed at random in a long MTT file (its checksum made to match again) and in a long plain BLT
// program: several threads give the layers and the failure that one thread gives.
TEST(IteratorKeptLayers, RandomlyDamagedFilesReadAsOnOneThread)
{
    auto const stack = ManyLayerStack(300);
    std::string const mttPath = TrevTest::ScratchPath("ahead-random.mtt");
    ASSERT_TRUE(WriteStack(51, *stack, mttPath, 1));
    struct Kind
    {
        unsigned short code;
        std::string path;
        std::string good;
        bool checksum;
    };
    std::vector<Kind> const kinds{{51, mttPath, ReadAll(mttPath), true},
                                  {53, TrevTest::ScratchPath("ahead-random.blt"), LongProgram(), false}};
    std::mt19937 random(114);
    for (Kind const& kind : kinds)
    {
        std::uniform_int_distribution<std::size_t> at(0, kind.good.size() - (kind.checksum ? 7 : 1));
        std::uniform_int_distribution<int> byte(0, 255);
        int failed = 0;
        for (int round = 0; round < 20; ++round)
        {
            std::string bytes = kind.good;
            for (int k = 0; k < 1 + round % 3; ++k)
                bytes[at(random)] = char(byte(random));
            TrevTest::WriteBytes(kind.path, kind.checksum ? MttTest::WithChecksum(bytes) : bytes);
            Scanned const one =
                ScanWith(false, kind.path, kind.code, M2DSliceContainerIterator::DefaultKeepBytes);
            failed += one.scanned ? 0 : 1;
            ExpectSameScan(ScanWith(true, kind.path, kind.code, M2DSliceContainerIterator::DefaultKeepBytes),
                           one, std::to_string(kind.code) + " round " + std::to_string(round));
        }
        EXPECT_GT(failed, 0) << kind.code;
    }
}

// Another file renamed over the one being scanned, after its header was read, with the same layout and
// other coordinates: the scan reads on in the file it opened, with several threads as with one.
TEST(IteratorKeptLayers, AFileReplacedDuringTheScanIsNotMixedIn)
{
    auto const stack = ManyLayerStack(300);
    for (unsigned short code : {51, 47, 53})
    {
        std::string const path = TrevTest::ScratchPath("ahead-replaced." + std::to_string(code));
        std::string const replacement = path + ".new";
        std::string bytes;
        if (code == 53)
            bytes = LongProgram();
        else
        {
            ASSERT_TRUE(WriteStack(code, *stack, path, 1));
            bytes = ReadAll(path);
        }
        TrevTest::WriteBytes(path, bytes);
        Scanned const whole = ScanThroughTheFormat(code, path);
        ASSERT_TRUE(whole.scanned) << whole.error;
        ASSERT_GE(whole.layers.size(), 300u);
        std::string other = bytes;
        if (code == 53)
        {
            // Every move of the later layers a little to the right, in as many bytes.
            for (std::size_t at = other.find(".250 Y", other.size() / 10); at != std::string::npos;
                 at = other.find(".250 Y", at + 1))
                other.replace(at, 4, ".750");
        }
        else
        {
            // A coordinate of every later layer changed in its mantissa, the checksum made to match.
            auto const top = MttTest::Top(other);
            for (std::size_t i = 30; i + 2 < top.size(); ++i)
                other[top[i].content + std::size_t(top[i].size) - 2] ^= 0x10;
            other = MttTest::WithChecksum(other);
        }
        TrevTest::WriteBytes(replacement, other);
        Scanned const replaced = ScanThroughTheFormat(code, path, replacement);
        EXPECT_TRUE(replaced.layers == whole.layers) << code;
        EXPECT_EQ(replaced.positions, whole.positions) << code;
        EXPECT_EQ(replaced.error, whole.error) << code;
        // The changed file itself reads otherwise, so a scan that mixed it in would show.
        Scanned const changed = ScanThroughTheFormat(code, path);
        EXPECT_FALSE(changed.layers == whole.layers) << code;
    }
}
