// The support-volume operator: closed-form areas under a T-shaped part, the overhang invariant checked by
// shapely on a random stepped part, the edge cases of its passes, and the refusals.

#include "SupportStackTestSupport.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"
#include "slices/slicedata/M2DSliceRegions.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>

using namespace slicetest;

namespace
{
constexpr std::int64_t T = 2000; // 0.2 mm layers
constexpr double Pi = std::numbers::pi;

using Op = M2DSliceStackOperatorSupportVolume;

// A 20 mm square slab (z = 50 t to 54 t) on a 5 mm square post (z = 0 to 49 t), both centred on 0.
void TShape(M2DSliceStack& part)
{
    FillStack(part, 0, T, 55, [](int i) { return std::vector<Poly>{Square(0, 0, i < 50 ? 50000 : 200000)}; });
}

// Area of a square of side s grown by g with round corners.
double RoundedSquare(double s, double g)
{
    return (s + 2 * g) * (s + 2 * g) - (4 - Pi) * g * g;
}

std::uint64_t Contours(M2DSliceStack const& stack, std::int64_t z)
{
    M2DSlice const* s = stack.GetSliceAtPosition(long(z));
    return s != nullptr ? s->GetBorder().GetNumContours() : 0;
}

// Runs the operator with a 1 mm wall distance and no hull distance.
void RunWithAWallDistance(M2DSliceStack const& part, M2DSliceStack& support)
{
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.wallDistance = 10000;
    op.parameters.hullDistance = 0;
    op.Operate();
}

// Runs op, with the parameters the test set, from part into support with no hull distance.
void RunWithoutAHull(Op& op, M2DSliceStack const& part, M2DSliceStack& support)
{
    op.input = &part;
    op.output = &support;
    op.parameters.hullDistance = 0;
    op.Operate();
}

// Runs op on the T from part into support, with no hull distance and the allowed box 15 mm round the
// centre, the area beyond `maxAreaDistance` of the part left out of it.
void RunTheTInAnAllowedBoxRoundEverything(Op& op, M2DSliceStack& part, M2DSliceStack& support,
                                          std::int64_t maxAreaDistance)
{
    TShape(part);
    std::int64_t const box[6] = {-150000, 150000, -150000, 150000, 0, 0};
    std::copy(box, box + 6, op.parameters.boundingBox);
    op.parameters.maxAreaDistance = maxAreaDistance;
    RunWithoutAHull(op, part, support);
}

// The area a support layer has inside the keep-out: the 5 mm post's square offset sharp by the wall
// distance less 20 microns, inward.
double AreaInsideTheKeepOut(M2DSliceContourLayer const& border, std::int64_t postSide = 50000)
{
    M2DSliceContourLayer keepOut, post, inside;
    AddContour(post, Square(0, 0, postSide));
    M2DSliceUtilities::M2dOffsetParameters const sharp =
        M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
    M2DSliceUtilities::Offset2D(post, keepOut, -(10000 - 200), &sharp);
    M2DSliceUtilities::BooleanIntersect(border, keepOut, inside);
    return std::fabs(MaterialArea(inside));
}

TEST(SupportVolume, TShapedPartFollowsTheClosedFormBelowTheSlab)
{
    M2DSliceStack part, support;
    TShape(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.hullDistance = 0;
    op.parameters.distanceToPart = 5000;
    op.Operate();
    EXPECT_EQ(op.auxParameters.draftStep, 174); // 5 degrees at 0.2 mm
    EXPECT_EQ(op.auxParameters.sliceThickness, T);
    std::int64_t const slabBottom = 50 * T;
    double const D = 5000;
    // Each rounded growth lands up to a unit inside the exact offset (arc points are truncated toward
    // zero), so the tolerance holds for the first ten layers.
    for (int k : {0, 1, 5, 10})
    {
        double const g = double(k) * double(op.auxParameters.draftStep);
        double const expected = RoundedSquare(200000, g) - RoundedSquare(50000, D);
        double const perimeter = 4 * (200000 + 2 * g) + 4 * (50000 + 2 * D);
        std::int64_t const z = slabBottom - (k + 1) * T;
        EXPECT_NEAR(AreaAt(support, z), expected, perimeter * 20) << k << " layers below the slab";
        M2DSlice const* s = support.GetSliceAtPosition(long(z));
        ASSERT_NE(s, nullptr);
        for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
            EXPECT_TRUE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
        }
    }
    // Beside the slab and above it there is no support; the lowest computed layer lies one thickness
    // below the lowest input slice (here on the platform).
    EXPECT_EQ(Contours(support, 52 * T), 0u);
    EXPECT_EQ(Contours(support, 54 * T), 0u);
    EXPECT_NE(support.GetSliceAtPosition(long(54 * T)), nullptr);
    // The layer computed below the lowest input slice lies below the platform and is removed.
    EXPECT_EQ(support.GetSlice(0ul)->GetZArea().z, 0);
    EXPECT_EQ(support.GetNumSlices(), 55u);
    EXPECT_EQ(op.GetWarning(), 0u);
}

TEST(SupportVolume, TheXYExtensionGrowsTheOverhangBeforeItJoinsTheSupport)
{
    // Below the slab the support is the slab grown by the extension (round corners), less the post
    // kept clear by the part distance.
    double const D = 5000;
    for (std::int64_t extension : {0, 3000})
    {
        M2DSliceStack part, support;
        TShape(part);
        Op op;
        op.input = &part;
        op.output = &support;
        op.parameters.hullDistance = 0;
        op.parameters.distanceToPart = std::int64_t(D);
        op.parameters.xyExtension = extension;
        op.Operate();
        std::int64_t const z = 50 * T - T;
        double const e = double(extension);
        double const expected = RoundedSquare(200000, e) - RoundedSquare(50000, D);
        double const perimeter = 4 * (200000 + 2 * e) + 4 * (50000 + 2 * D);
        EXPECT_NEAR(AreaAt(support, z), expected, perimeter * 20) << extension;
    }
}

TEST(SupportVolume, StackThatOnlyNarrowsUpwardGetsEmptyLayers)
{
    M2DSliceStack part, support;
    FillStack(part, 0, T, 10, [](int i) { return std::vector<Poly>{Square(0, 0, 100000 - 200 * i)}; });
    Op op;
    op.input = &part;
    op.output = &support;
    op.Operate();
    EXPECT_EQ(support.GetNumSlices(), 10u); // z = 0 to 9 t
    for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
        EXPECT_EQ(support.GetSlice(i)->GetBorder().GetNumContours(), 0u) << i;
}

// A 4 mm square pad floating at layers 20 and 21 (over nothing).
void FloatingPad(M2DSliceStack& part, std::int64_t side = 40000)
{
    FillStack(part, 20 * T, T, 2, [side](int) { return std::vector<Poly>{Square(0, 0, side)}; });
}

TEST(SupportVolume, OverhangSmallerThanTheAreaThresholdGetsNoSupport)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.smallAreaThreshold = 40000.0 * 40000.0 + 1;
    op.Operate();
    for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
        EXPECT_EQ(support.GetSlice(i)->GetBorder().GetNumContours(), 0u) << i;

    M2DSliceStack support2;
    Op kept;
    kept.input = &part;
    kept.output = &support2;
    kept.parameters.smallAreaThreshold = 40000.0 * 40000.0 - 1e6;
    kept.Operate();
    EXPECT_GT(AreaAt(support2, 19 * T), 40000.0 * 40000.0);
}

TEST(SupportVolume, DraftZeroCopiesTheLowestLayerDownToThePlatform)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.draftAngle = 0;
    op.parameters.platformZ = 0;
    op.Operate();
    EXPECT_EQ(op.auxParameters.draftStep, 0);
    EXPECT_EQ(op.auxParameters.smallRadius, 0);
    ASSERT_EQ(support.GetSlice(0ul)->GetZArea().z, 0);
    double const under = AreaAt(support, 19 * T);
    EXPECT_GT(under, 40000.0 * 40000.0 * 0.99);
    for (int k = 0; k <= 19; ++k)
        EXPECT_DOUBLE_EQ(AreaAt(support, k * T), under) << k;
}

TEST(SupportVolume, DraftGrowsThePlatformLayers)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.hullDistance = 0;
    op.Operate();
    // Layers below the lowest computed one (z = 19 t) are grown by draftStep each, down to z = 0.
    ASSERT_EQ(support.GetSlice(0ul)->GetZArea().z, 0);
    double const g19 = std::sqrt(AreaAt(support, 19 * T)) / 2 - 20000; // about 10
    for (int k : {18, 14, 10})
    {
        double const g = g19 + (19 - k) * 174.0;
        EXPECT_NEAR(AreaAt(support, k * T), RoundedSquare(40000, g), 4 * (40000 + 2 * g) * 20) << k;
        M2DSlice const* s = support.GetSliceAtPosition(long(k * T));
        ASSERT_NE(s, nullptr);
        for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder) << k;
            EXPECT_TRUE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport)) << k;
        }
    }
}

struct PlatformRow
{
    char const* name;
    std::int64_t platformZ;
    std::int64_t lowestExpected; // z of the output's first slice
};

class PlatformPass : public ::testing::TestWithParam<PlatformRow>
{
};

TEST_P(PlatformPass, AddsLayersDownToThePlatformAndDropsOnesBelowIt)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.platformZ = GetParam().platformZ;
    op.Operate();
    ASSERT_GT(support.GetNumSlices(), 0u);
    EXPECT_EQ(support.GetSlice(0ul)->GetZArea().z, GetParam().lowestExpected);
}

INSTANTIATE_TEST_SUITE_P(
    SupportVolume, PlatformPass,
    ::testing::Values(PlatformRow{"PlatformAtTheLowestLayerAddsNothing", 19 * T, 19 * T},
                      PlatformRow{"LowestLayerBelowThePlatformIsRemoved", 19 * T + 1, 20 * T},
                      PlatformRow{"PlatformFarBelowIsReached", 3 * T, 3 * T},
                      PlatformRow{"PlatformBetweenLayers", 3 * T - 700, 3 * T}),
    [](::testing::TestParamInfo<PlatformRow> const& info) { return std::string(info.param.name); });

TEST(SupportVolume, AllowedAreaWithoutBoundingBoxIsSwitchedOff)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.maxAreaDistance = 1000;
    op.Operate();
    EXPECT_EQ(op.parameters.maxAreaDistance, 0);
    EXPECT_EQ(op.GetWarning(), 0u);
    // An empty range on one axis is enough, either one.
    for (int axis = 0; axis < 2; ++axis)
    {
        M2DSliceStack out;
        Op one;
        one.input = &part;
        one.output = &out;
        std::int64_t box[6] = {-100000, 100000, -100000, 100000, 0, 0};
        box[2 * axis] = 200000;
        std::copy(box, box + 6, one.parameters.boundingBox);
        one.parameters.maxAreaDistance = 1000;
        one.Operate();
        EXPECT_EQ(one.parameters.maxAreaDistance, 0) << axis;
    }
}

TEST(SupportVolume, AllowedAreaClipsTheSupportAndWarns)
{
    M2DSliceStack part, support;
    // Two pads 8 mm apart at z = 20 t and 21 t, and a post from the platform that keeps the part's
    // layers going down; the allowed box holds the post and the left pad only.
    FillStack(part, 0, T, 22, [](int i) {
        std::vector<Poly> polys{Square(-80000, 80000, 10000)};
        if (i >= 20)
            polys.insert(polys.end(), {Square(-50000, 0, 20000), Square(50000, 0, 20000)});
        return polys;
    });
    Op op;
    op.input = &part;
    op.output = &support;
    std::int64_t const box[6] = {-100000, 0, -100000, 100000, 0, 0};
    std::copy(box, box + 6, op.parameters.boundingBox);
    op.parameters.maxAreaDistance = 1000;
    op.Operate();
    EXPECT_EQ(op.parameters.maxAreaDistance, 1000);
    EXPECT_EQ(op.GetWarning(), 1u);
    M2DSlice const* s = support.GetSliceAtPosition(long(10 * T));
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->GetBorder().GetNumContours(), 0u);
    for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        for (Pt const& p : Points(*c))
            EXPECT_LE(p.x, 0);
}

// The T with an allowed box round everything and a clearance of 1 mm: far below the slab the support
// keeps that clearance from the post; right under the slab the taper of the allowed area under the
// overhang lets it reach the post.
TEST(SupportVolume, TheAllowedAreaKeepsClearOfThePartBelowTheOverhangsTaper)
{
    M2DSliceStack part, support;
    Op op;
    RunTheTInAnAllowedBoxRoundEverything(op, part, support, 10000);
    ASSERT_EQ(op.parameters.maxAreaDistance, 10000);
    // The support within 0.98 mm of the post (rounded), against the whole of that band.
    M2DSliceContourLayer post, near, band;
    AddContour(post, Square(0, 0, 50000));
    M2DSliceUtilities::M2dOffsetParameters const rounded = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    M2DSliceUtilities::Offset2D(post, near, -9800, &rounded);
    M2DSliceUtilities::BooleanSubtract(near, post, band);
    auto inBand = [&](int layer) {
        M2DSliceContourLayer inside;
        M2DSliceUtilities::BooleanIntersect(support.GetSliceAtPosition(long(layer * T))->GetBorder(), band, inside);
        return std::fabs(MaterialArea(inside));
    };
    double const whole = std::fabs(MaterialArea(band));
    EXPECT_LT(inBand(30), 1e6) << "of " << whole;
    EXPECT_GT(inBand(49), 0.9 * whole);
    EXPECT_GT(AreaAt(support, 30 * T), 200000.0 * 200000.0 - 80000.0 * 80000.0);
}

// The T with the allowed box round everything and a clearance of 15 mm, which leaves none of the box
// outside it: the support may stand only under the overhang's taper. That taper starts 10 units inside
// the slab's outline right under the slab and narrows by the top step (1154 at 60 degrees) each layer down.
TEST(SupportVolume, TheTaperUnderAnOverhangStartsTenUnitsInsideItsEdge)
{
    M2DSliceStack part, support;
    Op op;
    RunTheTInAnAllowedBoxRoundEverything(op, part, support, 150000);
    ASSERT_EQ(op.auxParameters.topStep, 1154);
    auto extent = [&](int layer) {
        M2DSlice const* s = support.GetSliceAtPosition(long(layer * T));
        std::int64_t lo = 0, hi = 0;
        if (s != nullptr)
            for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
                for (Pt const& q : Points(*c))
                {
                    lo = std::min(lo, q.x);
                    hi = std::max(hi, q.x);
                }
        return std::pair{lo, hi};
    };
    EXPECT_EQ(extent(49), std::pair(std::int64_t(-99990), std::int64_t(99990)));
    EXPECT_EQ(extent(48), std::pair(std::int64_t(-99990 + 1154), std::int64_t(99990 - 1154)));
}

TEST(SupportVolume, AnglesAreClampedBeforeUse)
{
    M2DSliceStack part, support;
    FloatingPad(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.overhangAngle = 1;
    op.parameters.topAngle = 89;
    op.parameters.taperingAngle = 10;
    op.parameters.wideningAngle = 120;
    op.parameters.draftAngle = 89.9;
    op.parameters.wallAngle = -90;
    op.Operate();
    EXPECT_EQ(op.parameters.overhangAngle, 5);
    EXPECT_EQ(op.parameters.topAngle, 85);
    EXPECT_EQ(op.parameters.taperingAngle, 85); // raised to the top angle
    EXPECT_EQ(op.parameters.wideningAngle, 85);
    EXPECT_EQ(op.parameters.draftAngle, 85);
    EXPECT_EQ(op.parameters.wallAngle, -85);
    EXPECT_EQ(op.auxParameters.draftStep, std::int64_t(std::tan(85 * Pi / 180) * T));
    EXPECT_EQ(op.auxParameters.overhangStep, std::int64_t(T / std::tan(5 * Pi / 180)));

    Op raised;
    raised.parameters.topAngle = 70;
    raised.parameters.taperingAngle = 65;
    raised.input = &part;
    M2DSliceStack out2;
    raised.output = &out2;
    raised.Operate();
    EXPECT_EQ(raised.parameters.taperingAngle, 70);
}

TEST(SupportVolume, SizeRadiiGrowWithTheHeightAboveThePlatform)
{
    M2DSliceStack part, support;
    FloatingPad(part); // up to z = 21 t
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.draftAngle = 0;
    op.parameters.platformZ = 10 * T;
    op.parameters.smallAreaPerHeight = 1000;
    op.parameters.bigAreaPerHeight = 4000;
    op.Operate();
    double const h = 11.0 * T;
    EXPECT_EQ(op.auxParameters.smallRadius, std::int64_t(std::sqrt(1000 * h / Pi)));
    EXPECT_EQ(op.auxParameters.bigRadius, std::int64_t(std::sqrt(4000 * h / Pi)));
}

TEST(SupportVolume, ABigSupportTapersFromTheLayerBelowItsOverhang)
{
    M2DSliceStack part, support;
    // A post from the platform keeps the part's layers going down; a 2 mm pad at z = 20 t and 21 t
    // overhangs beside it. A radius of 5000 makes the pad's support big.
    FillStack(part, 0, T, 22, [](int i) {
        std::vector<Poly> polys{Square(-80000, 80000, 10000)};
        if (i >= 20)
            polys.push_back(Square(50000, 0, 20000));
        return polys;
    });
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.draftAngle = 0;
    op.parameters.bigAreaPerHeight = 1870;
    op.Operate();
    ASSERT_EQ(op.auxParameters.bigRadius, 5000);
    std::int64_t const step = op.auxParameters.taperingStep; // 352
    auto area = [&](int layer) {
        return MaterialArea(support.GetSliceAtPosition(long(layer * T))->GetBorder());
    };
    EXPECT_NEAR(area(19), 20000.0 * 20000.0, 4 * 20000.0 * 30); // the overhang's own layer keeps its size
    EXPECT_NEAR(area(18), (20000.0 - 2 * step) * (20000.0 - 2 * step), 4 * 20000.0 * 30);
}

// A 2 mm pad floating at 20 t and 21 t with a radius of 5000 that makes its support big: below the lowest
// computed layer (19 t) the layers added down to the platform taper by the tapering step a side each.
TEST(SupportVolume, ABigSupportTapersOnTheWayDownToThePlatform)
{
    M2DSliceStack part, support;
    FloatingPad(part, 20000);
    Op op;
    op.parameters.draftAngle = 0;
    op.parameters.bigAreaPerHeight = 1870;
    RunWithoutAHull(op, part, support);
    ASSERT_EQ(op.auxParameters.bigRadius, 5000);
    std::int64_t const step = op.auxParameters.taperingStep; // 352
    double const side19 = std::sqrt(AreaAt(support, 19 * T));
    for (int k : {18, 17})
    {
        double const side = side19 - 2.0 * double(step) * (19 - k);
        EXPECT_NEAR(AreaAt(support, k * T), side * side, 4 * side * 30) << k;
    }
}

TEST(SupportVolume, AnOverhangOnTheLowestLayerIsNotReshaped)
{
    M2DSliceStack part, support;
    // A post at z = 0 and t, and a small pad beside it at t only: its overhang is found in the layer at
    // the lowest z, where no support widens yet.
    FillStack(part, 0, T, 2, [](int i) {
        std::vector<Poly> polys{Square(-80000, 80000, 10000)};
        if (i == 1)
            polys.push_back(Square(50000, 0, 4000));
        return polys;
    });
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.draftAngle = 0;
    op.parameters.smallAreaPerHeight = 39270;
    op.Operate();
    ASSERT_GT(op.auxParameters.smallRadius, 2000);
    EXPECT_NEAR(MaterialArea(support.GetSliceAtPosition(0l)->GetBorder()), 4000.0 * 4000.0, 4 * 4000.0 * 30);
}

TEST(SupportVolume, MergeDistanceBridgesNearbySupports)
{
    M2DSliceStack part;
    // Two 10 mm pads 1 mm apart.
    FillStack(part, 20 * T, T, 2, [](int) {
        return std::vector<Poly>{RectCW(-105000, -50000, -5000, 50000), RectCW(5000, -50000, 105000, 50000)};
    });
    std::uint64_t counts[2];
    for (int merge = 0; merge < 2; ++merge)
    {
        M2DSliceStack support;
        Op op;
        op.input = &part;
        op.output = &support;
        op.parameters.draftAngle = 0;
        op.parameters.mergeDistance = merge ? 20000 : 0;
        op.Operate();
        counts[merge] = Contours(support, 19 * T);
    }
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 1u);
    // A merge distance below the gap bridges nothing.
    M2DSliceStack apart;
    Op op;
    op.input = &part;
    op.output = &apart;
    op.parameters.draftAngle = 0;
    op.parameters.mergeDistance = 8000;
    op.Operate();
    EXPECT_EQ(Contours(apart, 19 * T), 2u);
}

// Two 2 mm pads 0.05 mm apart beside a post. A size radius of 1 (a support height of 5 units) is enough
// for the total to be closed by the tapering step: the gap between the pads' supports is filled.
TEST(SupportVolume, ABigRadiusOfOneClosesNarrowGapsInTheTotal)
{
    M2DSliceStack part;
    FillStack(part, 0, T, 22, [](int i) {
        std::vector<Poly> polys{Square(-80000, 80000, 10000)};
        if (i >= 20)
            polys.insert(polys.end(), {RectCW(-20250, -10000, -250, 10000), RectCW(250, -10000, 20250, 10000)});
        return polys;
    });
    for (std::int64_t height : {5, 0})
    {
        M2DSliceStack support;
        Op op;
        op.parameters.draftAngle = 0;
        op.parameters.platformZ = 21 * T - height;
        op.parameters.bigAreaPerHeight = 1;
        RunWithoutAHull(op, part, support);
        EXPECT_EQ(op.auxParameters.bigRadius, height == 0 ? 0 : 1);
        EXPECT_EQ(Contours(support, 19 * T), height == 0 ? 2u : 1u) << "support height " << height;
    }
}

// The bridge between two 10 mm pads 1 mm apart, found by shrinking their grown supports, is grown back by
// half the merge distance: it fills the gap to within about half a millimetre of the pads' ends.
TEST(SupportVolume, TheMergeBridgeIsGrownBackByHalfTheMergeDistance)
{
    M2DSliceStack part, support;
    FillStack(part, 20 * T, T, 2, [](int) {
        return std::vector<Poly>{RectCW(-105000, -50000, -5000, 50000), RectCW(5000, -50000, 105000, 50000)};
    });
    Op op;
    op.parameters.draftAngle = 0;
    op.parameters.mergeDistance = 20000;
    RunWithoutAHull(op, part, support);
    ASSERT_EQ(Contours(support, 19 * T), 1u);
    double const pads = 2 * 100000.0 * 100000.0, gap = 10000.0 * 100000.0;
    EXPECT_GT(AreaAt(support, 19 * T), pads + 0.9 * gap);
    EXPECT_LT(AreaAt(support, 19 * T), pads + gap + 4 * 100000.0 * 30);
}

// Two 1 mm pads 0.1 mm apart, merge distance 0.2 mm: grown by half, their supports meet in a notch at
// (0, 5866) on the top, where the rounded corners about (-500, 5000) and (500, 5000) cross. The shrink by
// the merge distance has sharp corners: the sides of the notch, moved in, meet below the circle of 0.2 mm
// about it, so the bridge grown back from there stays below (0, 4760), which a rounded shrink (its bottom
// at 3866, regrown to above 4800 on the chords) would cover.
TEST(SupportVolume, TheMergeBridgeIsShrunkWithSharpCorners)
{
    Op op;
    op.parameters.mergeDistance = 2000;
    Op::LocalState state;
    AddContour(state.total, Square(-5500, 0, 10000));
    AddContour(state.total, Square(5500, 0, 10000));
    op._MergeSupports(state);
    ASSERT_EQ(state.total.GetNumContours(), 1u);
    M2DSliceContour const& merged = *state.total.GetFirstContour();
    EXPECT_EQ(merged.CalculatePositionXY(0, 4650), 1) << "the bridge";
    EXPECT_EQ(merged.CalculatePositionXY(0, 4760), 2) << "above the bridge";
}

// Two 10 mm pads 1 mm apart, merge distance 2 mm. Only the part of the shrunk closing that lies outside
// the pads, in the gap, is grown back: at the pads' inner corners the bridge's edge passes about 100 units
// below (+-4990, 49850) and 400 above (+-4990, -49400). The part within the pads, grown back as well,
// would reach past both points.
TEST(SupportVolume, OnlyTheBridgeOutsideTheSupportsIsGrownBack)
{
    Op op;
    op.parameters.mergeDistance = 20000;
    Op::LocalState state;
    AddPolys(state.total, {RectCW(-105000, -50000, -5000, 50000), RectCW(5000, -50000, 105000, 50000)});
    op._MergeSupports(state);
    ASSERT_EQ(state.total.GetNumContours(), 1u);
    M2DSliceContour const& merged = *state.total.GetFirstContour();
    EXPECT_EQ(merged.CalculatePositionXY(0, 49600), 1) << "the bridge";
    EXPECT_EQ(merged.CalculatePositionXY(0, -47700), 1) << "the bridge";
    for (std::int64_t x : {-4990, 4990})
    {
        EXPECT_EQ(merged.CalculatePositionXY(x, 49850), 2) << x;
        EXPECT_EQ(merged.CalculatePositionXY(x, -49400), 2) << x;
    }
}

TEST(SupportVolume, MinimumWidthRemovesNarrowSupports)
{
    M2DSliceStack part;
    // A 1 mm wide strip and a 5 mm square.
    FillStack(part, 20 * T, T, 2, [](int) {
        return std::vector<Poly>{RectCW(-40000, -20000, -30000, 20000), Square(30000, 0, 50000)};
    });
    M2DSliceStack support;
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.minimumWidth = 20000;
    op.Operate();
    EXPECT_EQ(Contours(support, 19 * T), 1u);
    for (Pt const& p : Points(*support.GetSliceAtPosition(long(19 * T))->GetBorder().GetFirstContour()))
        EXPECT_GT(p.x, 0);
    // The opening has sharp corners: the square keeps its corners (the overhang is grown by 10 first).
    EXPECT_NEAR(MaterialArea(support.GetSliceAtPosition(long(19 * T))->GetBorder()), 50020.0 * 50020.0, 1e6);
}

TEST(SupportVolume, AWallDistanceSwitchesTheAllowedAreaOff)
{
    M2DSliceStack part, support;
    FillStack(part, 0, T, 22, [](int i) {
        std::vector<Poly> polys{Square(-80000, 80000, 10000)};
        if (i >= 20)
            polys.insert(polys.end(), {Square(-50000, 0, 20000), Square(50000, 0, 20000)});
        return polys;
    });
    Op op;
    op.input = &part;
    op.output = &support;
    std::int64_t const box[6] = {-100000, 0, -100000, 100000, 0, 0};
    std::copy(box, box + 6, op.parameters.boundingBox);
    op.parameters.maxAreaDistance = 1000;
    op.parameters.wallDistance = 1000;
    op.Operate();
    EXPECT_EQ(op.parameters.maxAreaDistance, 0);
    EXPECT_EQ(op.GetWarning(), 0u);
}

TEST(SupportVolume, WallDistanceKeepsClearOfVerticalWalls)
{
    M2DSliceStack part, support;
    TShape(part);
    RunWithAWallDistance(part, support);
    for (int k : {3, 10, 30})
    {
        std::int64_t const z = 50 * T - (k + 1) * T;
        M2DSlice const* s = support.GetSliceAtPosition(long(z));
        ASSERT_NE(s, nullptr);
        EXPECT_LT(AreaInsideTheKeepOut(s->GetBorder()), 1e6) << k;
        EXPECT_GT(MaterialArea(s->GetBorder()), 200000.0 * 200000.0 - 80000.0 * 80000.0) << k;
    }
}

// The T's layer 49, right under the plate: the post's wall is vertical toward the layer below but not
// toward the plate above, and the support keeps its distance from it there too.
TEST(SupportVolume, AWallVerticalTowardTheLayerBelowOnlyIsKeptClearOf)
{
    M2DSliceStack part, support;
    TShape(part);
    RunWithAWallDistance(part, support);
    M2DSlice const* s = support.GetSliceAtPosition(long(49 * T));
    ASSERT_NE(s, nullptr);
    EXPECT_LT(AreaInsideTheKeepOut(s->GetBorder()), 1e6);
    EXPECT_GT(MaterialArea(s->GetBorder()), 200000.0 * 200000.0 - 80000.0 * 80000.0);
}

// A post 3 mm wide up to layer 9 and 5 mm wide above, and beside it, 0.5 mm from its wide part, a plate
// from layer 11. On layer 10, the first under the plate, the post's wall is vertical toward the layer
// above but not toward the one below, and the new support there keeps its distance from it.
TEST(SupportVolume, AWallVerticalTowardTheLayerAboveOnlyIsKeptClearOf)
{
    M2DSliceStack part, support;
    FillStack(part, 0, T, 30, [](int i) {
        std::vector<Poly> polys{Square(0, 0, i < 10 ? 30000 : 50000)};
        if (i >= 11)
            polys.push_back(RectCW(30000, -50000, 100000, 50000));
        return polys;
    });
    RunWithAWallDistance(part, support);
    M2DSlice const* s = support.GetSliceAtPosition(long(10 * T));
    ASSERT_NE(s, nullptr);
    EXPECT_LT(AreaInsideTheKeepOut(s->GetBorder()), 1e6);
    EXPECT_GT(MaterialArea(s->GetBorder()), 60000.0 * 100000.0);
}

// A post 1 mm wider a side on every layer down, under a 20 mm plate. At a wall angle of 0 the post's
// outline, 1 mm from those above and below it, is vertical nowhere and the support comes up to the post;
// at 45 degrees the tolerance is one layer thickness and every wall counts as vertical.
TEST(SupportVolume, AWallSlopingBeyondTheWallToleranceIsNotKeptClearOf)
{
    M2DSliceStack part;
    FillStack(part, 0, T, 55,
              [](int i) { return std::vector<Poly>{Square(0, 0, i < 50 ? 50000 + (49 - i) * 2000 : 200000)}; });
    for (double angle : {0.0, 45.0})
    {
        M2DSliceStack support;
        Op op;
        op.parameters.wallDistance = 10000;
        op.parameters.wallAngle = angle;
        RunWithoutAHull(op, part, support);
        M2DSlice const* s = support.GetSliceAtPosition(long(30 * T));
        ASSERT_NE(s, nullptr);
        double const side = 50000 + 19 * 2000; // the post at z = 30 t
        double const band = (side + 2 * 9800) * (side + 2 * 9800) - side * side;
        double const inside = AreaInsideTheKeepOut(s->GetBorder(), std::int64_t(side));
        if (angle == 0)
            EXPECT_GT(inside, 0.99 * band) << "the support comes up to the post";
        else
            EXPECT_LT(inside, 1e6) << "the support keeps clear of the post";
    }
}

// Works out the keep-out along the vertical walls of `current`, between `upper` and `lower`, into
// state.verticalWall, for a wall tolerance of 2000 units and a wall distance of 5000.
void CalculateTheVerticalWallArea(Op::LocalState& state, M2DSliceContourLayer const& current,
                                  M2DSliceContourLayer const& upper, M2DSliceContourLayer const& lower)
{
    Op op;
    op.auxParameters.wallTolerance = 2000;
    op.parameters.wallDistance = 5000;
    state.current = &current;
    state.upper = &upper;
    state.lower = &lower;
    op._CalculateVerticalWallArea(state);
}

// A 40 mm square layer whose left half alone goes on above and below, wall tolerance 2 mm, wall distance
// 5 mm. Its outline is vertical along the left side and, on the top and bottom edges, up to the band of
// 2 mm round the halves' edge at x = 0; from x = 2000 on it is not. That stretch's band, 2100 wide a side
// with sharp corners, ends three half-widths beyond the stretch's end (the mitre of its turn back), at
// x = 2000 - 6300; the vertical stretch left of it is grown by 5 mm to the outside as a line, its ends
// where they are.
TEST(SupportVolume, TheWallKeepOutEndsShortOfTheNonVerticalStretchesBand)
{
    M2DSliceContourLayer current, half;
    AddContour(current, Square(0, 0, 40000));
    AddContour(half, RectCW(-20000, -20000, 0, 20000));
    Op::LocalState state;
    CalculateTheVerticalWallArea(state, current, half, half);
    ASSERT_EQ(state.verticalWall.GetNumContours(), 1u);
    EXPECT_EQ(Points(*state.verticalWall.GetFirstContour()),
              (Poly{{-4300, -25000}, {-25000, -25000}, {-25000, 25000}, {-4300, 25000}}));
}

// Two 20 by 40 mm blocks 10 mm apart in one layer, the left one going on below only, the right one above
// only: each outline is vertical all round toward one neighbour layer, so its whole closed contour is
// kept out of on both sides, a band 5 mm wide a side. The two bands touch along x = 5000 and the union
// joins them into one outline, whose points where they meet stay as they come (no reduction).
TEST(SupportVolume, AWhollyVerticalOutlineIsKeptOutOfOnBothSides)
{
    Poly const left = RectCW(-20000, -20000, 0, 20000), right = RectCW(10000, -20000, 30000, 20000);
    M2DSliceContourLayer current, above, below;
    AddPolys(current, {left, right});
    AddContour(above, right);
    AddContour(below, left);
    Op::LocalState state;
    CalculateTheVerticalWallArea(state, current, above, below);
    std::vector<Poly> found;
    for (M2DSliceContour const* c = state.verticalWall.GetFirstContour(); c; c = c->GetNextContour())
        found.push_back(Points(*c));
    Poly const joined{{5000, 25000},  {35000, 25000},   {35000, -25000},
                      {5000, -25000}, {-25000, -25000}, {-25000, 25000}};
    EXPECT_EQ(found, (std::vector<Poly>{joined, RectCCW(15000, -15000, 25000, 15000),
                                        RectCCW(-15000, -15000, -5000, 15000)}));
    EXPECT_EQ(MaterialArea(state.verticalWall), 60000.0 * 50000 - 2 * 10000.0 * 30000);
}

// Under a 20 mm plate a post 5 mm wide that narrows by 50 units a side each layer down, no draft. The
// part leaves the running total shrunk by the part tolerance (0.01 mm): the total keeps a band of 100
// units inside the post's outline, so on the two layers below, where the post has drawn back by 50 and
// by 100 units, the support still comes up to it; a layer lower only that band of 100 is left.
TEST(SupportVolume, ThePartLeavesTheTotalShrunkByThePartTolerance)
{
    M2DSliceStack part, support;
    auto side = [](int i) { return std::int64_t(50000 - (49 - i) * 100); };
    FillStack(part, 0, T, 55,
              [&](int i) { return std::vector<Poly>{Square(0, 0, i < 50 ? side(i) : 200000)}; });
    Op op;
    op.parameters.draftAngle = 0;
    RunWithoutAHull(op, part, support);
    ASSERT_EQ(op.parameters.partTolerance, 100);
    // The support's area in the strip between the post's outline at layer 49 and a square of side inner.
    auto inStrip = [&](int layer, std::int64_t inner) {
        M2DSliceContourLayer near, post, strip, in;
        AddContour(near, Square(0, 0, 50000));
        AddContour(post, Square(0, 0, inner));
        M2DSliceUtilities::BooleanSubtract(near, post, strip);
        M2DSliceUtilities::BooleanIntersect(support.GetSliceAtPosition(long(layer * T))->GetBorder(), strip,
                                            in);
        return std::fabs(MaterialArea(in));
    };
    auto ring = [](double outer, double inner) { return outer * outer - inner * inner; };
    EXPECT_NEAR(inStrip(48, side(48)), ring(50000, 49900), 1e4);
    EXPECT_NEAR(inStrip(47, side(47)), ring(50000, 49800), 1e4);
    EXPECT_NEAR(inStrip(46, side(46)), ring(50000, 49800), 1e4) << "the band of 100 a side, not more";
}

// Under a 20 mm plate an L-shaped post, a 5 mm square less its upper right quarter, which draws back by
// 100 units a side below layer 49; no draft. The part leaves the total shrunk with round corners, so at
// its inner corner (0, 0) the band kept inside the part reaches only 100 units deep: on layer 48 the
// support fills the strip the post drew back from along its sides, (-50, 1000), but not the point 120
// units in from the corner, (-85, -85), which a shrink with sharp corners (141 deep there) would keep.
TEST(SupportVolume, ThePartLeavesTheTotalShrunkWithRoundCorners)
{
    M2DSliceStack part, support;
    auto ell = [](std::int64_t back) {
        std::int64_t const a = 25000 - back, c = -back;
        return Poly{{-a, -a}, {-a, a}, {c, a}, {c, c}, {a, c}, {a, -a}};
    };
    FillStack(part, 0, T, 55, [&](int i) {
        return std::vector<Poly>{i >= 50 ? Square(0, 0, 200000) : ell(i == 49 ? 0 : 100)};
    });
    Op op;
    op.parameters.draftAngle = 0;
    RunWithoutAHull(op, part, support);
    M2DSlice const* s = support.GetSliceAtPosition(long(48 * T));
    ASSERT_NE(s, nullptr);
    M2DSliceRegion const region(&s->GetBorder());
    auto inSupport = [&](double x, double y) { return region.GetPosition(x, y) == M2DSliceRegion::Inside; };
    EXPECT_TRUE(inSupport(-50, 1000));
    EXPECT_TRUE(inSupport(1000, -50));
    EXPECT_FALSE(inSupport(-85, -85));
}

// Right under the T's plate the overhang region, widened back under the plate, reaches the post: support
// and post together cover the plate's footprint without a gap.
TEST(SupportVolume, TheSupportUnderAnOverhangReachesThePart)
{
    M2DSliceStack part, support;
    TShape(part);
    Op op;
    op.input = &part;
    op.output = &support;
    op.parameters.hullDistance = 0;
    op.Operate();
    M2DSlice const* s = support.GetSliceAtPosition(long(49 * T));
    ASSERT_NE(s, nullptr);
    M2DSliceContourLayer plate, post, open, gap;
    AddContour(plate, Square(0, 0, 200000));
    AddContour(post, Square(0, 0, 50000));
    M2DSliceUtilities::BooleanSubtract(plate, s->GetBorder(), open);
    M2DSliceUtilities::BooleanSubtract(open, post, gap);
    EXPECT_LT(std::fabs(MaterialArea(gap)), 1e6);
}

TEST(SupportVolume, InitialSupportReplacesDetectionAndInputIsFoundByZ)
{
    M2DSliceStack part, given, support;
    // A 4 mm post from t to 10 t; the given support is a 10 mm square at z = 8 t to 14 t, reaching above
    // the part, so the combined positions run past the input's.
    FillStack(part, T, T, 10, [](int) { return std::vector<Poly>{Square(0, 0, 40000)}; });
    FillStack(given, 8 * T, T, 7, [](int) { return std::vector<Poly>{Square(0, 0, 100000)}; });
    Op op;
    op.input = &part;
    op.output = &support;
    op.initialSupport.source = &given;
    op.parameters.hullDistance = 0;
    op.Operate();
    EXPECT_EQ(op.auxParameters.highestZ, 14 * T);
    EXPECT_EQ(op._GetInitialSupportLowerBound(), 8 * T);
    EXPECT_EQ(op._GetInitialSupportUpperBound(), 14 * T);
    // The top layer holds the given contours only.
    EXPECT_NEAR(AreaAt(support, 14 * T), 100000.0 * 100000.0, 4 * 100000.0 * 20);
    // Every layer keeps clear of the part layer at its own z.
    for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
    {
        M2DSlice const* s = support.GetSlice(i);
        M2DSlice const* p = part.GetSliceAtPosition(long(s->GetZArea().z));
        if (p == nullptr)
            continue;
        M2DSliceContourLayer overlap;
        M2DSliceUtilities::BooleanIntersect(s->GetBorder(), p->GetBorder(), overlap);
        EXPECT_LT(std::fabs(MaterialArea(overlap)), 1.0) << "z " << s->GetZArea().z;
    }
    // Below the given support the total widens by the draft from the last given layer.
    EXPECT_GT(AreaAt(support, 4 * T), AreaAt(support, 8 * T));
    M2DSliceStackOperatorSupportVolume none;
    EXPECT_EQ(none._GetInitialSupportLowerBound(), INT64_MAX);
    EXPECT_EQ(none._GetInitialSupportUpperBound(), INT64_MIN);
}

// Given support slices at z = 10 t (a square right of the pads) and 14 t (one left of them), over a
// part of two floating pads at 12 t and 13 t. Each given slice comes in at its own z only: the left one
// from the top down, the right one from 10 t; the pads' own overhang is never looked for. With a single
// given slice the same holds.
TEST(SupportVolume, EachGivenSupportSliceComesInAtItsOwnHeight)
{
    M2DSliceStack part;
    FillStack(part, 12 * T, T, 2, [](int) { return std::vector<Poly>{Square(0, 80000, 40000)}; });
    M2DSliceContourLayer left, right, pad;
    AddContour(left, RectCW(-200000, -200000, -40000, 200000));
    AddContour(right, RectCW(40000, -200000, 200000, 40000));
    AddContour(pad, RectCW(-30000, 50000, 30000, 110000));
    auto areaIn = [](M2DSliceStack const& stack, std::int64_t z, M2DSliceContourLayer const& region) {
        M2DSlice const* s = stack.GetSliceAtPosition(long(z));
        if (s == nullptr)
            return 0.0;
        M2DSliceContourLayer inside;
        M2DSliceUtilities::BooleanIntersect(s->GetBorder(), region, inside);
        return std::fabs(MaterialArea(inside));
    };
    for (bool both : {true, false})
    {
        M2DSliceStack given, support;
        FillStack(given, 14 * T, T, 1, [](int) { return std::vector<Poly>{Square(-100000, 0, 60000)}; });
        if (both)
            FillStack(given, 10 * T, T, 1, [](int) { return std::vector<Poly>{Square(100000, 0, 40000)}; });
        Op op;
        op.initialSupport.source = &given;
        RunWithoutAHull(op, part, support);
        for (int layer : {14, 12, 10, 8})
        {
            EXPECT_GT(areaIn(support, layer * T, left), 60000.0 * 60000.0 * 0.99) << layer << " " << both;
            // From 10 t down the right square is in the total, grown by 10 and then by the draft per layer.
            double const g = 10.0 + 174.0 * (10 - layer);
            if (both && layer <= 10)
                EXPECT_NEAR(areaIn(support, layer * T, right), RoundedSquare(40000, g), 4 * (40000 + 2 * g) * 20)
                    << layer;
            else
                EXPECT_EQ(areaIn(support, layer * T, right), 0.0) << layer << " " << both;
            EXPECT_EQ(areaIn(support, layer * T, pad), 0.0) << layer << " " << both;
        }
    }
}

struct RefusalRow
{
    char const* name;
    bool withInput, withOutput;
    int slices;
    std::int64_t thickness;
};

class SupportRefusal : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(SupportRefusal, IsAClearErrorAndLeavesTheOutput)
{
    RefusalRow const& row = GetParam();
    M2DSliceStack part, support;
    FillStack(part, T, T, row.slices, [](int) { return std::vector<Poly>{Square(0, 0, 40000)}; });
    Op op;
    op.input = row.withInput ? &part : nullptr;
    op.output = row.withOutput ? &support : nullptr;
    op.parameters.sliceThickness = row.thickness;
    EXPECT_THROW(op.Operate(), std::invalid_argument);
    EXPECT_EQ(support.GetNumSlices(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SupportVolume, SupportRefusal,
                         ::testing::Values(RefusalRow{"NoInput", false, true, 3, -1},
                                           RefusalRow{"NoOutput", true, false, 3, -1},
                                           RefusalRow{"OneSliceWithoutThickness", true, true, 1, -1},
                                           RefusalRow{"OneSliceWithZeroThickness", true, true, 1, 0}),
                         [](::testing::TestParamInfo<RefusalRow> const& info) {
                             return std::string(info.param.name);
                         });

TEST(SupportVolume, EmptyInputLeavesTheOutputAndOneSliceRunsWithAThickness)
{
    M2DSliceStack part, support;
    Op op;
    op.input = &part;
    op.output = &support;
    op.Operate();
    EXPECT_EQ(support.GetNumSlices(), 0u);

    FillStack(part, 10 * T, T, 1, [](int) { return std::vector<Poly>{Square(0, 0, 40000)}; });
    op.parameters.sliceThickness = T;
    op.Operate();
    EXPECT_GT(AreaAt(support, 9 * T), 40000.0 * 40000.0);
    EXPECT_EQ(support.GetSlice(0ul)->GetZArea().z, 0);
}


TEST(SupportVolume, DebuggingShowsLabelledLayersAndChangesNothing)
{
    M2DSliceStack part, plain, debugged;
    TShape(part);
    Op a;
    a.input = &part;
    a.output = &plain;
    a.parameters.smallAreaPerHeight = 0;
    a.Operate();
    slicetest::RecordingDebugExport recorder;
    Op b;
    b.input = &part;
    b.output = &debugged;
    b.debugging.enabled = true;
    b.Operate();
    ASSERT_EQ(plain.GetNumSlices(), debugged.GetNumSlices());
    for (unsigned long i = 0; i < plain.GetNumSlices(); ++i)
        EXPECT_EQ(MaterialArea(plain.GetSlice(i)->GetBorder()),
                  MaterialArea(debugged.GetSlice(i)->GetBorder()));
    EXPECT_GT(recorder.projects["AutoSupports"], 0);
    // One of each per layer of the top-down pass: 0 to 54 t and the one below the platform.
    int const layers = int((b.auxParameters.highestZ - b.auxParameters.lowestZ) / T + 2);
    EXPECT_EQ(layers, 56);
    for (char const* label :
         {"Upper", "Current", "Lower", "OffsetOut", "Diff", "Rough", "AddRoughToTotalBegin",
          "AddRoughToTotalAfterUnite", "AddRoughToTotalEnd", "RoughOnAdd", "TotalBeforeAdd", "TotalAfterAdd",
          "TotalSupport", "AfterConvexHull", "SupportOut"})
        EXPECT_EQ(recorder.labels[label], layers) << label;
}

// A random stepped part: each layer is the union of the boxes that reach it.
struct Box
{
    std::int64_t x0, y0, x1, y1;
    int from, to; // layers
};

TEST(SupportVolume, EveryOverhangLiesInTheSupportBelowOrInThePartByShapely)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3-shapely is not installed";
    std::mt19937 rng(1736);
    std::uniform_int_distribution<std::int64_t> pos(-150000, 150000), size(20000, 90000);
    std::uniform_int_distribution<int> layer(0, 39), span(2, 15);
    std::vector<Box> boxes;
    for (int k = 0; k < 14; ++k)
    {
        std::int64_t const x = pos(rng), y = pos(rng);
        int const from = layer(rng);
        boxes.push_back({x, y, x + size(rng), y + size(rng), from, std::min(39, from + span(rng))});
    }
    M2DSliceStack part, support;
    FillStack(part, T, T, 40, [&](int i) {
        std::vector<Poly> polys;
        for (Box const& b : boxes)
            if (b.from <= i && i <= b.to)
                polys.push_back(RectCW(b.x0, b.y0, b.x1, b.y1));
        return polys;
    });
    // Unify every layer first: the boxes overlap.
    for (unsigned long i = 0; i < part.GetNumSlices(); ++i)
        M2DSliceUtilities::BooleanUnify(*part.GetSlice(i)->GetBorderUpdate(), 0);
    Op op;
    op.input = &part;
    op.output = &support;
    op.Operate();

    std::string const data = TrevTest::ScratchPath("layers.txt");
    {
        std::ofstream out(data);
        out << op.auxParameters.overhangStep << "\n";
        for (int i = 0; i + 1 < 40; ++i)
        {
            std::int64_t const z = (i + 1) * T;
            out << Rings(part.GetSliceAtPosition(long(z + T))->GetBorder())
                << Rings(part.GetSliceAtPosition(long(z))->GetBorder())
                << Rings(support.GetSliceAtPosition(long(z))->GetBorder());
        }
    }
    // Rings are assembled by even-odd (symmetric difference), which holds for the clean layers here.
    std::string const script = TrevTest::ScratchPath("invariant.py");
    std::ofstream(script)
        << "import sys\n"
           "from shapely import wkt\n"
           "from shapely.geometry import Polygon\n"
           "lines=open(sys.argv[1]).read().split('\\n')\n"
           "step=float(lines[0]); pos=1\n"
           "def layer():\n"
           "  global pos\n"
           "  g=Polygon()\n"
           "  while lines[pos]!='':\n"
           "    g=g.symmetric_difference(wkt.loads(lines[pos]).buffer(0))\n"
           "    pos+=1\n"
           "  pos+=1\n"
           "  return g\n"
           "checked=0; bad=0; overhang=0.0\n"
           "while pos < len(lines) - 1:\n"
           "  up=layer(); cur=layer(); sup=layer()\n"
           "  rough=up.difference(cur.buffer(step, 64))\n"
           "  overhang+=rough.area\n"
           "  rest=rough.difference(sup.union(cur))\n"
           "  checked+=1\n"
           "  if not rest.buffer(-30).is_empty: bad+=1; print('layer', checked, 'uncovered', rest.area)\n"
           "print('checked', checked, 'bad', bad, 'overhang', round(overhang))\n";
    TrevTest::CommandResult const run =
        TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + script + " " + data);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("checked 39 bad 0 "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("overhang 0\n"), std::string::npos) << "the part must overhang somewhere";
}
} // namespace
