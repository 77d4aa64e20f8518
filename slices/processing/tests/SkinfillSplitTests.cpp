// The skin-fill split: a stepped part against python3-shapely, a slab, offsets that touch only their own
// output, an empty input, cancelling, and the refused calls.

#include "slices/processing/M2DSliceStackOperatorSplitSkinfillAreas.h"

#include "SkinAreaTestSupport.h"

#include <stdexcept>

using namespace skintest;
using Split = M2DSliceStackOperatorSplitSkinfillAreas;

namespace
{
// The operator writes through pointers to these stacks, so an Outputs object must outlive the
// call. Each run to be compared gets its own, because results of an earlier run would otherwise
// still be in it.
struct Outputs
{
    M2DSliceStack volume, down, up;
};

// A new operator for each call keeps settings of one run from reaching the next. The return value
// is the operator's own: false after cancelling, while refused settings come as exceptions.
bool SplitAll(M2DSliceStack& input, Outputs& out, Split::Parameters const& p,
              std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr)
{
    Split op;
    op.SetInput(&input);
    op.SetOutputVolume(&out.volume);
    op.SetOutputDownskin(&out.down);
    op.SetOutputUpskin(&out.up);
    op.SetAreaParameters(p);
    return op.Operate(progress);
}

// The text becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores. The one tolerance is used for both skins.
struct ShapelyRow
{
    char const* what;
    std::uint64_t down, up;
    std::int64_t tolerance;
};

class SkinfillSplitShapely : public ::testing::TestWithParam<ShapelyRow>
{
};

TEST_P(SkinfillSplitShapely, AreasOfAPyramidAgreePerLayer)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3 with shapely (python3-shapely) is not installed";
    ShapelyRow const row = GetParam();
    M2DSliceStack input = Stacked(Pyramid());
    Split::Parameters p;
    p.downskinLayers = row.down;
    p.upskinLayers = row.up;
    p.downskinTolerance = p.upskinTolerance = row.tolerance;
    Outputs out;
    ASSERT_TRUE(SplitAll(input, out, p));
    // Builds the mode and arguments of the script, for example "skins 2 3 2500" for two down-skin
    // layers, three up-skin layers and a tolerance of 2500.
    auto const reference = Shapely(input, "skins " + std::to_string(row.down) + " " + std::to_string(row.up) +
                                              " " + std::to_string(row.tolerance));
    auto const down = Areas(out.down), up = Areas(out.up), volume = Areas(out.volume);
    ASSERT_EQ(reference.size(), 9u);
    // A tolerance of 2500 gives 200000 + 0.02 * 2500 * 2500 = 325000 square units; a tolerance of
    // 100 gives 200200.
    double const slack = AreaTolerance(double(row.tolerance));
    for (auto const& [z, r] : reference)
    {
        SCOPED_TRACE(z);
        ASSERT_EQ(r.size(), 3u);
        // The figures come in the order down, up, volume. Because at() throws for a missing
        // height, each output must have a slice for each input layer, even where its area is zero.
        EXPECT_NEAR(down.at(z), r[0], slack);
        EXPECT_NEAR(up.at(z), r[1], slack);
        EXPECT_NEAR(volume.at(z), r[2], slack);
    }
    // The volume, down- and up-skin of a layer together cover it (the skins may overlap each other).
    auto const whole = Areas(input);
    for (auto const& [z, a] : whole)
        EXPECT_GE(volume.at(z) + down.at(z) + up.at(z), a - slack) << z;
}

// With one layer each and a tolerance of 2500, the pyramid's layer at z = 3000 has side 30000
// under a layer of side 18000. Growing the upper square by 2500 and then the remaining ring by
// 2500 brings the ring back to the upper square's edge. The up-skin is 900e6 - 324e6 = 576e6 and
// the volume 324e6.
INSTANTIATE_TEST_SUITE_P(Cases, SkinfillSplitShapely,
                         ::testing::Values(ShapelyRow{"OneLayerEach", 1, 1, 2500},
                                           ShapelyRow{"TwoLayersDownThreeUp", 2, 3, 2500},
                                           ShapelyRow{"SmallTolerance", 1, 2, 100}),
                         [](auto const& info) { return std::string(info.param.what); });

TEST(SkinfillSplit, ASlabGoesToDownSkinVolumeAndUpSkinByLayer)
{
    M2DSliceStack input = Stacked({{0, 20000, 4}});
    Outputs out;
    ASSERT_TRUE(SplitAll(input, out, Split::Parameters()));
    double const a = 20000.0 * 20000.0;
    auto const down = Areas(out.down), up = Areas(out.up), volume = Areas(out.volume);
    // The areas are listed as down, up, volume. The bottom layer has nothing below it and the top
    // one nothing above it, so they are wholly skin, while the two between are covered on both
    // sides.
    std::map<std::int64_t, std::vector<double>> const expected = {
        {1000, {a, 0, 0}}, {2000, {0, 0, a}}, {3000, {0, 0, a}}, {4000, {0, a, 0}}};
    for (auto const& [z, e] : expected)
    {
        SCOPED_TRACE(z);
        EXPECT_NEAR(down.at(z), e[0], 1.0);
        EXPECT_NEAR(up.at(z), e[1], 1.0);
        EXPECT_NEAR(volume.at(z), e[2], 1.0);
    }
    for (M2DSliceStack const* s : {&out.volume, &out.down, &out.up})
        ASSERT_EQ(s->GetNumSlices(), 4u);
    // Each output is read at a layer that it holds entirely, at z = 1000, 4000 and 2000, so the
    // first contour exists. The contours carry the type of their output.
    EXPECT_EQ(out.down.GetSlice(0)->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(),
              e2DSliceVectorTypeBorderDown);
    EXPECT_EQ(out.up.GetSlice(3)->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(),
              e2DSliceVectorTypeBorderUp);
    EXPECT_EQ(out.volume.GetSlice(1)->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(),
              e2DSliceVectorTypeBorder);
}

TEST(SkinfillSplit, AnOffsetChangesOnlyItsOwnOutput)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs plain, grown;
    ASSERT_TRUE(SplitAll(input, plain, Split::Parameters()));
    Split::Parameters p;
    // A negative offset grows an output and a positive one shrinks it.
    p.downskinOffset = -500;
    p.volumeOffset = 300;
    ASSERT_TRUE(SplitAll(input, grown, p));
    EXPECT_EQ(Outlines(grown.up), Outlines(plain.up));
    // Growing the square by 500 adds at least its perimeter times 500, which is 60e6; 400 in place
    // of 500 leaves room for rounding. Shrinking the volume by 300 takes away 36e6 less 0.36e6 at
    // the corners, still above the 30e6 asked for.
    EXPECT_GT(Areas(grown.down).at(1000), Areas(plain.down).at(1000) + 30000.0 * 4 * 400);
    EXPECT_LT(Areas(grown.volume).at(2000), Areas(plain.volume).at(2000) - 30000.0 * 4 * 250);
}

// Which outputs a parameter changes, against a run with small tolerances on a column with a flange one
// layer thick that sticks out 1000 all round: a tolerance of 2500 hides the flange's skins, 100 keeps them
// (hiding one of its two rings leaves the volume as it was: the other ring covers the same part).
struct ParameterRow
{
    char const* what;
    void (*set)(Split::Parameters&);
    bool volume, down, up;
};

class SkinfillSplitParameter : public ::testing::TestWithParam<ParameterRow>
{
};

TEST_P(SkinfillSplitParameter, ChangesOnlyTheOutputsItBelongsTo)
{
    ParameterRow const row = GetParam();
    M2DSliceStack input = Stacked({{12000, 18000, 3}, {11000, 19000, 1}, {12000, 18000, 3}});
    Split::Parameters base;
    base.downskinTolerance = base.upskinTolerance = 100;
    // Starting from a copy of base means that exactly one setting differs between the two runs.
    Split::Parameters changed = base;
    row.set(changed);
    Outputs plain, out;
    ASSERT_TRUE(SplitAll(input, plain, base));
    ASSERT_TRUE(SplitAll(input, out, changed));
    // The check works both ways: it fails when an output changes that should not, and also when
    // one stays the same that should change.
    EXPECT_EQ(Outlines(out.volume) != Outlines(plain.volume), row.volume);
    EXPECT_EQ(Outlines(out.down) != Outlines(plain.down), row.down);
    EXPECT_EQ(Outlines(out.up) != Outlines(plain.up), row.up);
}

// With two down-skin layers the skin found at z = 1000 also claims z = 2000, which was volume
// before, so both outputs change. An overlap setting changes the volume alone, and an offset only
// its own skin. The lambdas capture nothing, as they must convert to plain function pointers.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinfillSplitParameter,
    ::testing::Values(
        ParameterRow{"DownLayers", [](Split::Parameters& p) { p.downskinLayers = 2; }, true, true, false},
        ParameterRow{"UpLayers", [](Split::Parameters& p) { p.upskinLayers = 2; }, true, false, true},
        ParameterRow{"DownTolerance", [](Split::Parameters& p) { p.downskinTolerance = 2500; }, false, true,
                     false},
        ParameterRow{"UpTolerance", [](Split::Parameters& p) { p.upskinTolerance = 2500; }, false, false,
                     true},
        ParameterRow{"DownPenetration", [](Split::Parameters& p) { p.downskinPenetration = 500; }, true, true,
                     false},
        ParameterRow{"UpPenetration", [](Split::Parameters& p) { p.upskinPenetration = 500; }, true, false,
                     true},
        ParameterRow{"DownOverlap", [](Split::Parameters& p) { p.downskinOverlap = true; }, true, false,
                     false},
        ParameterRow{"UpOverlap", [](Split::Parameters& p) { p.upskinOverlap = true; }, true, false, false},
        ParameterRow{"UpOffset", [](Split::Parameters& p) { p.upskinOffset = -500; }, false, false, true}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(SkinfillSplit, AGrownResultHasFinelyRoundedCorners)
{
    // The bottom layer, a square of side 6000, wholly down-skin, grown by 500: its corners are quarter
    // circles drawn with chords that stray at most 10 from the arc, so the area falls short of the exact
    // rounded square's by at most the arcs' length times 10.
    M2DSliceStack input = Stacked({{12000, 18000, 2}});
    Split::Parameters p;
    p.downskinOffset = -500;
    Outputs out;
    ASSERT_TRUE(SplitAll(input, out, p));
    // The exact area is about 48785398 and the lower bound about 31416 less. Square corners would
    // give 49000000 and corners cut straight 48500000, so both fall outside the range.
    double const exact = 6000.0 * 6000.0 + 4 * 6000.0 * 500 + 3.14159265358979 * 500 * 500;
    double const area = Areas(out.down).at(1000);
    EXPECT_LE(area, exact);
    EXPECT_GE(area, exact - 2 * 3.14159265358979 * 500 * 10);
}

// An empty input counts as success, not as a refused call, and adds no slices to the outputs.
TEST(SkinfillSplit, AnEmptyInputWritesNothing)
{
    M2DSliceStack input;
    Outputs out;
    EXPECT_TRUE(SplitAll(input, out, Split::Parameters()));
    EXPECT_EQ(out.volume.GetNumSlices() + out.down.GetNumSlices() + out.up.GetNumSlices(), 0u);
}

TEST(SkinfillSplit, AnOldSliceAtAnInputHeightIsReplaced)
{
    M2DSliceStack input = Stacked({{0, 20000, 2}});
    Outputs out;
    // In a slab of two layers the one at z = 1000 is all down-skin, so its new volume slice is
    // empty. The old contour would survive if the operator added to an existing slice or left it
    // alone when there is nothing to write.
    slicetest::AddContour(*out.volume.AddSlicePosition(1000)->GetBorderUpdate(),
                          slicetest::RectCW(0, 0, 5, 5));
    ASSERT_TRUE(SplitAll(input, out, Split::Parameters()));
    EXPECT_EQ(out.volume.GetSliceAtPosition(1000)->GetBorder().GetFirstContour(), nullptr);
}

TEST(SkinfillSplit, CancellingKeepsTheLayersWrittenBefore)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs whole, cut;
    ASSERT_TRUE(SplitAll(input, whole, Split::Parameters()));
    EXPECT_FALSE(SplitAll(input, cut, Split::Parameters(), std::make_shared<CancelAfter>(4)));
    unsigned long const written = cut.volume.GetNumSlices();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, input.GetNumSlices());
    // Comparing by index relies on the layers being written from the bottom up: what a cancelled
    // run leaves must equal the start of the full result.
    for (unsigned long i = 0; i < written; ++i)
        EXPECT_EQ(Outlines(cut.down)[i], Outlines(whole.down)[i]);
}

TEST(SkinfillSplit, MissingStacksAndHugeLayerCountsAreRefused)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs out;
    Split op;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.SetInput(&input);
    op.SetOutputVolume(&out.volume);
    op.SetOutputDownskin(&out.down);
    // Three of the four stacks are set at this point; the missing up-skin output alone is enough
    // for a refusal.
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.SetOutputUpskin(&out.up);
    Split::Parameters p;
    p.upskinLayers = std::uint64_t(1) << 62;
    op.SetAreaParameters(p);
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    EXPECT_EQ(out.volume.GetNumSlices(), 0u);
    // The limit itself is taken.
    p.upskinLayers = p.downskinLayers = 1000;
    // The operator stays usable after a refused call. A count of 1000 is accepted although the
    // pyramid has only nine layers, so the limit does not depend on the height of the stack.
    op.SetAreaParameters(p);
    EXPECT_TRUE(op.Operate(nullptr));
    EXPECT_EQ(out.volume.GetNumSlices(), input.GetNumSlices());
}
} // namespace
