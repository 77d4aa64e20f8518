/*
 * Checks a polyline extruded along a direction, a prism that bounds such a shape at top and
 * bottom, and the intersection of three planes. The inside and crossing tests treat the polyline
 * as a closed outline seen along the direction, whereas lengths and positions follow the open
 * polyline with heights included. Most expected values come from a unit square or a short rising
 * polyline. A final test sends a random polygon to shapely and compares the inside and crossing
 * answers one by one.
 */
#include "math/mathcore/MPolyPlane.h"
#include "math/mathcore/MPolyPlanePrism.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using P3 = MMPoint3d<double>;

// The zero plane must be known before points are added, since AddPoint splits each into a
// projection on that plane and a height. The direction need not have unit length.
MPolyPlane MakePlane(std::vector<P3> const& points, P3 direction = P3(0, 0, 1), P3 origin = P3())
{
    MPolyPlane plane;
    plane.SetZeroPlane(direction, origin);
    for (P3 const& p : points)
        plane.AddPoint(p);
    return plane;
}

// The corners run counter-clockwise seen from +z, which makes the face normals point outwards. The
// fourth face joins the last corner to the first.
MPolyPlane UnitSquare()
{
    return MakePlane({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
}

void ExpectPoint(P3 const& actual, P3 const& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct InsideCase
{
    P3 point;
    bool inside;
    char const* what;
};

class SquareInside : public ::testing::TestWithParam<InsideCase>
{
};

TEST_P(SquareInside, IsInside)
{
    MPolyPlane const square = UnitSquare();
    EXPECT_EQ(square.IsInside(GetParam().point), GetParam().inside) << GetParam().what;
}

// The height of a point plays no part, and corners and edges count as inside, including the edge
// that closes the outline.
INSTANTIATE_TEST_SUITE_P(PolyPlane, SquareInside,
                         ::testing::Values(InsideCase{{0.5, 0.5, 7}, true, "above the middle"},
                                           InsideCase{{2, 0.5, 0}, false, "beside"},
                                           InsideCase{{1, 1, -3}, true, "a corner"},
                                           InsideCase{{0.5, 0, 2}, true, "on the lower edge"},
                                           InsideCase{{0, 0.25, 0}, true, "on the closing edge"},
                                           InsideCase{{-1e-6, 0.5, 0}, false, "just outside"}));

TEST(PolyPlane, AddPointStoresProjectionHeightAndOutwardNormals)
{
    // The point is split into its foot (0,0,0) and the height 5; GetPointOnDescribingPolyline puts
    // the two together again.
    MPolyPlane plane = MakePlane({{0, 0, 5}});
    EXPECT_EQ(plane.GetPoint(0), P3(0, 0, 0));
    EXPECT_EQ(plane.GetPointOnDescribingPolyline(0), P3(0, 0, 5));
    // A single point spans no face, so its normal is zero.
    EXPECT_EQ(plane.GetNormal(0), P3(0, 0, 0));
    EXPECT_TRUE(plane._Sanity());
    plane.SetBottomHeight(1);
    // The vector is the height minus the bottom height along the direction: 5 - 1 = 4. The
    // argument 0.0 is a position along the polyline, not an index.
    EXPECT_EQ(plane.GetVectorToBottom(0.0), P3(0, 0, 4)); // the one point is the end of the polyline
    plane.Clear();
    EXPECT_EQ(plane.GetNumPoints(), 0);
    // After Clear, points can be added without setting the zero plane again.
    plane.AddPoint(P3(1, 0, 2));
    EXPECT_EQ(plane.GetPointOnDescribingPolyline(0), P3(1, 0, 2));
    EXPECT_TRUE(plane._Sanity());

    MPolyPlane const square = UnitSquare();
    ExpectPoint(square.GetNormal(0), P3(0, -1, 0), 1e-15);
    ExpectPoint(square.GetNormal(1), P3(1, 0, 0), 1e-15);
    ExpectPoint(square.GetNormal(3), P3(-1, 0, 0), 1e-15); // the closing face
    EXPECT_TRUE(square._Sanity());
    // Face 1 lies in x = 1, hence 3 - 1 = 2.
    EXPECT_NEAR(square.GetPlane(1).Distance(P3(3, 0.5, 0)), 2.0, 1e-15);
}

// The planar tests leave out the axis in which the direction is largest.
TEST(PolyPlane, PlanarAxesOfEachDirection)
{
    // The axis with the smaller component comes first, and of equal components the higher index:
    // (1,2,3) gives 0, 1, while (0,0,1) gives 1, 0. For (0,1,1) this order leaves out y, not z.
    struct
    {
        P3 direction;
        char first, second;
    } const rows[] = {{{0, 0, 1}, 1, 0}, {{1, 0, 0}, 2, 1}, {{0, 1, 0}, 2, 0}, {{1, 2, 3}, 0, 1},
                      {{3, 1, 2}, 1, 2}, {{3, 2, 1}, 2, 1}, {{0, 1, 1}, 0, 2}};
    for (auto const& row : rows)
    {
        MPolyPlane const plane = MakePlane({}, row.direction);
        // The value -1 is no axis, so an output left unwritten shows up.
        char first = -1, second = -1;
        plane._IsInsideFindAxes(first, second);
        EXPECT_EQ(first, row.first) << row.direction.x << row.direction.y << row.direction.z;
        EXPECT_EQ(second, row.second) << row.direction.x << row.direction.y << row.direction.z;
    }
}

TEST(PolyPlane, TiltedZeroPlaneKeepsHeightsAlongTheDirection)
{
    P3 direction(1, 1, 0);
    MPolyPlane plane = MakePlane({{3, 1, 0}, {0, 0, 2}, {1, 3, 4}}, direction, P3(1, 1, 1));
    // The plane was built from the direction (1,1,0) with length sqrt(2). Only this local copy is
    // normalised, to compare each projected point with the origin along the unit direction.
    direction.Normalise();
    for (unsigned short i = 0; i < 3; ++i)
        EXPECT_NEAR(plane.GetPoint(i).Dot(direction) - P3(1, 1, 1).Dot(direction), 0.0, 1e-14);
    // Projection and height together must restore the point that was added.
    ExpectPoint(plane.GetPointOnDescribingPolyline(2), P3(1, 3, 4), 1e-14);
    EXPECT_TRUE(plane._Sanity());
}

TEST(PolyPlane, LineIntersectsOnlyProperCrossings)
{
    MPolyPlane const square = UnitSquare();
    EXPECT_FALSE(square.LineIntersects(P3(0.5, -1, 0), P3(0.5, 0, 0))); // ends on a face
    // The differing heights 0 and 9 do not matter; the segment crosses the lower edge in
    // projection.
    EXPECT_TRUE(square.LineIntersects(P3(0.5, -1, 0), P3(0.5, 0.5, 9)));
    EXPECT_FALSE(square.LineIntersects(P3(0.2, 0.2, 0), P3(0.8, 0.8, 0))); // wholly inside
    // The edge from (0.5,0.5) to (2,0.5) crosses the face x = 1.
    EXPECT_TRUE(square.TriangleIntersects(P3(0.5, 0.5, 0), P3(2, 0.5, 0), P3(2, 2, 0)));
    // The triangle lies within the square without crossing a face, so this test reports face
    // crossings, not overlap.
    EXPECT_FALSE(square.TriangleIntersects(P3(0.2, 0.2, 0), P3(0.8, 0.2, 0), P3(0.5, 0.8, 0)));
}

TEST(PolyPlane, TriangleRejectionIsConservative)
{
    MPolyPlane const square = UnitSquare();
    // False means the triangle is certainly clear of the outline. True only means it may touch:
    // the inner triangle below gives true although TriangleIntersects denies a crossing for it.
    EXPECT_FALSE(square.TriangleIntersectRejection(P3(5, 5, 0), P3(6, 5, 0), P3(5, 6, 0)));
    EXPECT_TRUE(square.TriangleIntersectRejection(P3(0.2, 0.2, 0), P3(0.8, 0.2, 0), P3(0.5, 0.8, 0)));
    EXPECT_TRUE(square.TriangleIntersectRejection(P3(-1, 0.5, 0), P3(2, 0.5, 0), P3(0.5, 3, 0)));
}

TEST(PolyPlane, PositionsAlongTheDescribingPolyline)
{
    MPolyPlane plane = MakePlane({{0, 0, 0}, {3, 0, 4}, {3, 6, 4}});
    plane.SetBottomHeight(1);
    EXPECT_DOUBLE_EQ(plane.GetLengthOfDescribingSegment(0), 5.0); // heights count
    EXPECT_DOUBLE_EQ(plane.GetLengthOfDescribingPolyline(), 11.0);
    double rest = -1;
    // Position 5 is the corner between the segments and still belongs to the first, with the whole
    // length as rest.
    EXPECT_EQ(plane.GetSegmentAtPositionAlongDescribingPolyline(5.0, rest), 0);
    EXPECT_DOUBLE_EQ(rest, 5.0);
    EXPECT_EQ(plane.GetSegmentAtPositionAlongDescribingPolyline(-2.0, rest), 0);
    // The rest is not held within the segment: -2 stays negative, and 20 leaves 20 - 5 = 15 on a
    // segment of length 6.
    EXPECT_DOUBLE_EQ(rest, -2.0);
    EXPECT_EQ(plane.GetSegmentAtPositionAlongDescribingPolyline(20.0, rest), 1);
    EXPECT_DOUBLE_EQ(rest, 15.0);
    EXPECT_EQ(plane.GetPointAtPositionAlongDescribingPolyline(11.0), P3(3, 6, 4));
    // The point, unlike the rest, stops at the end of the polyline.
    EXPECT_EQ(plane.GetPointAtPositionAlongDescribingPolyline(30.0), P3(3, 6, 4));
    ExpectPoint(plane.GetPointAtPositionAlongDescribingPolyline(8.0), P3(3, 3, 4), 1e-15);
    // The unit vector is that of the projected segment.
    ExpectPoint(plane.GetPointAtPositionAlongDescribingPolyline(2.0), P3(2, 0, 0), 1e-15);
    // Position 6 lies on the level second segment at height 4, and 4 - 1 = 3.
    EXPECT_EQ(plane.GetVectorToBottom(6.0), P3(0, 0, 3));
    // The cast selects the overload taking a point index; a double is taken as a position.
    EXPECT_EQ(plane.GetVectorToBottom(static_cast<unsigned short>(0)), P3(0, 0, -1));
    ExpectPoint(plane.GetNormalAtPositionAlongDescribingPolyline(8.0), P3(1, 0, 0), 1e-15);
    ExpectPoint(plane.GetPolylineSegmentUnitVectorAtPositionAlongDescribingPolyline(8.0), P3(0, 1, 0), 1e-15);
}

TEST(PolyPlane, DistanceToPlaneSegmentIsSignedAndFlagsEnds)
{
    MPolyPlane const square = UnitSquare();
    bool outside = true;
    // Positive is the side the normal points to; the height 9 is ignored.
    EXPECT_DOUBLE_EQ(square.DistanceToPlaneSegment(P3(0.5, -2, 9), 0, outside), 2.0);
    EXPECT_FALSE(outside);
    EXPECT_DOUBLE_EQ(square.DistanceToPlaneSegment(P3(0.5, 0.25, 9), 0, outside), -0.25);
    // The foot lies past the end (1,0), so the distance runs to that corner: (3,-4) has length 5,
    // and the flag is set.
    EXPECT_DOUBLE_EQ(square.DistanceToPlaneSegment(P3(4, -4, 1), 0, outside), 5.0);
    EXPECT_TRUE(outside);
}

TEST(PolyPlane, MinMaxZ)
{
    double min = 0, max = 0;
    MPolyPlane().GetMinMaxZ(min, max);
    // Without points the minimum stays above the maximum, which tells the caller that there is no
    // range.
    EXPECT_EQ(min, 8.9884e307);
    EXPECT_EQ(max, -8.9884e307);
    // The range is over the z coordinate, not over the height along the direction, which is x
    // here.
    MakePlane({{0, 0, 0}, {0, 3, 2}, {0, 1, -5}}, P3(1, 0, 0)).GetMinMaxZ(min, max);
    EXPECT_EQ(min, -5.0);
    EXPECT_EQ(max, 2.0);
}

TEST(PolyPlane, EmptyPlaneAndIndicesOutsideReadNothing)
{
    MPolyPlane empty = MakePlane({});
    EXPECT_FALSE(empty.IsInside(P3()));
    EXPECT_FALSE(empty.LineIntersects(P3(-1, 0, 0), P3(1, 0, 0)));
    EXPECT_FALSE(empty.TriangleIntersectRejection(P3(), P3(1, 0, 0), P3(0, 1, 0)));
    EXPECT_EQ(empty.GetLengthOfDescribingPolyline(), 0.0);
    EXPECT_EQ(empty.GetPointAtPositionAlongDescribingPolyline(3.0), P3());
    EXPECT_EQ(empty.GetVectorToBottom(1.0), P3());
    EXPECT_EQ(empty.GetPoint(0), P3());
    // Segments number one less than points, so the count is signed and an empty plane gives -1.
    EXPECT_EQ(empty.GetNumSegments(), -1);
    // The index of the last segment: four corners make segments 0 to 2, as the closing face is not
    // counted.
    EXPECT_EQ(UnitSquare().GetLastSegment(), 2);
    EXPECT_EQ(MakePlane({{0, 0, 0}, {3, 4, 0}}).GetLengthOfDescribingPolyline(), 5.0); // one segment
    MPolyPlane const square = UnitSquare();
    // Getters answer an index past the end with a zero point or zero length and do not throw.
    EXPECT_EQ(square.GetPoint(4), P3());
    EXPECT_EQ(square.GetPolylineSegmentUnitVector(3), P3()); // the closing face is no segment
    EXPECT_EQ(square.GetLengthOfDescribingSegment(3), 0.0);  // from the last point no segment starts
    EXPECT_EQ(square.GetLengthOfDescribingSegment(7), 0.0);
    bool outside = false;
    EXPECT_EQ(square.DistanceToPlaneSegment(P3(), 3, outside), 0.0);
    // An index far past the end gives the length of the whole polyline, 1 + 1 + 1.
    EXPECT_DOUBLE_EQ(square.GetCumulativeLengthToEndOfDescribingSegment(60000), 3.0);
}

TEST(PlaneIntersection, ThreePlanes)
{
    P3 x(7, 7, 7);
    // The planes are x = 1, y + z = 5 and z = 3, which share only (1,2,3).
    MMPlaneEq<double> const a(P3(1, 2, 3), P3(1, 0, 0)), b(P3(1, 2, 3), P3(0, 1, 1)),
        c(P3(1, 2, 3), P3(0, 0, 2));
    ASSERT_TRUE(PlaneIntersection<double>(x, a, b, c));
    ExpectPoint(x, P3(1, 2, 3), 1e-14);
    MMPlaneEq<double> const parallel(P3(0, 0, 9), P3(0, 0, 1));
    // The marker is restored because the first call wrote x; z = 9 is parallel to z = 3, so this
    // call fails and must leave x alone.
    x = P3(7, 7, 7);
    EXPECT_FALSE(PlaneIntersection<double>(x, a, c, parallel));
    EXPECT_EQ(x, P3(7, 7, 7));
}

TEST(PolyPlanePrism, BoundsAlongTheDirection)
{
    MPolyPlanePrism prism;
    // The length 2 must not enter the bounds: the top below is 4, not 8.
    prism.SetDirection(P3(0, 0, 2));
    for (P3 const& p : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0)})
        prism.AddPoint(p);
    EXPECT_EQ(prism.GetNumPoints(), 4);
    EXPECT_TRUE(prism.IsInside(P3(0.5, 0.5, 1e300))); // unbounded until set
    prism.SetTopBottomPlanes(P3(0, 0, -1), P3(3, 3, 4));
    EXPECT_EQ(prism.GetTop(), 4.0);
    EXPECT_EQ(prism.GetBottom(), -1.0);
    MPolyPlanePrism other;
    other.SetDirection(P3(0, 0, 1));
    // The planes come in the opposite order to those of the first prism, yet the higher one
    // becomes the top.
    other.SetTopBottomPlanes(P3(3, 3, 4), P3(0, 0, -1));
    EXPECT_EQ(other.GetTop(), 4.0);
    EXPECT_EQ(other.GetBottom(), -1.0);
    EXPECT_TRUE(prism.IsInside(P3(0.5, 0.5, 4)));
    EXPECT_TRUE(prism.IsInside(P3(0.5, 0.5, -1))); // both bounds belong to the prism
    EXPECT_FALSE(prism.IsInside(P3(0.5, 0.5, -1.5)));
    EXPECT_FALSE(prism.IsInside(P3(0.5, 0.5, 4.5)));
    EXPECT_FALSE(prism.IsInside(P3(1.5, 0.5, 0)));
    double min = 0, max = 0;
    prism.GetMinMaxZ(min, max);
    // The range is that of the two bounds; the corners all lie at z = 0.
    EXPECT_EQ(min, -1.0);
    EXPECT_EQ(max, 4.0);
    // These lines and triangles cross the square's outline, but a prism answers false to all three
    // questions, unlike a plain MPolyPlane.
    EXPECT_FALSE(prism.LineIntersects(P3(-1, 0.5, 0), P3(2, 0.5, 0)));
    EXPECT_FALSE(prism.TriangleIntersects(P3(-1, 0.5, 0), P3(2, 0.5, 0), P3(0.5, 3, 0)));
    EXPECT_FALSE(prism.TriangleIntersectRejection(P3(-1, 0.5, 0), P3(2, 0.5, 0), P3(0.5, 3, 0)));
    bool flag = true;
    EXPECT_EQ(prism.DistanceToPlaneSegment(P3(5, 5, 5), 0, flag), 0.0);
    EXPECT_TRUE(flag);
    prism.Clear();
    EXPECT_EQ(prism.GetNumPoints(), 0);
    // Clear drops the corners and keeps the bounds.
    EXPECT_EQ(prism.GetTop(), 4.0);
    // A prism can be built from an existing plane and uses its corners; a null pointer gives a
    // prism without points.
    MPolyPlanePrism wrapped(new MPolyPlane(UnitSquare()));
    EXPECT_TRUE(wrapped.IsInside(P3(0.5, 0.5, 0)));
    MPolyPlanePrism fromNull(nullptr);
    EXPECT_EQ(fromNull.GetNumPoints(), 0);
}

// A star-shaped polygon with random radii around (5, 5): simple, counter-clockwise.
std::vector<P3> RandomPolygon(std::mt19937& rng, int corners)
{
    // Radii up to 4 around (5,5) keep the polygon within 1 to 9, so samples from 0 to 10 fall on
    // both sides of the outline.
    std::uniform_real_distribution<double> radius(1.0, 4.0);
    std::vector<P3> polygon;
    for (int i = 0; i < corners; ++i)
    {
        double const angle = 2 * M_PI * (i + 0.3) / corners;
        double const r = radius(rng);
        polygon.emplace_back(5 + r * std::cos(angle), 5 + r * std::sin(angle), 0.0);
    }
    return polygon;
}

std::string PythonList(std::vector<P3> const& points)
{
    std::ostringstream out;
    // With 17 digits shapely reads back the very same doubles, which matters for points lying
    // exactly on the outline. The heights are left out.
    out.precision(17);
    out << "[";
    for (P3 const& p : points)
        out << "(" << p.x << "," << p.y << "),";
    out << "]";
    return out.str();
}

// Planar tests against shapely: covers for IsInside, crosses of the polygon boundary for LineIntersects.
TEST(PolyPlaneOracle, InsideAndCrossingsAgreeWithShapely)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> coordinate(0.0, 10.0);
    std::vector<P3> const polygon = RandomPolygon(rng, 11);
    MPolyPlane const plane = MakePlane(polygon);
    std::vector<P3> points;
    for (int i = 0; i < 400; ++i)
        points.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
    // The corners lie on the outline and must count as inside; this is why the script asks for
    // covers, as contains would reject them.
    for (P3 const& corner : polygon)
        points.push_back(corner);
    std::vector<P3> segmentEnds;
    for (int i = 0; i < 400; ++i)
        segmentEnds.emplace_back(coordinate(rng), coordinate(rng), 0.0);

    // One digit per answer: 411 points, a separator, then 200 segments. The script builds its
    // string in the same order, so equal positions mean equal cases.
    std::string ours;
    for (P3 const& p : points)
        ours += plane.IsInside(p) ? '1' : '0';
    ours += '|';
    // The ends are taken in pairs, and the loop in the script uses the same step of 2.
    for (size_t i = 0; i + 1 < segmentEnds.size(); i += 2)
        ours += plane.LineIntersects(segmentEnds[i], segmentEnds[i + 1]) ? '1' : '0';

    std::string const script = "from shapely.geometry import Polygon, Point, LineString\n"
                               "poly = Polygon(" +
                               PythonList(polygon) +
                               ")\n"
                               "pts = " +
                               PythonList(points) +
                               "\n"
                               "ends = " +
                               PythonList(segmentEnds) +
                               "\n"
                               "s = ''.join('1' if poly.covers(Point(p)) else '0' for p in pts) + '|'\n"
                               "s += ''.join('1' if LineString([ends[i], ends[i+1]]).crosses(poly.exterior) "
                               "else '0' for i in range(0, len(ends) - 1, 2))\n"
                               "print(s)\n";
    std::string reference = test_oracle::RunPython(script);
    if (reference.empty())
        GTEST_SKIP() << "python3 with shapely is not available";
    // The line end printed by Python would otherwise count as additional characters.
    while (!reference.empty() && (reference.back() == '\n' || reference.back() == '\r'))
        reference.pop_back();
    // Checked before the loop below indexes both strings with one counter.
    ASSERT_EQ(reference.size(), ours.size()) << reference;
    int mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        mismatches += ours[i] != reference[i];
    RecordProperty("mismatches", mismatches);
    // The separator is not a case, hence one less than the length.
    RecordProperty("cases", static_cast<int>(ours.size() - 1));
    EXPECT_EQ(mismatches, 0) << "ours " << ours << "\nshapely " << reference;
    EXPECT_NE(ours.find('1'), std::string::npos); // the sample hits both answers
}

} // namespace
