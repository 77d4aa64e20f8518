#include "SweepObjects.h"

#include "PrimitiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TrevSDK::Triangles::Primitives;

namespace
{
void Fill(CStlSweepPath& path, std::vector<std::array<double, 3>> const& points, bool closed)
{
    for (auto const& p : points)
        path.AppendPoint(p[0], p[1], p[2]);
    path.SetClosed(closed);
}

TEST(Sweep, EqualNeighboursGoInOneBoundedPass)
{
    struct Row
    {
        std::vector<std::array<double, 3>> points;
        std::uint64_t left;
        char const* probes;
    };
    Row const rows[] = {
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2, "four equal points keep two"},
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}},
         2,
         "one of four equal points stays beside another"},
        {{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, 3, "no equal neighbours"},
        {{{1, 1, 1}, {2, 1, 1}, {1, 1, 1}}, 2, "a last point equal to the first removes the head"},
        {{{1, 1, 1}}, 0, "a lone point is its own successor"},
    };
    for (Row const& row : rows)
    {
        CStlSweepPath path;
        Fill(path, row.points, true);
        RemoveDoublePointsInPolyline(path);
        EXPECT_EQ(row.left, path.GetNumPoints()) << row.probes;
    }
}

TEST(Sweep, FramesOfAStraightAndABentPath)
{
    CStlSweepPath path;
    Fill(path, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false);
    CStlPrimitivePositionDirection head, bend;
    head.CalculateMode1(*path.GetFirstPoint(), path);
    // Straight on along x: normal (0, 1, 0), mitre unscaled and perpendicular to it.
    EXPECT_DOUBLE_EQ(1.0, head.Column(1).y);
    EXPECT_NEAR(1.0, head.Column(0).Length(), 1e-12);
    EXPECT_NEAR(0.0, head.Column(0).Dot(head.Column(1)), 1e-12);
    bend.CalculateMode1(*path.GetFirstPoint()->next, path);
    // A right angle: the mitre reaches sqrt(2) so that a profile point keeps its distance to both legs.
    EXPECT_NEAR(std::sqrt(2.0), bend.Column(0).Length(), 1e-12);
    EXPECT_NEAR(1.0, bend.Column(1).z, 1e-12);
    // A turn by 135 degrees bends the path by more than a right angle: the mitre reaches
    // 1 / cos(67.5 degrees), not the 1 / cos(22.5 degrees) of a 45 degree turn with the same cross product.
    CStlSweepPath sharp;
    Fill(sharp, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, false);
    CStlPrimitivePositionDirection tip;
    tip.CalculateMode1(*sharp.GetFirstPoint()->next, sharp);
    EXPECT_NEAR(1.0 / std::cos(3.0 * 3.14159265358979 / 8.0), tip.Column(0).Length(), 1e-9);
    EXPECT_NEAR(1.0, tip.Column(1).z, 1e-12);
    EXPECT_NEAR(0.0, tip.Column(0).Dot(tip.Column(1)), 1e-12);
    // A path straight up has no horizontal mitre: its frame stays zero.
    CStlSweepPath up;
    Fill(up, {{0, 0, 0}, {0, 0, 10}}, false);
    CStlPrimitivePositionDirection vertical;
    vertical.CalculateMode1(*up.GetFirstPoint(), up);
    EXPECT_EQ(0.0, vertical.Column(0).Length());
}

TEST(Sweep, AnOpenPathGetsCapsAndCloses)
{
    MStlBase mesh;
    CStlSweepPath path;
    Fill(path, {{0, 0, 0}, {50000, 0, 0}, {50000, 50000, 0}}, false);
    SweepContour(5000, 100, path, mesh);
    std::uint64_t const n = 4 * NumEdgesForAngle(3.14159265358979 / 2, 5000, 100) + 4;
    EXPECT_EQ(3 * n, PrimitiveTest::CountPoints(mesh));
    EXPECT_EQ(2 * 2 * n + 2 * (n - 2), mesh.GetNumTriangles());
    EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(mesh));
    EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0);
}
} // namespace
