#include "triangles/primitives/CStlPrimitiveCreatorContour.h"
#include "triangles/primitives/PrimitiveRecords.h"
#include "triangles/primitives/Tori.h"
#include "triangles/primitives/Tubes.h"

#include "PrimitiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <numbers>

using namespace TrevSDK::Triangles::Primitives;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct EdgeCountRow
{
    double radius, tolerance;
    std::uint64_t edges;
    char const* probes;
};

class EdgesFromTolerance : public ::testing::TestWithParam<EdgeCountRow>
{
};

TEST_P(EdgesFromTolerance, GivesTheOddCount)
{
    CStlPrimitiveRegularPolygon polygon;
    double edge = -1.0;
    polygon.CreateFromRadiusAndTolerance(MMPoint3d<double>(0, 0, 0), GetParam().radius, GetParam().tolerance,
                                         edge);
    EXPECT_EQ(GetParam().edges, polygon.NumEdges) << GetParam().probes;
    EXPECT_EQ(1u, polygon.NumEdgeSegments);
    EXPECT_EQ(1u, polygon.NumRadialSegments);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, EdgesFromTolerance,
    ::testing::Values(EdgeCountRow{10000, 0, 221, "tolerance 0 is one unit"},
                      EdgeCountRow{10000, 1, 221, "one unit"}, EdgeCountRow{10000, 100, 21, "0.01 mm"},
                      EdgeCountRow{10000, 500, 9, "0.05 mm"},
                      EdgeCountRow{10000, 20000, 5, "above the radius: a tenth of it"},
                      EdgeCountRow{10000, 9999, 3, "very coarse: still 3"},
                      EdgeCountRow{50000, 100, 49, "the 5 mm cylinder"},
                      EdgeCountRow{0, 100, 0, "radius 0: a point"},
                      EdgeCountRow{10000, -5, 221, "a negative tolerance counts as one unit"},
                      EdgeCountRow{10000, kNaN, 221, "a tolerance that is not a number likewise"},
                      EdgeCountRow{kNaN, 100, 0, "a radius that is not a number: a point"},
                      EdgeCountRow{-10000, 100, 0, "a negative radius: a point"},
                      EdgeCountRow{kInf, 100, 0, "an infinite radius: a point"}));

TEST(Kit, SegmentCountsFollowThePositiveEdgeLengthOnly)
{
    CStlPrimitiveRegularPolygon polygon;
    double edge = 20000;
    polygon.CreateFromRadiusAndTolerance(MMPoint3d<double>(0, 0, 0), 50000, 100, edge);
    EXPECT_EQ(49u, polygon.NumEdges);
    EXPECT_EQ(3u, polygon.NumRadialSegments);
    EXPECT_EQ(1u, polygon.NumEdgeSegments);
    // A zero, negative or non-finite edge length leaves the counts alone.
    for (double bad : {0.0, -1.0, kNaN, kInf})
    {
        polygon.NumEdgeSegments = polygon.NumRadialSegments = 7;
        polygon.AdjustForEdgeLength(bad);
        EXPECT_EQ(7u, polygon.NumEdgeSegments);
        EXPECT_EQ(7u, polygon.NumRadialSegments);
    }
    // A polygon of 0 edges with a radius keeps its edge segments instead of dividing by zero.
    double small = 100;
    CStlPrimitiveRegularPolygon none(MMPoint3d<double>(0, 0, 0), 1000, 0, small);
    EXPECT_EQ(0u, none.NumEdges);
    EXPECT_EQ(1u, none.NumEdgeSegments);
    EXPECT_EQ(10u, none.NumRadialSegments);
    // Radius exactly 0 makes a point whatever the edge count.
    CStlPrimitiveRegularPolygon point(MMPoint3d<double>(0, 0, 0), 0, 7, small);
    EXPECT_EQ(0u, point.NumEdges);
}

TEST(Kit, EdgesForAngleAndToleranceForEdgeLength)
{
    EXPECT_EQ(1u, NumEdgesForAngle(1.0, 0.0, 5.0));
    EXPECT_EQ(NumEdgesForAngle(2.0, 10000, 100), NumEdgesForAngle(-2.0, 10000, 100));
    EXPECT_EQ(11u, NumEdgesForAngle(std::numbers::pi, 10000, 100));
    // A tolerance above the radius is a tenth of it (two turns: 14 edges, 13 with a ninth); one equal
    // to the radius stays (half a turn: one edge, three with a tenth).
    EXPECT_EQ(14u, NumEdgesForAngle(4 * std::numbers::pi, 10000, 20000));
    EXPECT_EQ(1u, NumEdgesForAngle(std::numbers::pi, 10000, 10000));
    EXPECT_EQ(0u, NumEdgesForAngle(0.01, 10000, 100));
    EXPECT_EQ(0u, NumEdgesForAngle(kNaN, 10000, 100));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), NumEdgesForAngle(1e300, 10000, 100));
    EXPECT_EQ(1u, NumEdgesForAngle(1.0, kNaN, 1.0));

    double r = 5.0, above = 20.0, zero = 0.0, negative = -3.0;
    double const quarter = 5.0 * (1.0 - std::cos(std::numbers::pi / 4.0));
    EXPECT_DOUBLE_EQ(quarter, ToleranceByCircleEdgeLength(r, above)); // s taken as 1: n = 4
    EXPECT_EQ(0.0, ToleranceByCircleEdgeLength(r, zero)); // no edge length: unbounded edge count
    double tiny = 1e-6;
    EXPECT_LT(ToleranceByCircleEdgeLength(r, tiny), 1e-12); // and the tolerance shrinks towards it
    EXPECT_DOUBLE_EQ(quarter, ToleranceByCircleEdgeLength(r, negative));
    double one = 1.0;
    EXPECT_NEAR(0.02133, ToleranceByCircleEdgeLength(r, one), 1e-5);
    double r0 = 0.0;
    EXPECT_TRUE(std::isfinite(ToleranceByCircleEdgeLength(r0, one)));
}

TEST(Kit, TubeAndTorusTolerancesFromTheEdgeLength)
{
    // Both come to s = 0.1 on the larger circle, so n = ceil(pi / asin(0.1)) + 2 = 34 edges.
    double const edges34 = 1.0 - std::cos(std::numbers::pi / 34.0);
    // A tube takes its larger radius and the edge length as it is.
    EXPECT_DOUBLE_EQ(5.0 * edges34, ToleranceForTube(4.0, 5.0, 1.0));
    // A torus shortens the edge length by R / (R + r): 2.4 * 10 / 12 = 2 on the major radius 10.
    EXPECT_DOUBLE_EQ(10.0 * edges34, ToleranceForTorus(10.0, 2.0, 2.4));

    // The regular torus is the torus of that tolerance (the major radius first).
    MStlBase regular, given;
    MMPoint3d<double> const centre(0, 0, 0), axis(0, 0, 1);
    ASSERT_TRUE(CreateTorusRegular(regular, centre, axis, 10.0, 2.0, 2.4));
    ASSERT_TRUE(CreateTorus(given, centre, axis, 10.0, 2.0, 10.0 * edges34));
    EXPECT_EQ(given.GetNumTriangles(), regular.GetNumTriangles());
}

TEST(Kit, CountConversionsAreDefinedForEveryDouble)
{
    EXPECT_EQ(0u, ToCount(kNaN));
    EXPECT_EQ(0u, ToCount(-kInf));
    EXPECT_EQ(0u, ToCount(-3.5));
    EXPECT_EQ(3u, ToCount(3.99));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), ToCount(kInf));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), ToCount(1e30));
    EXPECT_EQ(4u, CeilToCount(3.01));
}

TEST(Kit, CylinderRecordSplitsItsSideByTheEdgeLength)
{
    double edge = 20000;
    CStlPrimitiveCylinder cylinder(MMPoint3d<double>(1, 2, 3), 50000, 100000, 100, edge);
    EXPECT_EQ(5u, cylinder.NumSideSegments);
    EXPECT_DOUBLE_EQ(50003.0, cylinder.TopFace.Center.z);
    EXPECT_DOUBLE_EQ(-49997.0, cylinder.BottomFace.Center.z);
    EXPECT_EQ(49u, cylinder.BottomFace.NumEdges);
    double none = -1;
    EXPECT_EQ(1u, CStlPrimitiveCylinder(MMPoint3d<double>(0, 0, 0), 1, 1, 1, none).NumSideSegments);
}

std::vector<std::array<long, 3>> Walk(CStlPrimitiveCreatorContour const& ring)
{
    std::vector<std::array<long, 3>> points;
    auto const* p = ring.GetFirstPoint();
    for (std::uint64_t i = 0; i < ring.GetNumPoints(); ++i, p = p->next)
        points.push_back({p->data->GetX(), p->data->GetY(), p->data->GetZ()});
    return points;
}

TEST(Kit, CircularContourWalksClockwiseFromVertexZeroWithEdgeThirds)
{
    MStlBase mesh;
    double edge = -1;
    CStlPrimitiveRegularPolygon polygon(MMPoint3d<double>(0, 0, 7), 3000, 4, edge);
    polygon.NumEdgeSegments = 3;
    CStlPrimitiveCreatorContour ring;
    MakeCircularContour(polygon, ring, mesh);
    std::vector<std::array<long, 3>> const expected = {{3000, 0, 7},  {2000, -1000, 7},  {1000, -2000, 7},
                                                       {0, -3000, 7}, {-1000, -2000, 7}, {-2000, -1000, 7},
                                                       {-3000, 0, 7}, {-2000, 1000, 7},  {-1000, 2000, 7},
                                                       {0, 3000, 7},  {1000, 2000, 7},   {2000, 1000, 7}};
    EXPECT_EQ(expected, Walk(ring));
    EXPECT_DOUBLE_EQ(7.0, ring.Center.z);
    // Edge halves: one inner point per edge.
    polygon.NumEdgeSegments = 2;
    CStlPrimitiveCreatorContour halves;
    MakeCircularContour(polygon, halves, mesh);
    std::vector<std::array<long, 3>> const halved = {{3000, 0, 7},      {1500, -1500, 7}, {0, -3000, 7},
                                                     {-1500, -1500, 7}, {-3000, 0, 7},    {-1500, 1500, 7},
                                                     {0, 3000, 7},      {1500, 1500, 7}};
    EXPECT_EQ(halved, Walk(halves));
    // A copy keeps order and head; assignment replaces.
    CStlPrimitiveCreatorContour copy(ring);
    EXPECT_EQ(expected, Walk(copy));
    CStlPrimitiveCreatorContour assigned;
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 0), 0, 0, edge), assigned, mesh);
    EXPECT_EQ(1u, assigned.GetNumPoints());
    assigned = ring;
    EXPECT_EQ(expected, Walk(assigned));
    // Inner points of a segment become the head in turn.
    CStlPrimitiveCreatorContour between;
    AddContourPointsBetween(mesh, between, ring.GetFirstPoint()->data,
                            ring.GetFirstPoint()->next->next->next->data, 3);
    EXPECT_EQ((std::vector<std::array<long, 3>>{{1000, -2000, 7}, {2000, -1000, 7}}), Walk(between));
}

TEST(Kit, BandsFansAndSlices)
{
    MStlBase mesh;
    double edge = -1;
    CStlPrimitiveCreatorContour ring, apex, otherApex;
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 0), 10000, 12, edge), ring, mesh);
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 5000), 0, 0, edge), apex, mesh);
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 9000), 0, 0, edge), otherApex,
                        mesh);
    ConnectContours(ring, apex, mesh, false, eSurfaceTypeMain, nullptr, 1, 1);
    EXPECT_EQ(12u, mesh.GetNumTriangles());
    ConnectContours(apex, otherApex, mesh, false, eSurfaceTypeMain, nullptr, 1, 1);
    EXPECT_EQ(12u, mesh.GetNumTriangles());

    // Type 2 in groups of 3 over 12 quads: four surfaces, listed.
    MStlBase banded;
    CStlPrimitiveCreatorContour lower, upper;
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 0), 10000, 12, edge), lower,
                        banded);
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 10000), 10000, 12, edge), upper,
                        banded);
    std::list<MStlSurface*> list;
    ConnectContours(lower, upper, banded, false, eSurfaceTypeGrouped, &list, 1, 3);
    EXPECT_EQ(4u, list.size());
    for (MStlSurface* s : list)
        EXPECT_EQ(6u, s->GetNumTriangles());
    // A group size of 0 counts as 1: a surface per quad.
    list.clear();
    ConnectContours(lower, upper, banded, false, eSurfaceTypeGrouped, &list, 1, 0);
    EXPECT_EQ(12u, list.size());

    // With align set, the walk of the upper ring starts above the lower ring's head wherever its own
    // head is: every side of a square band is then upright (no normal with a z part).
    MStlBase square;
    CStlPrimitiveCreatorContour bottom, top;
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 0), 10000, 4, edge), bottom,
                        square);
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 10000), 10000, 4, edge), top,
                        square);
    top.StepHeadBack();
    ConnectContours(bottom, top, square, true, eSurfaceTypeMain, nullptr, 1, 1);
    ASSERT_EQ(8u, square.GetNumTriangles());
    for (auto* e = square.GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next)
    {
        MStlPoint const* p0 = e->element.GetPoint(0);
        MStlPoint const* p1 = e->element.GetPoint(1);
        MStlPoint const* p2 = e->element.GetPoint(2);
        double const nz =
            static_cast<double>(p1->GetX() - p0->GetX()) * static_cast<double>(p2->GetY() - p0->GetY()) -
            static_cast<double>(p1->GetY() - p0->GetY()) * static_cast<double>(p2->GetX() - p0->GetX());
        EXPECT_EQ(0.0, nz);
    }

    // FillSlice: nothing for n = 1, 3 point pairs and 6 triangles for n = 4.
    MStlBase slices;
    MStlPoint* a = slices.AddPoint(0L, 0L, 0L, false);
    MStlPoint* b = slices.AddPoint(4000L, 0L, 0L, false);
    MStlPoint* c = slices.AddPoint(0L, 4000L, 0L, false);
    MStlPoint* d = slices.AddPoint(4000L, 4000L, 0L, false);
    MStlPoint* pair[2] = {a, b};
    FillSlice(slices, pair, c, d, nullptr, 1);
    EXPECT_EQ(a, pair[0]);
    EXPECT_EQ(0u, slices.GetNumTriangles());
    FillSlice(slices, pair, c, d, nullptr, 4);
    EXPECT_EQ(6u, slices.GetNumTriangles());
    EXPECT_EQ(10u, PrimitiveTest::CountPoints(slices));
    EXPECT_EQ(3000L, pair[0]->GetY());
}

// With align set, two points of the upper ring that lie equally well in the direction of the band (a
// square turned by 45 degrees above the lower square's head) tie: the first of them in walk order is the
// start, so the first quad runs from the lower head to it.
TEST(Kit, AlignedBandTieGoesToTheFirstPointInWalkOrder)
{
    MStlBase mesh;
    double edge = -1;
    CStlPrimitiveCreatorContour bottom, top;
    MakeCircularContour(CStlPrimitiveRegularPolygon(MMPoint3d<double>(0, 0, 0), 10000, 4, edge), bottom,
                        mesh);
    // Appended last, walked first: (5000, 5000), (5000, -5000), (-5000, -5000), (-5000, 5000).
    for (auto const& xy :
         std::vector<std::array<long, 2>>{{-5000, 5000}, {-5000, -5000}, {5000, -5000}, {5000, 5000}})
        top.AppendAsHead(static_cast<double>(xy[0]), static_cast<double>(xy[1]),
                         mesh.AddPoint(xy[0], xy[1], 10000L, false));
    top.Center = MMPoint3d<double>(0, 0, 10000);
    ASSERT_EQ((std::vector<std::array<long, 3>>{
                  {5000, 5000, 10000}, {5000, -5000, 10000}, {-5000, -5000, 10000}, {-5000, 5000, 10000}}),
              Walk(top));
    ConnectContours(bottom, top, mesh, true, eSurfaceTypeMain, nullptr, 1, 1);
    ASSERT_EQ(8u, mesh.GetNumTriangles());
    // The first triangle is (lower head, start of the upper walk, next of the lower head).
    MStlTriangle const& first = mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(10000L, first.GetPoint(0)->GetX());
    EXPECT_EQ(0L, first.GetPoint(0)->GetY());
    EXPECT_EQ(5000L, first.GetPoint(1)->GetX());
    EXPECT_EQ(5000L, first.GetPoint(1)->GetY());
}

struct ConeLikeRow
{
    std::uint64_t topEdges, bottomEdges;
    std::vector<std::string> names;
    std::vector<unsigned long> counts;
    char const* probes;
};

class ConeLikeObject : public ::testing::TestWithParam<ConeLikeRow>
{
};

TEST_P(ConeLikeObject, ClosesTheSolidWithOutwardNormals)
{
    ConeLikeRow const& row = GetParam();
    MStlBase mesh;
    double edge = -1;
    CStlPrimitiveRegularPolygon top(MMPoint3d<double>(0, 0, 10000), row.topEdges ? 10000 : 0, row.topEdges,
                                    edge);
    CStlPrimitiveRegularPolygon bottom(MMPoint3d<double>(0, 0, 0), row.bottomEdges ? 10000 : 0,
                                       row.bottomEdges, edge);
    std::list<MStlSurface*> list;
    CreateConeLikeObject(top, bottom, mesh, 1, eSurfaceTypeSingle, &list);
    list.front()->SetName("Side");
    EXPECT_EQ(row.names, PrimitiveTest::SurfaceNames(mesh)) << row.probes;
    EXPECT_EQ(row.counts, PrimitiveTest::SurfaceTriangleCounts(mesh)) << row.probes;
    EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(mesh)) << row.probes;
    EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0) << row.probes;
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ConeLikeObject,
    ::testing::Values(ConeLikeRow{5, 5, {"Side", "Top", "Bottom"}, {10, 5, 5}, "equal pentagons"},
                      ConeLikeRow{7, 0, {"Side", "Top"}, {7, 7}, "apex below"},
                      ConeLikeRow{0, 7, {"Side", "Bottom"}, {7, 7}, "apex above"}));
} // namespace
