/*
 * Checks a polyline extruded along a direction and divided into sectors, one per segment, by
 * planes through its points. Neighbouring sector planes meet in focal points, which decide how far
 * the polyline can be displaced sideways and from where positions are fanned out. Most tests use
 * an L with 10-long legs, whose focal points both lie at (0, 10, 0), so results can be followed by
 * hand. Further tests cover empty, one-point, two-point and back-turning polylines, and the last
 * compares displaced points with shapely when Python provides it.
 */
#include "math/mathcore/MPolyPlaneSectors.h"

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

// The zero plane goes in before the points, because projections and heights refer to it.
MPolyPlaneSectors MakeSectors(std::vector<P3> const& points, P3 direction = P3(0, 0, 1))
{
    MPolyPlaneSectors sectors;
    sectors.SetZeroPlane(direction, P3());
    for (P3 const& p : points)
        sectors.AddPoint(p);
    return sectors;
}

// The L of (0,0,0), (10,0,0), (10,10,0), turning left.
MPolyPlaneSectors LShape()
{
    return MakeSectors({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
}

void ExpectPoint(P3 const& actual, P3 const& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(PolyPlaneSectors, TwoPointsHaveNoFocalPoint)
{
    MPolyPlaneSectors const s = MakeSectors({{0, 0, 0}, {4, 0, 0}});
    // With a single segment both sector planes stand square to it and never meet, so there is no
    // focal point to return.
    ExpectPoint(s.GetSectorPlane(0).GetNormal(), P3(1, 0, 0), 1e-15);
    ExpectPoint(s.GetSectorPlane(1).GetNormal(), P3(1, 0, 0), 1e-15);
    // The largest double stands for no limit on the displacement.
    EXPECT_EQ(s.GetPositiveDisplacement(), 1.7976931348623157e308);
    EXPECT_EQ(s.GetNegativeDisplacement(), -1.7976931348623157e308);
    EXPECT_THROW(s.GetFocalPoint(0), MPolyPlaneException);
    EXPECT_TRUE(s._Sanity());
    // Without a focal point the fan line is the face normal.
    ExpectPoint(s.GetLineThroughFocalAtPositionAlongDescribingPolyline(2.0), P3(0, -1, 0), 1e-15);
    // Both flags start true so that the call has to clear them.
    bool outside = true, beyond = true;
    EXPECT_NEAR(s.SeekPositionAlongDescribingPolyline(P3(1.5, 3, 2), outside, beyond), 1.5, 1e-12);
    EXPECT_FALSE(outside);
    EXPECT_FALSE(beyond);
    // The face normal is (0,-1,0), so y = 3 lies on the negative side, 3 away.
    EXPECT_NEAR(s.DistanceToPolyPlane(P3(1.5, 3, 2)), -3.0,
                1e-12); // one sector is enough; inside is negative

    MPolyPlaneSectors const single = MakeSectors({{0, 0, 5}}); // no sector: the point at the given height
    ExpectPoint(single.GetPointInPolyPlane(1, 0, 2, 0, 0, 0), P3(0, 0, 2), 1e-15);
}

TEST(PolyPlaneSectors, LShapeFocalPointsMitreAndDerivedPoints)
{
    MPolyPlaneSectors const s = LShape();
    double const h = 1 / std::sqrt(2.0);
    // The plane at the corner has the bisecting direction of the legs as normal, (1,0,0) + (0,1,0)
    // made unit length.
    ExpectPoint(s.GetSectorPlane(1).GetNormal(), P3(h, h, 0), 1e-15);
    // The start plane x = 0 and the corner plane x + y = 10 meet at (0,10); so do the corner plane
    // and the end plane y = 10.
    ExpectPoint(s.GetFocalPoint(0), P3(0, 10, 0), 1e-12);
    ExpectPoint(s.GetFocalPoint(1), P3(0, 10, 0), 1e-12);
    // The inner side is negative, and the focal point lies 10 from the first leg.
    EXPECT_NEAR(s.GetNegativeDisplacement(), -10.0, 1e-12);
    EXPECT_EQ(s.GetPositiveDisplacement(), 1.7976931348623157e308);
    ExpectPoint(s.GetPointOnDerivedPolyline(0, 1.0), P3(0, -1, 0), 1e-12);
    // The corner is mitred: it moves by 1 along both face normals, (0,-1,0) and (1,0,0), which
    // makes each leg 11 long.
    ExpectPoint(s.GetPointOnDerivedPolyline(1, 1.0), P3(11, -1, 0), 1e-12);
    ExpectPoint(s.GetPointOnDerivedPolyline(2, 1.0), P3(11, 10, 0), 1e-12);
    ExpectPoint(s.GetPointOnDerivedPolyline(1, -3.0), P3(7, 3, 0), 1e-12); // negative: not clamped
    EXPECT_NEAR(s.GetLengthOfDerivedSegment(0, 1.0), 11.0, 1e-12);
    EXPECT_NEAR(s.GetCumulativeLengthToEndOfDerivedSegment(1, 1.0), 22.0, 1e-12);
    // Segment 9 does not exist; the sum stops after the last segment, 10 + 10.
    EXPECT_NEAR(s.GetCumulativeLengthToEndOfDerivedSegment(9, 0.0), 20.0, 1e-12);
    EXPECT_TRUE(s._Sanity());
}

TEST(PolyPlaneSectors, PositiveDisplacementClampsOnlyThePositiveSide)
{
    // Turning right puts the focal points on the positive side.
    MPolyPlaneSectors const s = MakeSectors({{0, 0, 0}, {10, 0, 0}, {10, -10, 0}});
    EXPECT_NEAR(s.GetPositiveDisplacement(), 10.0, 1e-12);
    EXPECT_EQ(s.GetNegativeDisplacement(), -1.7976931348623157e308);
    // Past the limit of 10 the displacement stays at 10, so both calls give the same point.
    ExpectPoint(s.GetPointOnDerivedPolyline(0, 25.0), s.GetPointOnDerivedPolyline(0, 10.0), 1e-12);
    ExpectPoint(s.GetPointOnDerivedPolyline(0, -25.0), P3(0, 25, 0), 1e-12);
}

struct SeekCase
{
    P3 point;
    // Index of the segment whose sector holds the point; a point on the bisector counts to the
    // lower one.
    unsigned short sector;
    // The flag beyond is set for a point farther from its segment than the focal point.
    bool outside, beyond;
    // Length along the original polyline, held between 0 and its total of 20.
    double position;
    char const* what;
};

class LShapeSeek : public ::testing::TestWithParam<SeekCase>
{
};

TEST_P(LShapeSeek, SectorAndPosition)
{
    SeekCase const& c = GetParam();
    MPolyPlaneSectors const s = LShape();
    bool outside = !c.outside, beyond = false;
    EXPECT_EQ(s.SeekSector(c.point, outside, beyond), c.sector) << c.what;
    EXPECT_EQ(outside, c.outside) << c.what;
    EXPECT_EQ(beyond, c.beyond) << c.what;
    double height = -1;
    outside = !c.outside;
    // Both flags are turned to the wrong answer again, so the second call must write them itself.
    beyond = !c.beyond;
    EXPECT_NEAR(s.SeekPositionAlongDescribingPolyline(c.point, outside, beyond, height), c.position, 1e-9)
        << c.what;
    EXPECT_NEAR(height, c.point.z, 1e-12) << c.what;
    EXPECT_EQ(outside, c.outside) << c.what;
    EXPECT_EQ(beyond, c.beyond) << c.what;
}

// A position is where the line from the focal point through the given point cuts the segment. From
// (0,10) through (4,-2) it meets y = 0 at x = 4 * 10/12 = 10/3. Through (12,4) it meets x = 10 at
// y = 10 - 6 * 10/12 = 5, so the position is 10 + 5 = 15. Points before the first or after the
// last sector plane get 0 or 20.
INSTANTIATE_TEST_SUITE_P(
    PolyPlaneSectors, LShapeSeek,
    ::testing::Values(
        SeekCase{{4, -2, 3}, 0, false, false, 10.0 / 3.0, "beside segment 0, fanned from (0, 10)"},
        SeekCase{{-1, -0.5, 0}, 0, false, false, 0.0, "before the first point"},
        SeekCase{{12, 14, 1}, 1, false, false, 20.0, "beyond the last point"},
        SeekCase{{12, 4, 0}, 1, false, false, 15.0, "beside segment 1"},
        SeekCase{{5, 5, 0}, 0, false, false, 10.0, "on the bisector"},
        SeekCase{{-5, 16, 0}, 1, false, true, 20.0, "farther than the focal point: beyond"}));

TEST(PolyPlaneSectors, SeekHeightIsMeasuredFromTheZeroPlane)
{
    MPolyPlaneSectors s;
    // The zero plane is raised to z = 1, so the point at z = 3 has height 2, while its position is
    // the same 15 as in the L at z = 0.
    s.SetZeroPlane(P3(0, 0, 1), P3(0, 0, 1));
    for (P3 const& p : {P3(0, 0, 1), P3(10, 0, 1), P3(10, 10, 1)})
        s.AddPoint(p);
    bool outside = true, beyond = true;
    double height = -1;
    EXPECT_NEAR(s.SeekPositionAlongDescribingPolyline(P3(12, 4, 3), outside, beyond, height), 15.0, 1e-9);
    EXPECT_NEAR(height, 2.0, 1e-12);
}

TEST(PolyPlaneSectors, DistanceAlongTheDerivedPolyline)
{
    MPolyPlaneSectors const s = LShape();
    EXPECT_NEAR(s.DistanceBetweenPointsAlongDerivedPolyline(P3(2, -1, 0), P3(7, -1, 0), 1.0), 5.0, 1e-12);
    // Before the start of sector 0 the offset is 0.
    EXPECT_NEAR(s.DistanceBetweenPointsAlongDerivedPolyline(P3(-1, -1, 0), P3(2, -1, 0), 1.0), 2.0, 1e-12);
    // From x = 2 on the outer line of segment 0 to y = 4 on that of segment 1: 9 + 5.
    EXPECT_NEAR(s.DistanceBetweenPointsAlongDerivedPolyline(P3(2, -1, 0), P3(11, 4, 0), 1.0), 14.0, 1e-12);
    // Swapping the two points must not change the length or its sign.
    EXPECT_NEAR(s.DistanceBetweenPointsAlongDerivedPolyline(P3(11, 4, 0), P3(2, -1, 0), 1.0), 14.0, 1e-12);
    EXPECT_NEAR(s.DistanceToPolyPlane(P3(4, -2, 0)), 2.0, 1e-12);
    // The second leg's face is x = 10, hence 13 - 10 = 3.
    EXPECT_NEAR(s.DistanceToPolyPlane(P3(13, 4, 0)), 3.0, 1e-12);
}

TEST(PolyPlaneSectors, PointInPolyPlaneWalksTheDerivedPolyline)
{
    MPolyPlaneSectors const s = LShape();
    // The arguments begin with position, displacement, height and the length to walk from there.
    ExpectPoint(s.GetPointInPolyPlane(4.0, 0.0, 2.0, 0.0, 0, 0.0), P3(4, 0, 2), 1e-12);
    // Displaced by 1 onto the outer line y = -1: the start offset is |rest u0 + d L - D| with the fan line
    // L = (4, -10)/sqrt(116) from the focal point (0, 10) and D = (0, -1, 0) at the square start.
    double const r = std::sqrt(116.0);
    // The start comes out at x of about 4.372, not 4, because the fan line is slanted.
    ExpectPoint(s.GetPointInPolyPlane(4.0, 1.0, 0.0, 0.0, 0, 0.0),
                P3(std::hypot(4.0 + 4.0 / r, 1.0 - 10.0 / r), -1, 0), 1e-12);
    // From position 4 the walk uses 6 to reach the corner and the remaining 2 along the second
    // leg.
    ExpectPoint(s.GetPointInPolyPlane(4.0, 0.0, 0.0, 8.0, 0, 0.0), P3(10, 2, 0), 1e-12);
    // Position 14 is (10,4): 4 back to the corner, then 4 back along the first leg to x = 6.
    ExpectPoint(s.GetPointInPolyPlane(14.0, 0.0, 0.0, -8.0, 0, 0.0), P3(6, 0, 0), 1e-12);
    ExpectPoint(s.GetPointInPolyPlane(14.0, 0.0, 0.0, 50.0, 0, 0.0), P3(10, 10, 0),
                1e-12);                                                                   // stops at the end
    ExpectPoint(s.GetPointInPolyPlane(4.0, 0.0, 0.0, -50.0, 0, 0.0), P3(0, 0, 0), 1e-12); // and at the start
}

TEST(PolyPlaneSectors, AssignmentRebuildsAndClearResets)
{
    MPolyPlaneSectors const s = LShape();
    MPolyPlaneSectors copy;
    // Set before the assignment to show that the target keeps its own bottom height while points
    // and sectors are replaced.
    copy.SetBottomHeight(3);
    copy = s;
    EXPECT_EQ(copy.GetNumPoints(), 3);
    ExpectPoint(copy.GetFocalPoint(1), P3(0, 10, 0), 1e-12);
    EXPECT_EQ(copy.GetVectorToBottom(static_cast<unsigned short>(0)), P3(0, 0, -3)); // bottom height kept
    copy.Clear();
    EXPECT_EQ(copy.GetNumPoints(), 0);
    EXPECT_EQ(copy.GetNegativeDisplacement(), -1.7976931348623157e308);
    EXPECT_EQ(copy.GetSectorPlane(0), MMPlaneEq<double>());
}

TEST(PolyPlaneSectors, EmptyAndTurningBackReadNothingOutside)
{
    // Without points the seeks answer 0 and report the point as outside; of the calls below only
    // GetFocalPoint throws.
    MPolyPlaneSectors const empty;
    bool outside = false, beyond = false;
    EXPECT_EQ(empty.SeekSector(P3(1, 2, 3), outside, beyond), 0);
    EXPECT_TRUE(outside);
    EXPECT_EQ(empty.SeekPositionAlongDescribingPolyline(P3(1, 2, 3), outside, beyond), 0.0);
    EXPECT_EQ(empty.DistanceToPolyPlane(P3(1, 2, 3)), 0.0);
    EXPECT_EQ(empty.GetPointOnDerivedPolyline(5, 1.0), P3());
    EXPECT_EQ(empty.DistanceBetweenPointsAlongDerivedPolyline(P3(), P3(1, 0, 0), 1.0), 0.0);
    EXPECT_THROW(empty.GetFocalPoint(0), MPolyPlaneException);
    EXPECT_EQ(empty.GetPointInPolyPlane(1, 1, 1, 1, 0, 0), P3());

    // The polyline turns back on itself at point 1: its bisector vanishes and so does the mitre factor.
    MPolyPlaneSectors const back = MakeSectors({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
    // With no usable bisector the point moves by the plain displacement along the first segment's
    // normal: 2 * (0,-1,0).
    P3 const derived = back.GetPointOnDerivedPolyline(1, 2.0);
    EXPECT_TRUE(std::isfinite(derived.x) && std::isfinite(derived.y) && std::isfinite(derived.z));
    ExpectPoint(derived, P3(10, -2, 0), 1e-12);
    EXPECT_TRUE(std::isfinite(back.GetLengthOfDerivedSegment(1, 2.0)));
}

// Derived polylines against shapely's mitred offset curve (right side = positive displacement).
TEST(PolyPlaneSectorsOracle, DerivedPointsMatchMitredParallelOffset)
{
    // Segments are 10 long and turn by at most 1 radian. A displacement d shortens a segment by at
    // most 2 d tan(0.5), about 1.4 for d = 1.25, so no segment shrinks away.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> turn(-1.0, 1.0);
    std::vector<P3> polyline{P3(0, 0, 0)};
    double heading = 0.3;
    for (int i = 0; i < 7; ++i)
    {
        heading += turn(rng);
        P3 const& last = polyline.back();
        // The coordinates are computed before emplace_back runs; if the vector reallocates, the
        // reference last dangles afterwards.
        polyline.emplace_back(last.x + 10 * std::cos(heading), last.y + 10 * std::sin(heading), 0.5 * i);
    }
    MPolyPlaneSectors const s = MakeSectors(polyline);
    // The same two values are written out in the Python text below and have to change together
    // with these.
    double const displacements[] = {0.75, -1.25};
    std::ostringstream ours;
    ours.precision(17);
    std::vector<P3> flat;
    for (P3 const& p : polyline)
        flat.emplace_back(p.x, p.y, 0);
    std::ostringstream script;
    // Seventeen digits carry a double through text unchanged.
    script.precision(17);
    script << "from shapely.geometry import LineString\n"
              "line = LineString([";
    for (P3 const& p : flat)
        script << "(" << p.x << "," << p.y << "),";
    script << "])\n"
              "ours = []\n";
    for (double d : displacements)
    {
        // A displacement above the limit would be clamped and no longer match the shapely offset.
        ASSERT_LT(d, s.GetPositiveDisplacement());
        script << "ours.append([";
        for (unsigned short j = 0; j < polyline.size(); ++j)
        {
            P3 const q = s.GetPointOnDerivedPolyline(j, d);
            EXPECT_NEAR(q.z, polyline[j].z, 1e-12); // displaced sideways only
            script << "(" << q.x << "," << q.y << "),";
        }
        script << "])\n";
    }
    // The script takes the better of both point orders, since an offset line may come back
    // reversed. The large mitre limit keeps corners from being cut off, which would change the
    // point count.
    script << "worst = 0.0\n"
              "for d, pts in zip([0.75, -1.25], ours):\n"
              "    off = line.parallel_offset(abs(d), 'right' if d > 0 else 'left', join_style=2, "
              "mitre_limit=1e6)\n"
              "    ref = list(off.coords)\n"
              "    if len(ref) != len(pts):\n"
              "        print('count', len(ref), len(pts)); raise SystemExit\n"
              "    a = max(max(abs(p[0]-q[0]), abs(p[1]-q[1])) for p, q in zip(pts, ref))\n"
              "    b = max(max(abs(p[0]-q[0]), abs(p[1]-q[1])) for p, q in zip(pts, reversed(ref)))\n"
              "    worst = max(worst, min(a, b))\n"
              "print(repr(worst))\n";
    std::string const reference = test_oracle::RunPython(script.str());
    if (reference.empty())
        GTEST_SKIP() << "python3 with shapely is not available";
    // The script prints "count" instead of a number when the point counts differ; std::stod would
    // throw on that text.
    ASSERT_EQ(reference.rfind("count", 0), std::string::npos) << reference;
    RecordProperty("worst", reference.substr(0, reference.find('\n')));
    EXPECT_LT(std::stod(reference), 1e-9) << reference;
}

} // namespace
