// Smoothing towards the locally convex hull, and the point-in-contour test of slice contours; shapely's
// convex hull as the outside check of a star smaller than the chord limit.

#include "SupportStackTestSupport.h"

#include "slices/processing/M2DSliceOperatorLocallyConvexHullSmoothener.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace slicetest;

namespace
{
struct SmoothRow
{
    char const* name;
    Poly contour;
    bool closed;
    std::int64_t distance;
    Poly expected; // the contour after smoothing
};

std::ostream& operator<<(std::ostream& out, SmoothRow const& row)
{
    return out << row.name;
}

class SmoothContour : public ::testing::TestWithParam<SmoothRow>
{
};

TEST_P(SmoothContour, GivesTheExpectedRing)
{
    SmoothRow const& row = GetParam();
    M2DSliceContourLayer layer;
    AddContour(layer, row.contour, row.closed);
    M2DSliceOperatorLocallyConvexHullSmoothener smoothener;
    smoothener.layer = &layer;
    smoothener.parameters.distance = row.distance;
    smoothener.Operate();
    ASSERT_EQ(layer.GetNumContours(), 1u);
    EXPECT_EQ(Points(*layer.GetFirstContour()), row.expected);
    EXPECT_EQ(layer.GetFirstContour()->IsClosed(), row.closed);
}

// A clockwise 10000 square whose top edge has a V dent at x = 5000 between x = 4000 and x = 6000.
Poly const DentedSquare = {{0, 0}, {0, 10000}, {4000, 10000}, {5000, 9000}, {6000, 10000}, {10000, 10000}, {10000, 0}};
Poly const SquareWithoutDent = {{0, 0}, {0, 10000}, {4000, 10000}, {6000, 10000}, {10000, 10000}, {10000, 0}};
// The same square with a collinear point on its top edge.
Poly const CollinearSquare = {{0, 0}, {0, 10000}, {5000, 10000}, {10000, 10000}, {10000, 0}};
// A counter-clockwise hole whose left edge bulges into the material (out of the hole) at y = 5000.
Poly const BulgingHole = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {-1000, 5000}};
Poly const HoleWithoutBulge = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};

INSTANTIATE_TEST_SUITE_P(
    LocallyConvexHull, SmoothContour,
    ::testing::Values(
        SmoothRow{"DentWithinReachGoes", DentedSquare, true, 3000, SquareWithoutDent},
        SmoothRow{"DentWiderThanTheLimitStays", DentedSquare, true, 1500, DentedSquare},
        SmoothRow{"CollinearPointsStay", CollinearSquare, true, 20000, CollinearSquare},
        SmoothRow{"FourPointDartLosesItsDent", Poly{{0, 0}, {5000, 10000}, {10000, 0}, {5000, 2000}}, true, 12000,
                  Poly{{0, 0}, {5000, 10000}, {10000, 0}}},
        SmoothRow{"ThreePointsStay", Poly{{0, 0}, {0, 1000}, {1000, 0}}, true, 5000, Poly{{0, 0}, {0, 1000}, {1000, 0}}},
        SmoothRow{"OpenContoursStay", DentedSquare, false, 3000, DentedSquare},
        SmoothRow{"DistanceZeroLeavesTheLayer", DentedSquare, true, 0, DentedSquare},
        SmoothRow{"HoleLosesItsBulgeIntoTheMaterial", BulgingHole, true, 12000, HoleWithoutBulge},
        SmoothRow{"AOneUnitLimitBridgesAOneUnitDent",
                  Poly{{0, 0}, {0, 10}, {5, 10}, {5, 9}, {6, 10}, {10, 10}, {10, 0}}, true, 1,
                  Poly{{0, 0}, {0, 10}, {5, 10}, {6, 10}, {10, 10}, {10, 0}}},
        // From (4000, 10000) the chord to (5000, 9500) bridges, the one to (5500, 9000) does not, and the
        // farthest, to (6000, 10000), bridges again and wins.
        SmoothRow{"TheFarthestBridgeWithinReachWins",
                  Poly{{0, 0}, {0, 10000}, {4000, 10000}, {4500, 9000}, {5000, 9500}, {5500, 9000},
                       {6000, 10000}, {10000, 10000}, {10000, 0}},
                  true, 3000, SquareWithoutDent},
        // A small hole within reach: the chord from a point to its predecessor is never tried.
        SmoothRow{"TheChordNeverReachesThePredecessor", Poly{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
                  true, 5000, Poly{{0, 0}, {1000, 1000}, {0, 1000}}}),
    [](::testing::TestParamInfo<SmoothRow> const& info) { return std::string(info.param.name); });

TEST(LocallyConvexHull, DefaultChordLimitIsOneMillimetre)
{
    EXPECT_EQ(M2DSliceOperatorLocallyConvexHullSmoothener().parameters.distance, 10000);
    M2DSliceOperatorLocallyConvexHullSmoothener nothing; // no layer: nothing to do
    nothing.Operate();
}

TEST(LocallyConvexHull, StarSmallerThanTheLimitBecomesShapelysConvexHull)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3-shapely is not installed";
    std::mt19937 rng(36);
    M2DSliceContourLayer layer;
    std::vector<Poly> stars;
    for (int k = 0; k < 6; ++k)
    {
        stars.push_back(RandomStar(rng, 100000 * k, 0, 2000, 9000, 12 + 6 * k));
        AddContour(layer, stars.back());
    }
    M2DSliceOperatorLocallyConvexHullSmoothener smoothener;
    smoothener.layer = &layer;
    smoothener.parameters.distance = 20000; // longer than any chord of a star of radius <= 9000
    smoothener.Operate();

    std::string const input = TrevTest::ScratchPath("stars.txt");
    {
        std::ofstream out(input);
        for (Poly const& p : stars)
        {
            for (std::size_t i = 0; i < p.size(); ++i)
                out << (i ? "," : "") << p[i].x << " " << p[i].y;
            out << "\n";
        }
    }
    std::string const script = TrevTest::ScratchPath("hull.py");
    std::ofstream(script) << "import sys\n"
                             "from shapely.geometry import Polygon\n"
                             "for line in open(sys.argv[1]):\n"
                             "  pts=[tuple(map(float,q.split())) for q in line.strip().split(',')]\n"
                             "  print('%.1f' % Polygon(pts).convex_hull.area)\n";
    TrevTest::CommandResult const run = TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + script + " " + input);
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream hulls(run.output);
    M2DSliceContour const* c = layer.GetFirstContour();
    for (std::size_t k = 0; k < stars.size(); ++k, c = c->GetNextContour())
    {
        double expected = 0;
        ASSERT_TRUE(hulls >> expected);
        EXPECT_NEAR(MaterialArea(*c), expected, 0.5) << "star " << k;
    }
}

TEST(SliceContourPosition, VertexAndHorizontalEdgeAreOnTheOutline)
{
    M2DSliceContourLayer layer;
    M2DSliceContour const& square = *AddContour(layer, RectCW(0, 0, 1, 1)); // unit square
    struct Row
    {
        double x, y;
        int expected; // 0 on the outline, 1 inside, 2 outside
    };
    for (Row const& r : {Row{0, 0, 0}, Row{1, 1, 0}, Row{0.5, 0, 0}, Row{0.5, 1, 0}, Row{0.5, 0.5, 1},
                         Row{2, 0, 2}, Row{-1, 0, 2}, Row{2, 0.5, 2}, Row{0.5, 2, 2}})
        EXPECT_EQ(square.CalculatePositionXY(r.x, r.y), r.expected) << r.x << ", " << r.y;
    // Orientation and the outer flag do not matter.
    M2DSliceContour& hole = *AddContour(layer, RectCCW(0, 0, 1, 1));
    hole.SetOuter(false);
    EXPECT_EQ(hole.CalculatePositionXY(0.5, 0.5), 1);
    EXPECT_EQ(hole.CalculatePositionXY(2, 0), 2);
}
} // namespace
