// The transition split: a stepped part against python3-shapely, zero transition layers, the bottom region,
// an empty input, cancelling, and the refused calls.

#include "slices/processing/M2DSliceStackOperatorSplitTransitionArea.h"

#include "SkinAreaTestSupport.h"

#include <map>
#include <stdexcept>

using namespace skintest;
using Split = M2DSliceStackOperatorSplitTransitionArea;

namespace
{
struct Outputs
{
    M2DSliceStack remaining, transition;
};

bool SplitAll(M2DSliceStack& input, Outputs& out, Split::Parameters const& p,
              std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr)
{
    Split op;
    op.SetInput(&input);
    op.SetOutputRemaining(&out.remaining);
    op.SetOutputTransition(&out.transition);
    op.SetAreaParameters(p);
    return op.Operate(progress);
}

struct ShapelyRow
{
    char const* what;
    std::vector<Box> (*part)();
    std::uint64_t layers;
    std::int64_t thickness;
};

class TransitionSplitShapely : public ::testing::TestWithParam<ShapelyRow>
{
};

TEST_P(TransitionSplitShapely, AreasAgreePerLayer)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3 with shapely (python3-shapely) is not installed";
    ShapelyRow const row = GetParam();
    M2DSliceStack input = Stacked(row.part());
    Split::Parameters p;
    p.transitionLayers = row.layers;
    p.layerThickness = row.thickness;
    Outputs out;
    ASSERT_TRUE(SplitAll(input, out, p));
    auto const reference =
        Shapely(input, "transition " + std::to_string(row.layers) + " " + std::to_string(row.thickness));
    auto const remaining = Areas(out.remaining), transition = Areas(out.transition);
    ASSERT_EQ(reference.size(), 9u);
    for (auto const& [z, r] : reference)
    {
        SCOPED_TRACE(z);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(remaining.at(z), r[0], AreaTolerance(100));
        EXPECT_NEAR(transition.at(z), r[1], AreaTolerance(100));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionSplitShapely,
    ::testing::Values(ShapelyRow{"PyramidOneLayer", Pyramid, 1, 1000},
                      ShapelyRow{"PyramidTwoLayers", Pyramid, 2, 1000},
                      ShapelyRow{"OverhangsTwoLayers", Overhangs, 2, 1000},
                      // The bottom region reaches z = 4000: the overhang at 4000 stays, the one at 7000 not.
                      ShapelyRow{"OverhangsHighBottom", Overhangs, 2, 2000}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(TransitionSplit, ZeroLayersLeaveEveryLayerRemaining)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs out;
    ASSERT_TRUE(SplitAll(input, out, Split::Parameters()));
    auto const whole = Areas(input), remaining = Areas(out.remaining), transition = Areas(out.transition);
    for (auto const& [z, a] : whole)
    {
        EXPECT_NEAR(remaining.at(z), a, 1.0) << z;
        EXPECT_EQ(transition.at(z), 0.0) << z;
    }
}

TEST(TransitionSplit, TheLayerAtTheBottomHeightKeepsItsDownSkin)
{
    // One layer of transition and a thickness of 1000: the bottom region ends at z = 1000 exactly.
    M2DSliceStack input = Stacked({{0, 20000, 3}});
    Outputs out;
    Split::Parameters p;
    p.transitionLayers = 1;
    ASSERT_TRUE(SplitAll(input, out, p));
    double const a = 20000.0 * 20000.0;
    EXPECT_NEAR(Areas(out.remaining).at(1000), a, 1.0);
    EXPECT_EQ(Areas(out.transition).at(1000), 0.0);
    EXPECT_NEAR(Areas(out.transition).at(3000), a, 1.0);
    EXPECT_EQ(out.transition.GetSlice(2)->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(),
              e2DSliceVectorTypeBorder);

    // One unit lower and the first layer's down-skin is transition.
    Outputs lower;
    p.layerThickness = 999;
    ASSERT_TRUE(SplitAll(input, lower, p));
    EXPECT_NEAR(Areas(lower.transition).at(1000), a, 1.0);
    EXPECT_EQ(Areas(lower.remaining).at(1000), 0.0);
}

TEST(TransitionSplit, BothSkinsReachTheirNumberOfLayers)
{
    // A slab of five layers, two transition layers, a bottom region only 2 high: the two lowest layers
    // are down-skin and the two highest up-skin, both transition; the middle one remains.
    M2DSliceStack input = Stacked({{0, 20000, 5}});
    Outputs out;
    Split::Parameters p;
    p.transitionLayers = 2;
    p.layerThickness = 1;
    ASSERT_TRUE(SplitAll(input, out, p));
    double const a = 20000.0 * 20000.0;
    std::map<std::int64_t, double> const transition = {{1000, a}, {2000, a}, {3000, 0}, {4000, a}, {5000, a}};
    for (auto const& [z, t] : transition)
    {
        SCOPED_TRACE(z);
        EXPECT_NEAR(Areas(out.transition).at(z), t, 1.0);
        EXPECT_NEAR(Areas(out.remaining).at(z), a - t, 1.0);
    }
}

TEST(TransitionSplit, ALayerBothDownAndUpSkinInTheBottomRegionIsTransition)
{
    // One layer: down-skin and up-skin at once, in the bottom region; the up-skin is taken out of what
    // remains.
    M2DSliceStack input = Stacked({{0, 20000, 1}});
    Outputs out;
    Split::Parameters p;
    p.transitionLayers = 1;
    ASSERT_TRUE(SplitAll(input, out, p));
    EXPECT_NEAR(Areas(out.transition).at(1000), 20000.0 * 20000.0, 1.0);
    EXPECT_EQ(Areas(out.remaining).at(1000), 0.0);
}

struct StepRow
{
    std::int64_t step;
    double transition; // area of the flange layer's transition
};

class TransitionSplitStep : public ::testing::TestWithParam<StepRow>
{
};

TEST_P(TransitionSplitStep, AFlangeNarrowerThanTheToleranceIsNoTransition)
{
    // A column of side 6000 with a flange one layer thick at z = 4000 sticking out by `step` all round; the
    // skins' tolerance of 100 hides a step of 50 below and above it.
    StepRow const row = GetParam();
    M2DSliceStack input =
        Stacked({{12000, 18000, 3}, {12000 - row.step, 18000 + row.step, 1}, {12000, 18000, 3}});
    Outputs out;
    Split::Parameters p;
    p.transitionLayers = 1;
    ASSERT_TRUE(SplitAll(input, out, p));
    EXPECT_NEAR(Areas(out.transition).at(4000), row.transition, 20000.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionSplitStep,
                         ::testing::Values(StepRow{50, 0.0}, StepRow{300, 6600.0 * 6600.0 - 6000.0 * 6000.0}),
                         [](auto const& info) { return "Step" + std::to_string(info.param.step); });

TEST(TransitionSplit, AnEmptyInputWritesNothing)
{
    M2DSliceStack input;
    Outputs out;
    EXPECT_TRUE(SplitAll(input, out, Split::Parameters()));
    EXPECT_EQ(out.remaining.GetNumSlices() + out.transition.GetNumSlices(), 0u);
}

TEST(TransitionSplit, CancellingThrowsAndKeepsTheLayersWrittenBefore)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs out;
    Split::Parameters p;
    p.transitionLayers = 1;
    try
    {
        SplitAll(input, out, p, std::make_shared<CancelAfter>(3));
        ADD_FAILURE() << "no exception";
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "Transition area creation aborted");
    }
    EXPECT_LT(out.remaining.GetNumSlices(), input.GetNumSlices());
}

TEST(TransitionSplit, MissingStacksAndHugeLayerCountsAreRefused)
{
    M2DSliceStack input = Stacked(Pyramid());
    Outputs out;
    Split op;
    op.SetInput(&input);
    op.SetOutputRemaining(&out.remaining);
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.SetOutputTransition(&out.transition);
    Split::Parameters p;
    p.transitionLayers = 1001;
    op.SetAreaParameters(p);
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    EXPECT_EQ(out.remaining.GetNumSlices(), 0u);
}
} // namespace
