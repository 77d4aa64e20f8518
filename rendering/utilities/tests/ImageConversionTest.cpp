/*
 * Drives Convert, Resample and GetGaussianFilterSamples with small images whose expected bytes can
 * be worked out by hand. A typical case fills a target with a marker byte, passes Writable() and
 * ReadOnly() descriptions to the call, then reads the raw vector, so both wrong and untouched
 * bytes show. The filter cases check the weights on their own; the resampling cases rely on the
 * same weights being normalised and combined with alpha. Two cases compare against scripts run by
 * python3 and are skipped where that tool is absent.
 */
#include "rendering/utilities/ImageConversion.h"

#include "ImageTestImages.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

using namespace TrevSDK::Rendering;
using TrevRenderingTest::TestImage;

namespace
{

using Bytes = std::vector<unsigned char>;

TEST(ConvertTest, AddsOpaqueAlphaAndFlipsBetweenRowOrders)
{
    // B8G8R8 stores blue first, so the bytes 1, 2, 3 are blue 1, green 2, red 3 and must come out
    // as 3, 2, 1 in R8G8B8A8. The added alpha is 255.
    TestImage source(PixelFormats::B8G8R8, 2, 2);
    source.bytes = {1, 2, 3, 4, 5, 6, /**/ 7, 8, 9, 10, 11, 12};
    TestImage same(PixelFormats::R8G8B8A8, 2, 2);
    Convert(source.ReadOnly(), same.Writable());
    EXPECT_EQ(same.bytes, (Bytes{3, 2, 1, 255, 6, 5, 4, 255, /**/ 9, 8, 7, 255, 12, 11, 10, 255}));
    // The last argument is row order 1 against the source's 0, so the source's second row,
    // starting with 7, 8, 9, has to land first in memory.
    TestImage flipped(PixelFormats::R8G8B8A8, 2, 2, 1);
    Convert(source.ReadOnly(), flipped.Writable());
    EXPECT_EQ(flipped.bytes, (Bytes{9, 8, 7, 255, 12, 11, 10, 255, /**/ 3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(ConvertTest, FourthByteOfB8G8R8X8TargetsIsKept)
{
    TestImage source(PixelFormats::R8G8B8A8, 2, 1);
    source.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto format : {PixelFormats::R8G8B8A8, PixelFormats::B8G8R8X8})
    {
        // Only the label changes, not the bytes: read as R8G8B8A8 the pixel 1, 2, 3 must be
        // swapped to 3, 2, 1, read as B8G8R8X8 it is already in target order.
        source.format.format = format;
        // 0xAB differs from the source's fourth bytes 4 and 8 and from 255, so neither a copied
        // nor an opaque fourth byte could pass.
        TestImage target(PixelFormats::B8G8R8X8, 2, 1, 0, 0, 0xAB);
        Convert(source.ReadOnly(), target.Writable());
        if (format == PixelFormats::R8G8B8A8)
            EXPECT_EQ(target.bytes, (Bytes{3, 2, 1, 0xAB, 7, 6, 5, 0xAB}));
        else
            EXPECT_EQ(target.bytes, (Bytes{1, 2, 3, 0xAB, 5, 6, 7, 0xAB}));
    }
}

// Sizes that differ in one direction only are resampled too: 2 pixels to 4 repeat each pixel twice.
TEST(ConvertTest, AWidthOrAHeightAloneThatDiffersIsResampled)
{
    for (bool wide : {true, false})
    {
        // The wide case goes from 2x1 to 4x1, the other from 1x2 to 1x4. Rows are packed, so both
        // give the same twelve bytes and share one expectation.
        TestImage source(PixelFormats::B8G8R8, wide ? 2 : 1, wide ? 1 : 2);
        source.bytes = {1, 2, 3, 4, 5, 6};
        TestImage target(PixelFormats::B8G8R8, wide ? 4 : 1, wide ? 1 : 4, 0, 0, 0x99);
        Convert(source.ReadOnly(), target.Writable());
        EXPECT_EQ(target.bytes, (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6})) << (wide ? "width" : "height");
    }
}

TEST(ConvertTest, PackedSourceRowsAreOneRowApart)
{
    TestImage source(PixelFormats::B8G8R8, 3, 2);
    source.Randomize(1);
    // A row holds 9 bytes of pixels and the target pitch is 16, which leaves 7 bytes of padding
    // per row. The source keeps pitch 0, meaning packed rows 9 bytes apart.
    TestImage target(PixelFormats::B8G8R8, 3, 2, 0, 16, 0xCC);
    Convert(source.ReadOnly(), target.Writable());
    for (int y = 0; y < 2; ++y)
    {
        EXPECT_TRUE(std::equal(source.bytes.begin() + 9 * y, source.bytes.begin() + 9 * y + 9, target.bytes.begin() + 16 * y));
        // Byte 9 of row 0 and byte 25 overall are the first padding bytes; a row copied by pitch
        // instead of by pixel width would overwrite them.
        EXPECT_EQ(target.bytes[16 * y + 9], 0xCC);
    }
}

TEST(ConvertTest, RefusedDescriptionsWriteNothing)
{
    TestImage source(PixelFormats::R8G8B8A8, 2, 2);
    source.Randomize(2);
    // Width 2 equals the source and width 3 does not, so a depth format must be refused both when
    // the sizes match and when resampling would be needed.
    for (auto const& [sourceFormat, targetFormat, targetWidth] :
         {std::tuple{PixelFormats::D24S8, PixelFormats::R8G8B8A8, 2u}, std::tuple{PixelFormats::R8G8B8A8, PixelFormats::D24S8, 2u},
          std::tuple{PixelFormats::D24S8, PixelFormats::R8G8B8A8, 3u}, std::tuple{PixelFormats::R8G8B8A8, PixelFormats::D16, 3u}})
    {
        // The description is relabelled while the 16 random bytes stay, which is enough because a
        // refused call must not write whatever the memory holds.
        source.format.format = sourceFormat;
        TestImage target(targetFormat, targetWidth, 2, 0, 0, 0x5A);
        Convert(source.ReadOnly(), target.Writable());
        EXPECT_EQ(target.bytes, Bytes(target.bytes.size(), 0x5A));
    }
    // Keeps the pitch check below independent of which format the loop ended with.
    source.format.format = PixelFormats::R8G8B8A8;
    TestImage target(PixelFormats::R8G8B8A8, 2, 2, 0, 0, 0x5A);
    auto shortPitch = target.Writable();
    // Two pixels of 4 bytes need 8 bytes a row, so 7 is the largest pitch that is too short. The
    // description is a copy, but its data still points at the target's bytes, where a stray write
    // would show.
    shortPitch.rowPitch = 7;
    Convert(source.ReadOnly(), shortPitch);
    Resample(source.ReadOnly(), shortPitch);
    EXPECT_EQ(target.bytes, Bytes(16, 0x5A));
}

// Pillow converts the same images between the four formats and both row orders: byte for byte the same,
// the fourth bytes of B8G8R8X8 targets aside (kept by us, and left as they were).
TEST(ConvertTest, AgreesWithPillowBetweenAllFormatsAndRowOrders)
{
    // The import is tried only if python3 was found, because || stops at the first true operand.
    if (!TrevTest::HaveTool(TREV_PYTHON3) ||
        TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with Pillow is not installed";
    constexpr std::uint32_t width = 7, height = 5;
    // The order must match the lists raw and alpha in the script: the index into this array is
    // also the digit in the names of the src and out files.
    std::array<PixelFormats, 4> const formats = {PixelFormats::B8G8R8, PixelFormats::B8G8R8A8, PixelFormats::R8G8B8A8,
                                                 PixelFormats::B8G8R8X8};
    std::string const folder = TrevTest::ScratchPath("pillow");
    // Starting from an empty folder keeps the output of an earlier run from being compared by
    // mistake.
    ASSERT_EQ(TrevTest::RunCommand("rm -rf '" + folder + "' && mkdir -p '" + folder + "'"), 0);
    std::vector<TestImage> sources;
    for (std::size_t s = 0; s < formats.size(); ++s)
    {
        sources.emplace_back(formats[s], width, height);
        // Seeds 100 to 103 give each format different pixels, so a mixed-up source index cannot go
        // unnoticed.
        sources.back().Randomize(static_cast<std::uint32_t>(100 + s));
        TrevTest::WriteBytes(folder + "/src" + std::to_string(s),
                             std::string(sources.back().bytes.begin(), sources.back().bytes.end()));
    }
    std::string const script = folder + "/convert.py";
    // The script reads each source, flips it for flip 1, drops or adds alpha through convert and
    // writes the raw bytes in target order. Its flip corresponds to a target with row order 1,
    // since the sources have row order 0.
    TrevTest::WriteBytes(script, R"(
import sys
from PIL import Image
folder, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
raw = ['BGR', 'BGRA', 'RGBA', 'BGRX']
alpha = [False, True, True, False]
for s in range(4):
    data = open('%s/src%d' % (folder, s), 'rb').read()
    im = Image.frombytes('RGBA' if alpha[s] else 'RGB', (w, h), data, 'raw', raw[s])
    for t in range(4):
        for flip in (0, 1):
            out = im.transpose(Image.Transpose.FLIP_TOP_BOTTOM) if flip else im
            out = out.convert('RGBA' if alpha[t] else 'RGB')
            open('%s/out%d%d%d' % (folder, s, t, flip), 'wb').write(out.tobytes('raw', raw[t]))
)");
    // The 7 and 5 repeat width and height as text and have to change along with them.
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " " + folder + " 7 5 2>&1"), 0);
    for (std::size_t s = 0; s < formats.size(); ++s)
        for (std::size_t t = 0; t < formats.size(); ++t)
            for (std::uint32_t flip = 0; flip < 2; ++flip)
            {
                TestImage target(formats[t], width, height, flip, 0, 0x3C);
                Convert(sources[s].ReadOnly(), target.Writable());
                std::string const theirs =
                    TrevTest::ReadBytes(folder + "/out" + std::to_string(s) + std::to_string(t) + std::to_string(flip));
                // Both sides are packed, for example 7 * 3 * 5 = 105 bytes for B8G8R8. The sizes
                // are checked first because the loop indexes both buffers with the same i.
                ASSERT_EQ(theirs.size(), target.bytes.size());
                for (std::size_t i = 0; i < theirs.size(); ++i)
                {
                    // Byte 3 of each 4-byte pixel must still hold the fill 0x3C, whatever Pillow
                    // wrote there.
                    if (formats[t] == PixelFormats::B8G8R8X8 && i % 4 == 3)
                        EXPECT_EQ(target.bytes[i], 0x3C);
                    else
                        ASSERT_EQ(target.bytes[i], static_cast<unsigned char>(theirs[i]))
                            << "source " << s << " target " << t << " flip " << flip << " byte " << i;
                }
            }
    // A failed ASSERT returns before this point and leaves the folder in place.
    TrevTest::RunCommand("rm -rf '" + folder + "'");
}

TEST(GaussianFilterTest, WeightsOfTheKnownScalings)
{
    std::vector<FilterSample> samples;
    GetGaussianFilterSamples(samples, 3, 3);
    ASSERT_EQ(samples.size(), 3u);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_EQ(samples[t].source, t);
        EXPECT_EQ(samples[t].target, t);
        // The Gaussian's standard deviation is a quarter of a target pixel. At equal sizes the one
        // source pixel reaches two deviations to each side of the centre, which holds 0.9545 of
        // the mass.
        EXPECT_NEAR(samples[t].weight, 0.9545, 1e-4);
    }
    GetGaussianFilterSamples(samples, 4, 2);
    // A target pixel's window reaches a quarter pixel beyond both its edges, and a source pixel
    // counts if its centre lies in the window, lower end included and upper end excluded. Target 0
    // covers -0.125 to 0.625 and takes the centres 0.125 and 0.375. Target 1 covers 0.375 to 1.125
    // and takes 0.375, 0.625 and 0.875. That makes 2 + 3 samples.
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[0].source, 0);
    EXPECT_EQ(samples[1].source, 1);
    EXPECT_NEAR(samples[0].weight, 0.4772, 1e-4);
    EXPECT_NEAR(samples[1].weight, 0.4772, 1e-4);
    EXPECT_EQ(samples[2].target, 1);
    EXPECT_EQ(samples[2].source, 1);
    // Source 1 meets target 1's window only from 0.375 to 0.5, that is from three to two
    // deviations below the centre 0.75, hence the small weight.
    EXPECT_NEAR(samples[2].weight, 0.0214, 1e-4);
    EXPECT_NEAR(samples[3].weight, 0.4772, 1e-4);
    EXPECT_NEAR(samples[4].weight, 0.4772, 1e-4);
    GetGaussianFilterSamples(samples, 2, 4);
    ASSERT_EQ(samples.size(), 4u);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(samples[t].source, t / 2);
        // The source pixel spans two deviations on one side of the target's centre and is cut off
        // by the window at three on the other: 0.9987 - 0.0228 = 0.9759.
        EXPECT_NEAR(samples[t].weight, 0.9759, 1e-4);
    }
    // The vector still holds four samples from the call before, so these checks also require that
    // a zero or negative size clears it.
    GetGaussianFilterSamples(samples, 0, 4);
    EXPECT_TRUE(samples.empty());
    GetGaussianFilterSamples(samples, 4, -1);
    EXPECT_TRUE(samples.empty());
}

TEST(GaussianFilterTest, EveryTargetPixelGetsASampleWhenUpscalingFar)
{
    std::vector<FilterSample> samples;
    // The only source centre is 0.5. Targets 1 and 2 have it in their windows; target 0 ends at
    // 0.3125 and target 3 starts at 0.6875, so these two need a sample from the nearest source
    // pixel instead.
    GetGaussianFilterSamples(samples, 1, 4);
    ASSERT_EQ(samples.size(), 4u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(samples[t].target, t);
}

// python3's math.erf computes the weights from the same formulas, sizes 1 to 64 each way.
TEST(GaussianFilterTest, AgreesWithPythonErfOnAllSizesUpTo64)
{
    if (!TrevTest::HaveTool(TREV_PYTHON3))
        GTEST_SKIP() << "python3 is not installed";
    std::string const script = TrevTest::ScratchPath("filter.py");
    // Prints one line per sample, ordered by N, n, target and source, which is the order the loops
    // below consume. The branch for lo >= hi gives a target without any source centre the nearest
    // source pixel with weight 1. repr keeps all digits, so reading the number back loses nothing.
    TrevTest::WriteBytes(script, R"(
import math
for N in range(1, 65):
    for n in range(1, 65):
        s = math.sqrt(2) / (4 * n)
        for t in range(n):
            a, b = (t - 0.25) / n, (t + 1.25) / n
            m = (a + b) / 2
            lo, hi = max(0, math.ceil(N * a - 0.5)), min(N, math.ceil(N * b - 0.5))
            for j in range(lo, hi):
                x0, x1 = max(j / N, a), min((j + 1) / N, b)
                w = (math.erf((x1 - m) / s) + 1) / 2 - (math.erf((x0 - m) / s) + 1) / 2
                print(N, n, j, t, repr(w))
            if lo >= hi:
                print(N, n, min(N - 1, max(0, math.floor(N * m))), t, 1.0)
)");
    std::string const output = TrevTest::ScratchPath("filter.txt");
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " > " + output), 0);
    std::istringstream lines(TrevTest::ReadBytes(output));
    std::vector<FilterSample> samples;
    std::size_t compared = 0;
    for (int N = 1; N <= 64; ++N)
        for (int n = 1; n <= 64; ++n)
        {
            GetGaussianFilterSamples(samples, N, n);
            for (auto const& sample : samples)
            {
                int pn = 0, pN = 0, j = 0, t = 0;
                double w = 0;
                // Extraction fails once python's lines run out, so surplus samples on our side are
                // caught here and missing ones after the loops.
                ASSERT_TRUE(lines >> pN >> pn >> j >> t >> w) << N << " onto " << n;
                ASSERT_EQ(pN, N);
                ASSERT_EQ(pn, n);
                ASSERT_EQ(sample.source, j) << N << " onto " << n;
                ASSERT_EQ(sample.target, t);
                ASSERT_NEAR(sample.weight, w, 1e-12);
                ++compared;
            }
        }
    int extra = 0;
    EXPECT_FALSE(lines >> extra) << "python gave more samples";
    // There are 64 * 64 = 4096 size pairs with at least one sample each; without this bound, two
    // empty results would agree.
    EXPECT_GT(compared, 4096u);
}

TEST(ResampleTest, EqualSizesReproduceTheSource)
{
    TestImage source(PixelFormats::B8G8R8A8, 5, 4);
    source.Randomize(3);
    for (std::size_t i = 3; i < source.bytes.size(); i += 4)
        source.bytes[i] = 255; // opaque, so colours are not rounded through alpha
    TestImage target(PixelFormats::R8G8B8A8, 5, 4);
    // Each target pixel gets one sample per direction with weight 0.9545. The product is about
    // 0.911, so without dividing by the sum of weights a value of 200 would come out as 182.
    Resample(source.ReadOnly(), target.Writable());
    // The two formats order their bytes differently, so the vectors themselves cannot be compared.
    EXPECT_TRUE(IsEqual(source.ReadOnly(), target.ReadOnly()));
}

TEST(ResampleTest, TransparentRegionsGiveWhiteOrTransparentWhite)
{
    TestImage source(PixelFormats::R8G8B8A8, 4, 4); // all zero: black and fully transparent
    TestImage withAlpha(PixelFormats::B8G8R8A8, 2, 2);
    Resample(source.ReadOnly(), withAlpha.Writable());
    // With a total alpha of zero there is no colour to recover by division; the expected result is
    // white with alpha 0.
    EXPECT_EQ(withAlpha.bytes, (Bytes{255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}));
    TestImage withoutAlpha(PixelFormats::B8G8R8, 3, 3);
    Resample(source.ReadOnly(), withoutAlpha.Writable());
    EXPECT_EQ(withoutAlpha.bytes, Bytes(27, 255));
}

TEST(ResampleTest, TransparentNeighboursDoNotDarkenAColour)
{
    // One opaque red pixel beside transparent black ones keeps its colour; only the alpha spreads.
    TestImage source(PixelFormats::R8G8B8A8, 4, 1);
    source.bytes = {200, 40, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TestImage target(PixelFormats::R8G8B8A8, 2, 1);
    Resample(source.ReadOnly(), target.Writable());
    // Colours count in proportion to their alpha: both the sum and its divisor hold only the
    // opaque pixel's share, so 200 comes back exactly.
    EXPECT_EQ(target.bytes[0], 200);
    EXPECT_EQ(target.bytes[1], 40);
    EXPECT_EQ(target.bytes[2], 0);
    EXPECT_EQ(target.bytes[3], 128); // half the Gaussian mass of target 0 lies on the opaque pixel
    // Target 1 draws on source pixels 1 to 3, which are all transparent; the opaque pixel 0 lies
    // outside its window.
    EXPECT_EQ(target.bytes[7], 0);
}

TEST(ResampleTest, AHalfTransparentColourIsCompositedOntoWhite)
{
    // The same half-covered target pixel without alpha: each channel halfway between the colour and white.
    TestImage source(PixelFormats::R8G8B8A8, 4, 1);
    source.bytes = {200, 40, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TestImage target(PixelFormats::B8G8R8, 2, 1);
    Resample(source.ReadOnly(), target.Writable());
    // Blue is (0 + 255) / 2 = 127.5, green 147.5 and red 227.5, each rounded up. Rounding the
    // coverage to 128 of 255 beforehand would give blue 127, so rounding has to wait until the
    // end. The second pixel sees nothing opaque and is white.
    EXPECT_EQ(target.bytes, (Bytes{128, 148, 228, 255, 255, 255}));
}

TEST(ResampleTest, AnOpaqueColourKeepsItsValueWithoutAlpha)
{
    TestImage source(PixelFormats::R8G8B8A8, 2, 2);
    source.bytes = {0, 100, 255, 255, 0, 100, 255, 255, 0, 100, 255, 255, 0, 100, 255, 255};
    TestImage target(PixelFormats::B8G8R8, 1, 1);
    // Each of the four pixels weighs 0.4772 * 0.4772, together about 0.911. If that shortfall
    // counted as transparency, white would be mixed into the colour.
    Resample(source.ReadOnly(), target.Writable());
    EXPECT_EQ(target.bytes, (Bytes{255, 100, 0}));
}

TEST(ResampleTest, TargetRowsLieTheirPitchApart)
{
    TestImage source(PixelFormats::B8G8R8, 4, 4);
    source.Randomize(7);
    TestImage packed(PixelFormats::B8G8R8, 2, 2);
    // Same size and source as packed, but rows of 6 bytes lie 16 apart. The packed result serves
    // as the expectation, as random pixels have no values worked out by hand.
    TestImage padded(PixelFormats::B8G8R8, 2, 2, 0, 16, 0xCC);
    Resample(source.ReadOnly(), packed.Writable());
    Resample(source.ReadOnly(), padded.Writable());
    for (std::uint32_t y = 0; y < 2; ++y)
    {
        EXPECT_TRUE(std::equal(packed.bytes.begin() + 6 * y, packed.bytes.begin() + 6 * y + 6,
                               padded.bytes.begin() + 16 * y))
            << y;
        EXPECT_EQ(padded.bytes[16 * y + 6], 0xCC) << "padding is not written";
    }
}

TEST(ResampleTest, OpaqueSourceWithoutAlphaGivesOpaqueTarget)
{
    TestImage source(PixelFormats::B8G8R8, 6, 5);
    source.Randomize(4);
    TestImage target(PixelFormats::R8G8B8A8, 4, 3);
    Resample(source.ReadOnly(), target.Writable());
    // The loop visits the alpha bytes only. A source format without alpha counts as opaque, and
    // the weighted average must not round down to 254.
    for (std::size_t i = 3; i < target.bytes.size(); i += 4)
        EXPECT_EQ(target.bytes[i], 255);
}

TEST(ResampleTest, OppositeRowOrdersComeOutUpsideDownInMemory)
{
    TestImage source(PixelFormats::B8G8R8X8, 3, 6);
    source.Randomize(5);
    TestImage same(PixelFormats::B8G8R8X8, 2, 4, 0, 0, 0x11);
    TestImage opposite(PixelFormats::B8G8R8X8, 2, 4, 1, 0, 0x11);
    Resample(source.ReadOnly(), same.Writable());
    Resample(source.ReadOnly(), opposite.Writable());
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(same.Pixel(x, y)[c], opposite.Pixel(x, 3 - y)[c]);
    for (std::size_t i = 3; i < same.bytes.size(); i += 4)
    {
        EXPECT_EQ(same.bytes[i], 0x11);
        EXPECT_EQ(opposite.bytes[i], 0x11);
    }
}

TEST(ResampleTest, ZeroSizesWriteNothing)
{
    TestImage source(PixelFormats::R8G8B8A8, 3, 3);
    source.Randomize(6);
    TestImage zeroWide(PixelFormats::R8G8B8A8, 0, 3);
    TestImage target(PixelFormats::R8G8B8A8, 2, 2, 0, 0, 0x77);
    // A source of width 0 offers no pixel to sample, so the target has to keep its fill through
    // both calls.
    Resample(zeroWide.ReadOnly(), target.Writable());
    Convert(zeroWide.ReadOnly(), target.Writable());
    EXPECT_EQ(target.bytes, Bytes(16, 0x77));
    TestImage zeroHigh(PixelFormats::R8G8B8A8, 2, 0);
    // This target owns no bytes, so there is nothing to compare: the calls just have to return.
    Resample(source.ReadOnly(), zeroHigh.Writable());
    Convert(source.ReadOnly(), zeroHigh.Writable());
}

TEST(ResampleTest, UpscalingFarWritesEveryPixel)
{
    TestImage source(PixelFormats::B8G8R8, 1, 1);
    source.bytes = {10, 20, 30};
    TestImage target(PixelFormats::B8G8R8, 5, 4, 0, 0, 0x99);
    // Across, only target column 2 has the source centre in its window, and down, only rows 1 and
    // 2. The other pixels depend on the nearest-pixel sample and would otherwise keep 0x99.
    Resample(source.ReadOnly(), target.Writable());
    for (std::size_t i = 0; i < target.bytes.size(); i += 3)
        EXPECT_EQ((Bytes{target.bytes[i], target.bytes[i + 1], target.bytes[i + 2]}), (Bytes{10, 20, 30})) << i;
}

} // namespace
