// Widening of small and tapering of big supports by their size, as the support-volume operator runs it
// on its running total and on the layers it adds down to the platform.

#include "SupportStackTestSupport.h"

#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace slicetest;

namespace
{
constexpr std::int64_t Widen = 1154; // 0.2 mm / tan 60 degrees
constexpr std::int64_t Taper = 352;  // 0.2 mm / tan 80 degrees

double RoundedSquare(double s, double g)
{
    return (s + 2 * g) * (s + 2 * g) - (4 - std::numbers::pi) * g * g;
}

struct ShapeRow
{
    char const* name;
    std::vector<Poly> layer;
    std::int64_t smallRadius, bigRadius;
    bool atRoughLayer;
    std::uint64_t contours; // after reshaping
    double area;            // net area after reshaping
    double tolerance;
    std::int64_t minimumWidth = 0;
};

std::ostream& operator<<(std::ostream& out, ShapeRow const& row)
{
    return out << row.name;
}

class WideningTapering : public ::testing::TestWithParam<ShapeRow>
{
};

TEST_P(WideningTapering, ReshapesBySize)
{
    ShapeRow const& row = GetParam();
    M2DSliceStackOperatorSupportVolume op;
    op.auxParameters.smallRadius = row.smallRadius;
    op.auxParameters.bigRadius = row.bigRadius;
    op.auxParameters.wideningStep = Widen;
    op.auxParameters.taperingStep = Taper;
    op.parameters.minimumWidth = row.minimumWidth;
    M2DSliceContourLayer layer;
    AddPolys(layer, row.layer);
    for (M2DSliceContour* c = layer.GetFirstContour(); c; c = c->GetNextContour())
        c->SetOuter(MaterialArea(*c) > 0);
    op._WideningTapering(layer, 0, row.atRoughLayer);
    EXPECT_EQ(layer.GetNumContours(), row.contours);
    EXPECT_NEAR(MaterialArea(layer), row.area, row.tolerance);
    // The tags of the sort do not stay on the points.
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
            EXPECT_EQ(q->data, nullptr);
    }
}

// Two 3 mm squares joined by a neck 0.05 mm wide: tapering by 352 would cut it in two.
Poly const Dumbbell = {{0, 0},       {0, 30000},     {30000, 30000}, {30000, 15250}, {40000, 15250},
                       {40000, 30000}, {70000, 30000}, {70000, 0},     {40000, 0},     {40000, 14750},
                       {30000, 14750}, {30000, 0}};
double const DumbbellArea = 2 * 30000.0 * 30000.0 + 10000.0 * 500.0;

INSTANTIATE_TEST_SUITE_P(
    SupportVolume, WideningTapering,
    ::testing::Values(
        ShapeRow{"EmptyLayerStaysEmpty", {}, 5000, 20000, false, 0, 0, 0},
        // 0.6 mm square: erosion by 0.5 mm removes it, so it widens; the 4 mm one only loses the corners
        // of the 10-unit opening.
        ShapeRow{"SmallWidensOthersStay",
                 {Square(0, 0, 6000), Square(100000, 0, 40000)},
                 5000, 0, false, 2,
                 RoundedSquare(6000, Widen) + 40000.0 * 40000.0,
                 4 * (6000 + 2 * Widen) * 20 + 4 * 40000 * 20},
        // Alone, the widened square's corners are quarter circles, finely divided: cutting them with one
        // chord each would lose 1.14 x 1154^2 = 1.5e6 of area.
        ShapeRow{"ASmallSquareWidensWithRoundCorners",
                 {Square(0, 0, 6000)},
                 5000, 0, false, 1,
                 RoundedSquare(6000, Widen),
                 4 * (6000 + 2 * Widen) * 20},
        // A ring survives the erosion with its hole; the small square beside it widens.
        ShapeRow{"RingStaysWholeBesideAWideningSquare",
                 {Square(0, 0, 40000), RectCCW(-10000, -10000, 10000, 10000), Square(100000, 0, 6000)},
                 3000, 0, false, 3,
                 40000.0 * 40000.0 - 20000.0 * 20000.0 + RoundedSquare(6000, Widen),
                 4 * (40000 + 20000) * 20 + 4 * (6000 + 2 * Widen) * 20},
        // 6 mm is big for a radius of 1 mm and tapers; 1.5 mm is mid-sized and stays.
        ShapeRow{"BigTapersMidStays",
                 {Square(0, 0, 60000), Square(100000, 0, 15000)},
                 0, 10000, false, 2,
                 (60000.0 - 2 * Taper) * (60000.0 - 2 * Taper) + 15000.0 * 15000.0,
                 4 * 60000 * 20 + 4 * 15000 * 20},
        ShapeRow{"NothingTapersInTheOverhangLayer", {Square(0, 0, 60000)}, 0, 10000, true, 1, 60000.0 * 60000.0, 1},
        ShapeRow{"TaperThatWouldSplitIsUndone", {Dumbbell}, 0, 5000, false, 1, DumbbellArea, 1},
        // 2.05 mm survives an erosion by 1 mm, but not once tapered: the taper is undone.
        ShapeRow{"TaperThatWouldMakeItSmallIsUndone", {Square(0, 0, 20500)}, 0, 10000, false, 1, 20500.0 * 20500.0, 1},
        // Half the minimum width (30000) is the radius of that check when it is the larger: 6 mm tapered
        // by 352 all round no longer survives an erosion by 3 mm.
        ShapeRow{"TaperBelowTheMinimumWidthIsUndone",
                 {Square(0, 0, 60000)},
                 0, 10000, false, 1, 60000.0 * 60000.0, 1, 60000},
        // A small ring with its hole well inside: both widen, the hole shrinking by the step a side.
        ShapeRow{"ASmallRingWidensWithItsHole",
                 {Square(0, 0, 8000), RectCCW(-2000, -2000, 2000, 2000)},
                 5000, 0, false, 2,
                 RoundedSquare(8000, Widen) - (4000.0 - 2 * Widen) * (4000.0 - 2 * Widen),
                 4 * (8000 + 2 * Widen) * 20 + 4 * 4000 * 20},
        // A small ring whose hole touches its outline at a point: the hole does not count as held by it and
        // goes to the other side, so the outline widens over it and the hole is gone.
        ShapeRow{"AHoleTouchingItsOutlineIsNotHeldByIt",
                 {Square(0, 0, 8000), {{-4000, 0}, {2000, -3000}, {2000, 3000}}},
                 5000, 0, false, 1,
                 RoundedSquare(8000, Widen),
                 4 * (8000 + 2 * Widen) * 20},
        // A thin ring (1 mm walls) round a thick one (10 mm walls): the thick ring survives the erosion with
        // its hole, which its own outline holds; the thin ring, whose outline also surrounds that hole, stays
        // small and widens: its outline grows and its hole shrinks by the step a side.
        ShapeRow{"AThinRingRoundAThickOneWidens",
                 {Square(0, 0, 40000), RectCCW(-19000, -19000, 19000, 19000), Square(0, 0, 30000),
                  RectCCW(-5000, -5000, 5000, 5000)},
                 3000, 0, false, 4,
                 RoundedSquare(40000, Widen) - (38000.0 - 2 * Widen) * (38000.0 - 2 * Widen) + 30000.0 * 30000.0 -
                     10000.0 * 10000.0,
                 4 * (40000 + 2 * Widen) * 20 + 4 * 38000 * 20 + 4 * 40000 * 20},
        // A ring whose walls beside the hole are thinner than the erosion: the eroded ring is one contour
        // named after the outer contour, and the hole left behind follows it.
        ShapeRow{"ThinWalledRingStaysWhole",
                 {Square(0, 0, 40000), RectCCW(-18000, -18000, -8000, -8000)},
                 3000, 0, false, 2,
                 40000.0 * 40000.0 - 10000.0 * 10000.0,
                 4 * (40000 + 10000) * 20},
        // The same with the hole first: the eroded contour now names the hole, which brings its outer
        // contour along.
        ShapeRow{"ThinWalledRingHoleFirstStaysWhole",
                 {RectCCW(-18000, -18000, -8000, -8000), Square(0, 0, 40000)},
                 3000, 0, false, 2,
                 40000.0 * 40000.0 - 10000.0 * 10000.0,
                 4 * (40000 + 10000) * 20},
        // An island ring in the hole of a ring, each with walls thinner than the erosion on two sides, the
        // holes listed first: both eroded rings name their holes, which bring their outer contours along.
        // The inner hole, first to look, lies inside the outer hole too; a hole holds no hole, so it still
        // brings the island's outline.
        ShapeRow{"NestedThinWalledRingsHolesFirstStayWhole",
                 {RectCCW(-27000, -27000, 0, 0), Square(-9000, -9000, 40000), RectCCW(-38000, -38000, 20000, 20000),
                  Square(0, 0, 80000)},
                 3000, 0, false, 4,
                 80000.0 * 80000.0 - 58000.0 * 58000.0 + 40000.0 * 40000.0 - 27000.0 * 27000.0,
                 4 * (80000 + 58000 + 40000 + 27000) * 20}),
    [](::testing::TestParamInfo<ShapeRow> const& info) { return std::string(info.param.name); });

TEST(WideningTapering, RunsFromTheOperatorWithoutDraft)
{
    // With no draft angle and a support height, small supports widen layer by layer down to the
    // platform: a 0.6 mm pad at 10 mm height with an area per height that makes 1 mm small.
    M2DSliceStack part, support;
    FillStack(part, 50 * 2000, 2000, 2, [](int) { return std::vector<Poly>{Square(0, 0, 6000)}; });
    M2DSliceStackOperatorSupportVolume op;
    op.input = &part;
    op.output = &support;
    op.parameters.draftAngle = 0;
    op.parameters.hullDistance = 0;
    op.parameters.smallAreaPerHeight = 3141; // radius sqrt(3141 * 102000 / pi) = 10100
    op.Operate();
    EXPECT_NEAR(double(op.auxParameters.smallRadius), 10099, 1);
    EXPECT_EQ(op.auxParameters.bigRadius, 0);
    EXPECT_EQ(op.auxParameters.wideningStep, Widen);
    // The pad's support widens by 1154 a side per layer down from z = 49 t while it is small ...
    double const a49 = AreaAt(support, 49 * 2000), a48 = AreaAt(support, 48 * 2000);
    EXPECT_GT(a49, 6000.0 * 6000.0);
    EXPECT_NEAR(a48, RoundedSquare(std::sqrt(a49), Widen), 4 * (std::sqrt(a49) + 2 * Widen) * 40);
    // ... and keeps its shape once an erosion by the small radius no longer removes it.
    double const a30 = AreaAt(support, 30 * 2000), a20 = AreaAt(support, 20 * 2000);
    EXPECT_GT(std::sqrt(a30), 2.0 * 10099);
    EXPECT_NEAR(a20, a30, 4 * std::sqrt(a30) * 20);
    M2DSlice const* s = support.GetSliceAtPosition(long(30 * 2000));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
    EXPECT_TRUE(s->GetBorder().GetFirstContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
}
} // namespace
