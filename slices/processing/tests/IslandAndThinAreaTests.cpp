// Island evaluation of a border against its inward offset, and thin-area removal.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorIslandEvaluate.h"
#include "slices/processing/M2DSliceOperatorTrimThinAreas.h"

#include <gtest/gtest.h>

#include <limits>

using namespace slicetest;
using namespace M2DSliceUtilities;
using Island = M2DSliceOperatorIslandEvaluate;

namespace
{
constexpr std::int64_t kSide = 100000; // 10 mm
constexpr long kD = 10000;             // 1 mm

M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

Island::IsLands Evaluate(M2DSliceContourLayer const& base, M2DSliceContourLayer& offset, long d, double angle)
{
    Island op;
    op.SetBorderOriginal(base);
    op.SetBorderOffset(offset);
    op.SetParameters(d, angle);
    EXPECT_TRUE(op.Operate());
    Island::IsLands islands;
    op.GetIslands(islands);
    return islands;
}

struct CornerRow
{
    char const* name; // what the row probes
    double angle;     // corner angle parameter, degrees
    int status;       // of every corner island of a square
};

class SquareCorners : public ::testing::TestWithParam<CornerRow>
{
};

// The tip of a square's corner lies at d * sqrt(2) from the offset vertex; the limit is
// d * 0.99 / sin(angle / 2).
TEST_P(SquareCorners, EveryCornerIsOneIslandOfTheExpectedStatus)
{
    M2DSliceContourLayer const base = Layer({RectCW(0, 0, kSide, kSide)});
    M2DSliceContourLayer offset;
    M2dOffsetParameters const sharp = GetDefaultOffsetParametersUnRounded();
    Offset2D(base, offset, kD, &sharp);
    Island::IsLands const islands = Evaluate(base, offset, kD, GetParam().angle);
    ASSERT_EQ(islands.size(), 4u);
    for (Island::IsLand const& island : islands)
    {
        EXPECT_EQ(island.status, GetParam().status);
        EXPECT_EQ(island.closestPoints.size(), 1u);
        EXPECT_NEAR(island.cornerAngle, 2 * std::asin(1 / std::sqrt(2.0)) * 180 / M_PI, 0.5);
        bool const atCorner = (island.farPoint.x == 0 || island.farPoint.x == kSide) &&
                              (island.farPoint.y == 0 || island.farPoint.y == kSide);
        EXPECT_TRUE(atCorner) << island.farPoint.x << "," << island.farPoint.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Island, SquareCorners,
    ::testing::Values(CornerRow{"NinetyDegreesIsBeyondTheLimit", 90.0, Island::CornerBeyondLimit},
                      CornerRow{"EightyDegreesIsWithin", 80.0, Island::CornerWithinLimit},
                      CornerRow{"NoAngleBoundsNothing", 0.0, Island::CornerWithinLimit}),
    [](::testing::TestParamInfo<CornerRow> const& info) { return std::string(info.param.name); });

TEST(IslandEvaluate, CornerLimitOfTheAngle)
{
    M2DSliceContourLayer offset;
    Island op;
    op.SetBorderOffset(offset);
    op.SetParameters(kD, 90.0);
    op.Operate();
    EXPECT_EQ(op.GetCornerLimit(), std::int64_t(kD * 0.99 / std::sin(M_PI / 4)));
    EXPECT_EQ(op.GetReverseDistance(), kD + 50);
    op.SetParameters(kD, 0.0);
    op.Operate();
    EXPECT_EQ(op.GetCornerLimit(), std::numeric_limits<std::int64_t>::max());
    // Open angles put the limit near d; the reverse distance is then d + |limit - d| / 2 + 10, below d + 50.
    struct Row
    {
        double angle;
        std::int64_t limit, reverse;
    };
    for (Row const& row : {Row{170.0, 9937, 10041}, Row{160.0, 10052, 10036}})
    {
        op.SetParameters(kD, row.angle);
        op.Operate();
        EXPECT_EQ(op.GetCornerLimit(), row.limit) << row.angle; // 9900 / sin(85 or 80 degrees)
        EXPECT_EQ(op.GetReverseDistance(), row.reverse) << row.angle;
    }
}

// A corner whose offset is cut off (two offset points near the tip): the island has one far point but
// two nearest offset points, and so is no simple corner.
TEST(IslandEvaluate, CornerNearTwoOffsetPointsIsOther)
{
    M2DSliceContourLayer const base = Layer({RectCW(0, 0, kSide, kSide)});
    M2DSliceContourLayer offset = Layer({{{10000, 12000},
                                          {10000, 88000},
                                          {12000, 90000},
                                          {88000, 90000},
                                          {90000, 88000},
                                          {90000, 12000},
                                          {88000, 10000},
                                          {12000, 10000}}});
    Island::IsLands const islands = Evaluate(base, offset, kD, 90.0);
    ASSERT_EQ(islands.size(), 4u);
    for (Island::IsLand const& island : islands)
    {
        EXPECT_EQ(island.status, Island::Other);
        EXPECT_EQ(island.closestPoints.size(), 2u);
    }
}

// Of offset points at equal distance the first one in ring order is the nearest.
TEST(IslandEvaluate, FirstOfEquallyNearOffsetPoints)
{
    M2DSliceContourLayer offset = Layer({{{0, 0}, {1000, 500}, {0, 1000}, {-1000, 500}}});
    Island op;
    op.SetBorderOffset(offset);
    M2DSliceContourPoint at;
    at.x = 0;
    at.y = 500;
    Island::ClosestPoint closest;
    ASSERT_TRUE(op._FindClosestPointOnOffset(&at, closest));
    EXPECT_EQ(closest.point, offset.GetFirstContour()->GetFirstPoint());
    EXPECT_EQ(closest.contour, offset.GetFirstContour());
    EXPECT_EQ(closest.distance, 500.0);
}

// A half-angle whose sine is not positive bounds nothing instead of dividing by zero.
TEST(IslandEvaluate, FullTurnAngleGivesTheLargestLimit)
{
    for (double angle : {360.0, 720.0, -90.0})
    {
        M2DSliceContourLayer offset;
        Island op;
        op.SetBorderOffset(offset);
        op.SetParameters(kD, angle);
        op.Operate();
        EXPECT_EQ(op.GetCornerLimit(), std::numeric_limits<std::int64_t>::max()) << angle;
        EXPECT_EQ(op.GetReverseDistance(), kD + 50) << angle;
    }
}

TEST(IslandEvaluate, NotchWithTwoTipsIsOther)
{
    // A comb tooth 1.2 mm wide: its inward offset by 1 mm loses it whole, leaving an island with the two
    // tips of its end.
    M2DSliceContourLayer const base = Layer({{{0, 0},
                                              {0, 40000},
                                              {20000, 40000},
                                              {20000, 52000},
                                              {32000, 52000},
                                              {32000, 40000},
                                              {50000, 40000},
                                              {50000, 0}}});
    M2DSliceContourLayer offset;
    M2dOffsetParameters const sharp = GetDefaultOffsetParametersUnRounded();
    Offset2D(base, offset, kD, &sharp);
    Island::IsLands const islands = Evaluate(base, offset, kD, 0.0);
    int other = 0;
    for (Island::IsLand const& island : islands)
        other += island.status == Island::Other ? 1 : 0;
    EXPECT_EQ(other, 1);
}

TEST(IslandEvaluate, WithoutOffsetBorderNothingRunsAndEmptyOffsetGivesOther)
{
    Island none;
    EXPECT_FALSE(none.Operate());
    M2DSliceContourLayer const base = Layer({RectCW(0, 0, 1000, 1000)});
    M2DSliceContourLayer empty;
    Island::IsLands const islands = Evaluate(base, empty, kD, 90.0);
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_EQ(islands.front().status, Island::Other);
    EXPECT_TRUE(islands.front().closestPoints.empty());

    // A second original replaces the first: only its area is lost to the empty offset.
    Island again;
    M2DSliceContourLayer const other = Layer({RectCW(5000, 0, 6000, 1000)});
    again.SetBorderOriginal(base);
    again.SetBorderOriginal(other);
    again.SetBorderOffset(empty);
    again.SetParameters(kD, 90.0);
    ASSERT_TRUE(again.Operate());
    Island::IsLands replaced;
    again.GetIslands(replaced);
    ASSERT_EQ(replaced.size(), 1u);
    std::int64_t x0, y0, x1, y1;
    M2DSliceContourLayer lost;
    *lost.AddNewContour() = replaced.front().contour;
    M2DSliceUtilities::GetExtremes(lost, x0, y0, x1, y1);
    EXPECT_EQ(x0, 5000);
}

TEST(RemoveThinAreas, ThinRectangleGoesWhole)
{
    // 10 mm by 0.2 mm with d = 0.15 mm.
    M2DSliceContourLayer layer = Layer({RectCW(0, 0, 100000, 2000)});
    EXPECT_TRUE(RemoveThinAreas(layer, 1500));
    EXPECT_EQ(layer.GetNumContours(), 0u);
}

TEST(RemoveThinAreas, BorderWithoutThinPartsIsUnchanged)
{
    M2DSliceContourLayer layer = Layer({RectCW(0, 0, kSide, kSide)});
    RemoveThinAreas(layer, 1500);
    ASSERT_EQ(layer.GetNumContours(), 1u);
    EXPECT_EQ(Points(*layer.GetFirstContour()), RectCW(0, 0, kSide, kSide));
}

TEST(RemoveThinAreas, ThinFinIsCutFromAThickBody)
{
    // A 10 mm square with a 0.2 mm fin 5 mm long on its right side.
    M2DSliceContourLayer layer = Layer({{{0, 0},
                                         {0, kSide},
                                         {kSide, kSide},
                                         {kSide, 51000},
                                         {kSide + 50000, 51000},
                                         {kSide + 50000, 49000},
                                         {kSide, 49000},
                                         {kSide, 0}}});
    RemoveThinAreas(layer, 1500);
    ASSERT_EQ(layer.GetNumContours(), 1u);
    // What the offset keeps near the fin's root (within d of the body) stays.
    EXPECT_NEAR(MaterialArea(layer), double(kSide) * double(kSide), 2000.0 * 1500);
    for (Pt p : Points(*layer.GetFirstContour()))
        EXPECT_LE(p.x, kSide + 1500);

    M2DSliceOperatorTrimThinAreas noBorder;
    EXPECT_FALSE(noBorder.Operate());
}
} // namespace
