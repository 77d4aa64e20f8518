// Damaged layer files (seeded byte flips and truncations of small valid files) are read through the
// container and the lazy iterator of every format: each read ends with a result, never a crash, a read
// out of range or an allocation for counts the file does not hold (run under the sanitizers too).

#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_lmf.h"
#include "am/sliceio/M2DSliceIO_mtt.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_wza.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "fileio/crypto/MD5.h"

#include "LmfTestImage.h"
#include "MttTestSupport.h"
#include "SlmTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Sanitizers.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <random>

/// A damaged file is refused within 20 s on a quiet machine and an optimised build (held by the timing
/// bench); elsewhere the child is stopped only when its read hangs, well before the test's own time-out.
static unsigned const kDamagedReadSeconds = TrevTest::kHoldTimingBounds ? 20 : 300;

namespace
{
std::string SmallFile(unsigned short code, long resolution)
{
    auto stack = NewStack();
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (i + 1));
        AddContour(s, SquarePoints(10000, 10000, 20000));
        AddContour(s, {{12000, 12000}, {12000, 18000}, {18000, 18000}}, true, false);
        AddContour(s, {{40000, 1000}, {45000, 3000}, {50000, 1000}}, false, false);
        AddBlock(s, {{11000, 11000, 29000, 11000}, {11000, 13000, 29000, 13000}},
                 BlockType{e2DSliceVectorTypeHatching});
    }
    std::string const path = TrevTest::ScratchPath("source.layers");
    M2DSliceContainerIO io(code);
    EXPECT_TRUE(io.WriteContainer(*stack, path, 10000, resolution, nullptr));
    return ReadAll(path);
}

void ReadEveryWay(unsigned short code, std::string const& path)
{
    auto stack = ReadStack(code, path);
    M2DSliceContainerIterator it(path, code, true, 128, true);
    for (unsigned long i = it.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        it.GetSlice(slice, i);
    }
}
} // namespace

class LayerFileDamage : public ::testing::TestWithParam<unsigned short>
{
};

TEST_P(LayerFileDamage, FlipsAndTruncationsEndWithAResult)
{
    unsigned short const code = GetParam();
    std::string const original = SmallFile(code, code == 4 ? 1 : 1000);
    ASSERT_FALSE(original.empty());
    std::string const path = TrevTest::ScratchPath("damaged.layers");
    std::mt19937 random(54 + code);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = original;
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
        int const flips = 1 + round % 4;
        for (int k = 0; k < flips; ++k)
            bytes[at(random)] = char(random() & 0xFF);
        if (round % 5 == 0)
            bytes.resize(at(random));
        TrevTest::WriteBytes(path, bytes);
        ReadEveryWay(code, path);
    }
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Codes, LayerFileDamage, ::testing::Values(0, 35, 4, 3, 44, 53, 54));

namespace
{
struct LmfDamage
{
    char const* name;
    std::string bytes;
    char const* reason; // part of GetLastError(); null: the file reads
    std::size_t layers; // layers read when it reads
};

std::string LmfHeader(char const* zUnit, char const* thickness)
{
    return LmfImage(zUnit, thickness).bytes;
}

std::vector<LmfDamage> LmfDamageCases()
{
    std::vector<LmfDamage> cases;
    std::string const contour = LmfImage::Contour({{0, 0}, {1, 0}, {0, 1}});
    LmfImage good;
    good.Layer(1000, contour).Layer(2000, contour);
    std::size_t const start = good.bytes.find("</Header>\r\n") + 11;
    std::size_t const layer = 6 + 10 + contour.size();
    // Cuts inside each record of the first layer; a cut at the layer's end leaves one whole layer.
    for (std::size_t cut : {std::size_t(3), std::size_t(6), std::size_t(12), std::size_t(16), std::size_t(19),
                            std::size_t(22), std::size_t(28), std::size_t(40)})
        cases.push_back({"cut", good.bytes.substr(0, start + cut), "", 0});
    cases.push_back({"cut at the layer end", good.bytes.substr(0, start + layer), nullptr, 1});
    cases.push_back({"cut in the header", good.bytes.substr(0, start - 5), "</Header>", 0});
    cases.push_back({"not lmf", "<Header type=\"Other\">", "not an lmf header", 0});

    auto lying = [&](std::size_t offset, unsigned int length) {
        std::string b = good.bytes;
        std::memcpy(&b[start + offset], &length, 4);
        return b;
    };
    cases.push_back({"layer length 2^32 - 1", lying(2, 0xFFFFFFFFu), "past the end of the file", 0});
    cases.push_back({"z record past its layer", lying(8, 0xFFFFFF00u), "runs past", 0});
    cases.push_back({"contour past its layer", lying(18, 0x7FFFFFFFu), "runs past", 0});
    cases.push_back({"points past their section", lying(24, 4096), "runs past", 0});
    cases.push_back({"points not whole", lying(24, 20), "whole number", 0});
    cases.push_back({"z record of 3 bytes", lying(8, 3), "", 0});

    cases.push_back({"Zunit 0", LmfImage("0").Layer(1000, contour).bytes, "Zunit", 0});
    cases.push_back({"Zunit missing", "<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n</Header>\r\n",
                     "Zunit", 0});
    cases.push_back({"Zunit text", LmfImage("ten").Layer(1000, contour).bytes, "Zunit", 0});
    cases.push_back(
        {"thickness 0, z 2^31 - 1", LmfImage("10000", "0").Layer(2147483647, contour).bytes, nullptr, 1});
    cases.push_back({"thickness 1, z 2^31 - 1", LmfImage("10000", "1").Layer(2147483647, contour).bytes,
                     "missing layers", 0});
    {
        std::string sections;
        for (int k = 0; k < 100000; ++k)
            sections += LmfImage::Contour({{0, 0}, {1, 0}}, LmfImage::Float(6, float(k)));
        cases.push_back({"10^5 attribute sets", LmfImage().Layer(1000, sections).bytes, "parameter sets", 0});
    }
    {
        float const bad[2] = {std::numeric_limits<float>::infinity(), 1e30f};
        for (float v : bad)
            cases.push_back({"coordinate",
                             LmfImage().Layer(1000, LmfImage::Contour({{v, 0}, {1, 0}, {0, 1}})).bytes,
                             "usable number", 0});
    }
    {
        std::string b = LmfHeader("10000", "1000");
        b += LmfImage::Record(1, contour);
        cases.push_back({"no z record", b, "no z record", 0});
    }
    cases.push_back(
        {"another record first", LmfHeader("10000", "1000") + LmfImage::Int(12, 5), "where a layer", 0});
    return cases;
}
} // namespace

// Each damaged lmf file gives false with a reason within bounded memory, through the container and the
// lazy source.
TEST(LmfDamage, DamagedFilesFailWithAReason)
{
    std::string const path = TrevTest::ScratchPath("damaged.lmf");
    // Under AddressSanitizer the child runs unlimited and the sanitizer watches the accesses instead.
    rlim_t const limit = TrevTest::kAddressSanitizer ? 0 : rlim_t(1) << 31;
    for (LmfDamage const& c : LmfDamageCases())
    {
        TrevTest::WriteBytes(path, c.bytes);
        int const status = TrevTest::RunInLimitedChild(RLIMIT_AS, limit, [&] {
            alarm(kDamagedReadSeconds);
            auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_lmf());
            M2DSliceContainerIO io(format);
            auto stack = NewStack();
            bool const ok = io.ReadContainer(*stack, path, true);
            if (c.reason == nullptr)
                return ok && stack->GetNumSlices() == c.layers ? 0 : 1;
            if (ok || !format->HasReadError() || format->GetLastError().find(c.reason) == std::string::npos)
            {
                std::fprintf(stderr, "%s: %s\n", c.name, format->GetLastError().c_str());
                return 2;
            }
            M2DSliceContainerIterator it(path, 44, true, 0, true);
            return it.IsScanned() ? 3 : 0;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

namespace
{
struct MttDamage
{
    std::string name;
    std::string bytes;
    char const* reason; // part of GetLastError()
};

/// Cuts at and inside every top-level section of `good`, and one flipped coordinate byte.
std::vector<MttDamage> CutAndFlipCases(std::string const& good, std::vector<ParsedSection> const& top)
{
    std::vector<MttDamage> cases;
    for (ParsedSection const& s : top)
        for (std::size_t cut : {s.content - 1, s.content + 1})
            cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), "header: "});
    std::string magic = good;
    magic[7] = 'l';
    std::string flipped = good;
    flipped[top[1].content + 5] ^= 0x40;
    cases.push_back({"flipped coordinate", flipped, "checksum mismatch"});
    return cases;
}

std::vector<MttDamage> MttDamageCases()
{
    using namespace MttTest;
    Image image;
    std::string const square = Piece(true, 1, 3, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    image.layers = {{square, 100}, {square, 200}};
    std::string const good = image.Build();
    auto const top = Top(good);
    std::vector<MttDamage> cases = CutAndFlipCases(good, top);
    auto patched = [&](std::size_t at, std::string const& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return WithChecksum(b);
    };
    // The header's size in fixed form: 2^61 - 1, then one byte too many.
    cases.push_back({"header size 2^61 - 1", patched(1, LF((1ull << 61) - 1, true)), "header"});
    cases.push_back({"header size one too many", patched(1, LF(top[0].size + 1, true)), "header"});
    auto const items = Children(good, top[0]);
    cases.push_back({"seek offset past the end", patched(items[3].content, LF(good.size() + 10, true)),
                     "seek-table offset"});
    cases.push_back({"seek offset on a layer", patched(items[3].content, LF(top[1].content - 2, true)),
                     "seek-table offset"});
    // The polygon claims more bytes than its layer holds; the layer more than the file.
    auto const piece = Children(good, top[1]).at(0);
    cases.push_back({"lying polygon size", patched(piece.content - 1, std::string(1, char(0xFF))),
                     "damaged layer section"});
    cases.push_back({"lying layer size", patched(top[1].content - 2, "\x3F\xFF"), "layer section"});
    // A seek entry pointing into the header.
    auto const entry = Children(good, top[top.size() - 2]).at(0);
    auto const offset = Children(good, entry).at(0);
    cases.push_back({"entry into the header", patched(offset.content, std::string(1, char(5))), "layer section"});
    Image zero = image;
    zero.zUnit = 0;
    cases.push_back({"z unit 0", zero.Build(), "z unit 0"});
    Image longId = image;
    longId.text = std::string(511, 'M');
    cases.push_back({"identification of 512 bytes", longId.Build(), "identification"});
    Image other = image;
    other.text = "Other-Layerfile";
    cases.push_back({"another identification", other.Build(), "identification"});
    Image padded = image;
    padded.text = "MTT-Layerfile" + std::string(498, '\0'); // the right text in 512 bytes
    cases.push_back({"identification of 512 bytes naming the file", padded.Build(), "identification"});
    std::string notHeader = good;
    notHeader[0] = 0;
    cases.push_back({"first section 0", WithChecksum(notHeader), "identification"});
    // The file must end with the checksum section: ID 21, four bytes.
    std::string lastOther = good;
    lastOther[good.size() - 6] = 22;
    cases.push_back({"last section 22", WithChecksum(lastOther), "no checksum section"});
    std::string lastFive = good;
    lastFive[good.size() - 5] = 5;
    cases.push_back({"checksum section claiming 5 bytes", WithChecksum(lastFive), "no checksum section"});
    // A compressed file: one flipped byte fails its trailer CRC; a cut loses the trailer.
    auto stack = Source(1, 0, {1});
    for (long z : {100, 200})
        Block(*stack->AddSlicePosition(z), Square(0, 0, 10000), e2DSliceVectorTypeBorder, 1, 3);
    std::string const path = TrevTest::ScratchPath("damage-source.cmtt");
    auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt(true));
    EXPECT_TRUE(M2DSliceContainerIO(format).WriteContainer(*stack, path, 10000, 1, nullptr));
    std::string const container = ReadAll(path);
    std::string flippedContainer = container;
    flippedContainer[container.size() / 2] ^= 0x10;
    cases.push_back({"compressed, flipped", flippedContainer, "CRC-32 of the compressed"});
    cases.push_back({"compressed, cut", container.substr(0, container.size() - 3), "CRC-32 of the compressed"});
    return cases;
}
} // namespace

namespace
{
// A small SLM file with every header addition and a blocked path, plain or compressed.
std::string SmallSlmFile(unsigned short code, std::string const& modelName = "part")
{
    using namespace SlmTest;
    auto part = SlmSource(1, 0, {3, 5}, modelName);
    for (long z : {100, 200})
    {
        M2DSlice& s = *part->AddSlicePosition(z);
        Block(s, Square(0, 0, 10000), e2DSliceVectorTypeBorder, 1, 3);
        M2DSliceVectorBlock* b = Block(s, Square(0, 0, 500), e2DSliceVectorTypeBorder, 1, 5);
        M2DSliceVectorTypeInfo info = b->GetTypeInfo();
        info.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
        b->SetTypeInfo(info);
    }
    M2DSliceIO_slm::HeaderTexts texts;
    texts.firstHistory = "history";
    texts.usedMaterialName = "M";
    texts.defaultStrategyName = "S";
    texts.materialDatabase = "<SLMMaterialDatabase><Categories><Category Name=\"M\"><Shortcuts><BuildStrategy "
                             "Name=\"S\"><P>1</P></BuildStrategy></Shortcuts></Category></Categories>"
                             "</SLMMaterialDatabase>";
    std::string const path = TrevTest::ScratchPath("damage-source.slm");
    EXPECT_TRUE(Write({part.get()}, path, code, texts));
    return ReadAll(path);
}

std::vector<MttDamage> SlmDamageCases()
{
    using namespace MttTest;
    std::string const good = SmallSlmFile(47);
    auto const top = Top(good);
    std::vector<MttDamage> cases = CutAndFlipCases(good, top);
    auto patched = [&](std::size_t at, std::string const& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return WithChecksum(b);
    };
    // The file history and the generating parameters claim more than the header holds (the reader skips
    // both by their size, so only their own sizes can lie to it).
    auto const history = ChildrenWithId(good, top[0], 44).at(0);
    cases.push_back({"lying history size", patched(history.content - 8, LF(1ull << 40, true)), "header"});
    auto const outer = ChildrenWithId(good, top[0], 41).at(0);
    cases.push_back({"lying outer group size", patched(outer.content - 8, LF(outer.size + 1, true)), "header"});
    // A blocked-path polygon whose model item is empty.
    auto const blocked = Children(good, top[1]).at(1);
    auto const model = Children(good, blocked).at(0);
    cases.push_back({"empty model item", patched(model.content - 1, std::string(1, char(0))),
                     "damaged layer section"});
    cases.push_back({"model name of 499 code units", SmallSlmFile(47, std::string(499, 'n')),
                     "damaged header section"});
    std::string const container = SmallSlmFile(48);
    std::string flippedContainer = container;
    flippedContainer[container.size() / 2] ^= 0x10;
    cases.push_back({"compressed, flipped", flippedContainer, "CRC-32 of the compressed"});
    cases.push_back({"compressed, cut", container.substr(0, container.size() - 3), "CRC-32 of the compressed"});
    return cases;
}
} // namespace

// Each damaged SLM file gives false with a reason within bounded memory and seconds, read as code 47 and 48.
TEST(SlmDamage, DamagedFilesFailWithAReason)
{
    std::string const path = TrevTest::ScratchPath("damaged.slm");
    rlim_t const limit = TrevTest::kAddressSanitizer ? 0 : rlim_t(1) << 31;
    for (MttDamage const& c : SlmDamageCases())
        for (unsigned short code : {47, 48})
        {
            TrevTest::WriteBytes(path, c.bytes);
            int const status = TrevTest::RunInLimitedChild(RLIMIT_AS, limit, [&] {
                alarm(kDamagedReadSeconds);
                M2DSliceContainerIO io(code);
                auto stack = NewStack();
                bool const ok = io.ReadContainer(*stack, path, true);
                if (ok || !io.format->HasReadError() || io.format->GetLastError().find(c.reason) == std::string::npos)
                {
                    std::fprintf(stderr, "%s: %d %s\n", c.name.c_str(), int(ok), io.format->GetLastError().c_str());
                    return 2;
                }
                M2DSliceContainerIterator it(path, code, true, 0, true);
                return it.IsScanned() ? 3 : 0;
            });
            EXPECT_EQ(status, 0) << c.name << " as " << code;
        }
}

// Flips with the checksum made right again reach the section walk: every read ends with a result.
TEST(SlmDamage, FlipsBehindAValidChecksumEndWithAResult)
{
    std::string const original = SmallSlmFile(47);
    std::string const path = TrevTest::ScratchPath("flipped.slm");
    std::mt19937 random(47);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = original;
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 5);
        for (int k = 0; k <= round % 3; ++k)
            bytes[at(random)] = char(random() & 0xFF);
        TrevTest::WriteBytes(path, MttTest::WithChecksum(bytes));
        ReadEveryWay(47, path);
    }
    SUCCEED();
}

// Each damaged MTT file gives false with a reason within bounded memory and seconds.
TEST(MttDamage, DamagedFilesFailWithAReason)
{
    std::string const path = TrevTest::ScratchPath("damaged.mtt");
    rlim_t const limit = TrevTest::kAddressSanitizer ? 0 : rlim_t(1) << 31;
    for (MttDamage const& c : MttDamageCases())
    {
        TrevTest::WriteBytes(path, c.bytes);
        int const status = TrevTest::RunInLimitedChild(RLIMIT_AS, limit, [&] {
            alarm(kDamagedReadSeconds);
            auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt());
            M2DSliceContainerIO io(format);
            auto stack = NewStack();
            bool const ok = io.ReadContainer(*stack, path, true);
            if (ok || !format->HasReadError() || format->GetLastError().find(c.reason) == std::string::npos)
            {
                std::fprintf(stderr, "%s: %d %s\n", c.name.c_str(), int(ok), format->GetLastError().c_str());
                return 2;
            }
            M2DSliceContainerIterator it(path, 51, true, 0, true);
            return it.IsScanned() ? 3 : 0;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

// Flips with the checksum made right again reach the section walk: every read ends with a result.
TEST(MttDamage, FlipsBehindAValidChecksumEndWithAResult)
{
    MttTest::Image image;
    std::string const square = MttTest::Piece(true, 1, 3, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    image.layers = {{square + MttTest::Piece(false, 1, 8, {0, 0, 2, 0}), 100}, {square, 200}, {"", 300}};
    std::string const original = image.Build();
    std::string const path = TrevTest::ScratchPath("flipped.mtt");
    std::mt19937 random(51);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = original;
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 5);
        for (int k = 0; k <= round % 3; ++k)
            bytes[at(random)] = char(random() & 0xFF);
        TrevTest::WriteBytes(path, MttTest::WithChecksum(bytes));
        ReadEveryWay(51, path);
    }
    SUCCEED();
}

namespace
{
struct NamedDamage
{
    std::string name;
    std::string bytes;
    char const* reason; // part of GetLastError()
};

// Each damaged file of the code's format gives false with a reason, in a child with bounded memory and
// time, through the container and the lazy source.
void ExpectDamageFails(unsigned short code, std::vector<NamedDamage> const& cases)
{
    std::string const path = TrevTest::ScratchPath("damaged.layers");
    rlim_t const limit = TrevTest::kAddressSanitizer ? 0 : rlim_t(1) << 31;
    for (NamedDamage const& c : cases)
    {
        TrevTest::WriteBytes(path, c.bytes);
        int const status = TrevTest::RunInLimitedChild(RLIMIT_AS, limit, [&] {
            alarm(kDamagedReadSeconds);
            auto format = M2DSliceIOFactory::GetSliceIO(short(code));
            M2DSliceContainerIO io(format);
            auto stack = NewStack();
            bool const ok = io.ReadContainer(*stack, path, true);
            if (ok || !format->HasReadError() || format->GetLastError().find(c.reason) == std::string::npos)
            {
                std::fprintf(stderr, "%s: %d %s\n", c.name.c_str(), int(ok), format->GetLastError().c_str());
                return 2;
            }
            M2DSliceContainerIterator it(path, code, true, 0, true);
            return it.IsScanned() ? 3 : 0;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

std::string WrittenWith(boost::shared_ptr<I2DSliceIO> format, long thickness)
{
    auto stack = NewStack();
    stack->SetSliceThickness(thickness);
    for (long z : {300L, 600L, 1200L})
    {
        M2DSlice& s = *stack->AddSlicePosition(z);
        AddBlock(s, Square(0, 0, 100000));
        AddBlock(s, {{0, 5000, 90000, 5000}, {0, 7000, 90000, 7000}}, BlockType{e2DSliceVectorTypeHatching, false,
                                                                                 false, -1, 2});
    }
    std::string const path = TrevTest::ScratchPath("damage-source.layers");
    EXPECT_TRUE(M2DSliceContainerIO(format).WriteContainer(*stack, path, 10000, 1, nullptr));
    return ReadAll(path);
}
} // namespace

TEST(BltDamage, DamagedProgramsFailWithAReason)
{
    std::string const encrypted = WrittenWith(M2DSliceIOFactory::GetSliceIO(53), 0);
    auto* otherKey = new M2DSliceIO_bltlc();
    M2DSliceIO_bltlc::Key key{};
    key.fill('k');
    otherKey->SetKey(key);
    std::string const layer = ";Layer 1\n\nG91\nG01 Z0.030 F 100.000\nG90\n\n;Jump\nG01 X0 Y0\n\n;Border\n";
    ExpectDamageFails(53, {
                              {"a cut chunk", encrypted.substr(0, encrypted.size() - 100), "is cut"},
                              {"a cut chunk in the first layer", encrypted.substr(0, 37 + 100), "is cut"},
                              {"the marker but another key", WrittenWith(boost::shared_ptr<I2DSliceIO>(otherKey), 0),
                               "no \";Layer\""},
                              {"a 1 MB line without a line feed", layer + "G01 X1 Y" + std::string(1 << 20, '1'),
                               "longer than 65536"},
                              {"a malformed number", layer + "G01 X1..2 Y0\n", "malformed"},
                              {"a number out of range", layer + "G01 X1 Y" + std::string(25, '9') + "\n",
                               "out of range"},
                          });
}

namespace
{
// The file with its digest made right again, so that the damage behind it is reached.
std::string WithDigest(std::string bytes)
{
    std::istringstream body(bytes.substr(0, bytes.size() - 32));
    bytes.replace(bytes.size() - 32, 32, TrevSDK::FileIO::Crypto::MD5(body));
    return bytes;
}

template <class T> std::string Patched(std::string bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return WithDigest(bytes);
}
} // namespace

TEST(WzaDamage, DamagedFilesFailWithAReason)
{
    std::string const good = WrittenWith(M2DSliceIOFactory::GetSliceIO(54), 300);
    std::size_t const data = 16 + At<std::uint32_t>(good, 12);
    // Record 0: the square as a joined path of no part (5 points), then the group of part 2.
    std::size_t const count = data + 7 + 21;
    std::size_t const group = data + 7 + 20 + 5 + 40;
    ASSERT_EQ(good.substr(group, 3), "WRZ");
    std::string magic = good;
    magic[7] = 'l';
    std::string flipped = good;
    flipped[flipped.size() - 1] ^= 0x01;
    std::string digest = good;
    digest[data + 30] ^= 0x20;
    std::string cut = good.substr(0, group + 5);
    cut += std::string(32, '0');
    // The layer data as one record of 4 bytes: a speed code whose value is cut.
    std::string fourBytes = good.substr(0, data) + "SLC";
    Append<std::uint32_t>(fourBytes, 4);
    fourBytes += std::string("S\0\0\0", 4) + std::string(32, '0');
    fourBytes = Patched(fourBytes, data - 4, std::uint32_t(11));
    // A header of 25 bytes, without the second text: the first record follows the data length.
    ASSERT_EQ(At<std::uint32_t>(good, 12), 26u);
    std::string noSecondText = good;
    noSecondText.erase(data - 5, 1);
    noSecondText = Patched(noSecondText, 12, std::uint32_t(25));
    // A first text of 5 bytes in a header of 26: 21 bytes left, without the part count and the second text.
    std::string longText = good.substr(0, 16) + std::string("abcde\0", 6) + good.substr(17, 12) +
                           std::string(4, '\0') + good.substr(data - 4);
    // The layer data as one record whose part group head is cut: "WRZ" and 7 of its 8 bytes.
    std::string cutHead = good.substr(0, data) + "SLC";
    Append<std::uint32_t>(cutHead, 10);
    cutHead += "WRZ" + std::string(7, '\0') + std::string(32, '0');
    cutHead = Patched(cutHead, data - 4, std::uint32_t(17));
    // The group of part 2 holds its scan values and then the "H" entry of the hatching, the layer's last.
    std::size_t const hatch = group + 11 + 20;
    ASSERT_EQ(good[hatch], 'H');
    ASSERT_EQ(At<std::uint32_t>(good, hatch + 1), 4u);
    std::string joinedPastGroup = good;
    joinedPastGroup[hatch] = 'M';
    joinedPastGroup = Patched(joinedPastGroup, hatch + 1, std::uint32_t(5));
    std::string const layerBytes = std::to_string(At<std::uint32_t>(good, data - 4));
    std::string const lyingData = "a data length of 7 where " + layerBytes + " bytes";
    ExpectDamageFails(
        54, {
                {"a changed digest byte", flipped, "digest"},
                {"a changed data byte", digest, "digest"},
                {"an M count of 0", Patched(good, count, std::uint32_t(0)), "point count of 0"},
                {"an M count past its group", Patched(good, count, std::uint32_t(1) << 30), "past its group"},
                {"a lying group length", Patched(good, group + 7, std::uint32_t(0xFFFFFFF0)), "past its layer"},
                {"a lying record length", Patched(good, data + 3, std::uint32_t(1) << 28), "past the layer data"},
                {"a lying data length", Patched(good, data - 4, std::uint32_t(7)), lyingData.c_str()},
                {"a record of four bytes", fourBytes, "cut by its group"},
                {"a part group head cut by its layer", cutHead, "cut by its layer"},
                {"an M count one point past its group", joinedPastGroup, "past its group"},
                {"an odd H count", Patched(good, hatch + 1, std::uint32_t(3)), "point count of 3"},
                {"a header without the second text", noSecondText, "header length of 25"},
                {"a first text that leaves too little header", WithDigest(longText), "first text"},
                {"a lying header length", Patched(good, 12, std::uint32_t(1) << 30), "header length"},
                {"a coordinate that is not finite", Patched(good, count + 4, std::numeric_limits<float>::infinity()),
                 "not a finite"},
                {"a wrong version", Patched(good, 8, std::uint32_t(999)), "version"},
                {"a wrong magic", WithDigest(magic), "magic"},
                {"cut inside a group", WithDigest(cut), "data length"},
                {"shorter than a digest", good.substr(0, 20), "header length"},
            });
}
