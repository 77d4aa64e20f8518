// Thick graph edges: the plane and surface-of-revolution intersection, the strut sliceable against
// closed forms, and the mesh slice operator's thick-edge step.
#include "SlicerTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "slices/slicer/PlaneSurfaceOfRevolutionIntersection.h"
#include "slices/slicer/SlicerStlGraphEdge.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
struct Cylinder
{
    double r = 5000, x0 = 0, x1 = 10000;
    double GetArgXMin() const { return x0; }
    double GetArgXMax() const { return x1; }
    double GetRadiusMax() const { return r; }
    double operator()(double x) const { return x < x0 || x > x1 ? 0 : r; }
};

struct Recorder
{
    struct P
    {
        double x, y, z;
    };
    std::vector<std::vector<P>> contours;
    void Clear() { contours.clear(); }
    void AddContour() { contours.emplace_back(); }
    void AddPointAtFront(double x, double y, double z)
    {
        contours.back().insert(contours.back().begin(), P{x, y, z});
    }
    void AddPointAtEnd(double x, double y, double z) { contours.back().push_back(P{x, y, z}); }
};

using Cut = Intersections::PlaneSurfaceOfRevolutionIntersection<Cylinder, Recorder>;

Recorder Section(Cylinder const& c, MMPoint3d<double> const& point, MMPoint3d<double> const& normal,
                 double tolerance)
{
    MMPlane const plane(point, normal);
    Cut cut(c, plane, tolerance);
    Recorder r;
    cut.Calculate(r);
    return r;
}

struct CircleCase
{
    double r;
    std::size_t points;
};

class PerpendicularPlane : public ::testing::TestWithParam<CircleCase>
{
};

TEST_P(PerpendicularPlane, GivesOneCircleOfTheExpectedPointCount)
{
    Cylinder c;
    c.r = GetParam().r;
    Recorder const out = Section(c, MMPoint3d<double>(5000, 0, 0), MMPoint3d<double>(1, 0, 0), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    EXPECT_EQ(out.contours[0].size(), GetParam().points);
    for (auto const& p : out.contours[0])
        EXPECT_NEAR(std::hypot(p.y, p.z), c.r, 1e-6);
    // The circle turns from +z toward +y and ends where it starts, at angle 2 pi.
    EXPECT_GT(out.contours[0].front().y, 0);
    EXPECT_NEAR(out.contours[0].back().y, 0, 1e-6);
    EXPECT_NEAR(out.contours[0].back().z, c.r, 1e-6);
}

// At 52000, pi / (4 theta) = 12.66 rounds to k = 13: N = 208.
INSTANTIATE_TEST_SUITE_P(Radii, PerpendicularPlane,
                         ::testing::Values(CircleCase{5000, 67}, CircleCase{50000, 195},
                                           CircleCase{52000, 211}));

// Tilted so little that the radius bound's square spans only 150 along the axis (less than twice the
// tolerance), the plane is taken as perpendicular: the circle of 67 points.
TEST(PlaneRevolution, ANearlyPerpendicularPlaneGivesTheCircle)
{
    Cylinder c;
    Recorder const out = Section(c, MMPoint3d<double>(5000, 0, 0), MMPoint3d<double>(1, 0, 0.015), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    EXPECT_EQ(out.contours[0].size(), 67u);
}

TEST(PlaneRevolution, MissesGiveNothing)
{
    Cylinder c;
    // Perpendicular beyond the end, and parallel farther away than the radius bound.
    EXPECT_TRUE(Section(c, MMPoint3d<double>(20000, 0, 0), MMPoint3d<double>(1, 0, 0), 100).contours.empty());
    EXPECT_TRUE(
        Section(c, MMPoint3d<double>(0, 9000, 9000), MMPoint3d<double>(0, 1, 1), 100).contours.empty());
    // A radius of 0 at the crossing: no circle.
    Cylinder zero;
    zero.r = 0;
    EXPECT_TRUE(
        Section(zero, MMPoint3d<double>(5000, 0, 0), MMPoint3d<double>(1, 0, 0), 100).contours.empty());
}

TEST(PlaneRevolution, ParallelPlaneOnAShortSurfaceSamplesInsteadOfDividingByZero)
{
    Cylinder c;
    c.x1 = 150; // shorter than twice the tolerance
    Recorder const out = Section(c, MMPoint3d<double>(0, 0, 1000), MMPoint3d<double>(0, 0, 1), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    for (auto const& p : out.contours[0])
    {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_NEAR(p.z, 1000, 1e-6);
        EXPECT_NEAR(std::fabs(p.y), std::sqrt(5000.0 * 5000 - 1000.0 * 1000), 1e-6);
    }
}

// A plane along the axis of a cylinder of radius 10000 and length 20000, tolerance 100: the largest
// sample spacing is 20000 / 28 (D = 14142.1, chord step 3357.6), so halving the length five times
// gives samples 625 apart, each meeting the plane twice.
TEST(PlaneRevolution, SamplesAlongTheAxisStayWithinTheLargestSpacing)
{
    Cylinder c;
    c.r = 10000;
    c.x1 = 20000;
    Recorder const out = Section(c, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    auto const& pts = out.contours[0];
    ASSERT_EQ(pts.size(), 66u);
    // Back along the first points, then forward along the second ones.
    for (std::size_t i = 0; i < 33; ++i)
    {
        EXPECT_NEAR(pts[i].x, 20000 - 625.0 * double(i), 1e-6) << i;
        EXPECT_NEAR(pts[33 + i].x, 625.0 * double(i), 1e-6) << i;
        EXPECT_NEAR(std::fabs(pts[i].y), 10000, 1e-6);
        EXPECT_NEAR(pts[i].y, -pts[33 + i].y, 1e-6);
    }
}

TEST(PlaneRevolution, ToleranceOfZeroOrLessIsOneUnit)
{
    Cylinder c;
    MMPlane const plane(MMPoint3d<double>(5000, 0, 0), MMPoint3d<double>(1, 0.3, 0.2));
    for (double t : {0.0, -5.0})
    {
        Cut cut(c, plane, t);
        EXPECT_EQ(cut.GetTolerance(), 1.0);
        Recorder r;
        cut.Calculate(r);
        ASSERT_EQ(r.contours.size(), 1u);
    }
}

TEST(PlaneRevolution, ObliquePlaneThroughACylinderIsOneClosedRunWithinTheTolerance)
{
    Cylinder c;
    c.r = 10000;
    c.x0 = -10000;
    c.x1 = 30000;
    // Plane through (10000, 0, 0) tilted 60 degrees from the axis.
    double const a = std::numbers::pi / 3;
    MMPoint3d<double> const n(std::cos(a), 0, std::sin(a));
    Recorder const out = Section(c, MMPoint3d<double>(10000, 0, 0), n, 100);
    ASSERT_EQ(out.contours.size(), 1u);
    auto const& pts = out.contours[0];
    ASSERT_GT(pts.size(), 16u);
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        auto const& p = pts[i];
        EXPECT_NEAR(std::hypot(p.y, p.z), 10000, 1e-6);
        EXPECT_NEAR(n.x * (p.x - 10000) + n.z * p.z, 0, 1e-6);
        // Chord midpoints stay within the tolerance of the cylinder.
        if (i + 1 < pts.size())
        {
            auto const& q = pts[i + 1];
            EXPECT_GE(std::hypot((p.y + q.y) / 2, (p.z + q.z) / 2), 10000 - 100 - 1e-6);
        }
    }
    // The run's ends meet: the first and last points are within the tolerance.
    EXPECT_LE(std::hypot(pts.front().y - pts.back().y, pts.front().z - pts.back().z), 100 + 1e-6);
}

// A plane parallel to the axis and to z, 2000 from it, meets a cylinder of radius 5000 in two lines at
// z = +-sqrt(5000^2 - 2000^2): one run over the whole length.
TEST(PlaneRevolution, APlaneParallelToTheAxisAndToZCutsAlongTwoLines)
{
    Cylinder c;
    Recorder const out = Section(c, MMPoint3d<double>(0, 2000, 0), MMPoint3d<double>(0, 1, 0), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    ASSERT_GE(out.contours[0].size(), 4u);
    for (auto const& p : out.contours[0])
    {
        EXPECT_NEAR(p.y, 2000, 1e-6);
        EXPECT_NEAR(std::fabs(p.z), std::sqrt(5000.0 * 5000 - 2000.0 * 2000), 1e-6);
    }
}

// The plane x = 5000 - 2 z meets the radius bound's square over x from -5000 to 15000, of which the
// cylinder holds 0 to 10000: over that range D = 7071.1, the chord step 2370.0 and n = 20, so the largest
// spacing is 500 and the halving stops at 10000 / 32 = 312.5.
TEST(PlaneRevolution, AnObliqueRangeIsNarrowedToTheSurface)
{
    Cylinder c;
    Recorder const out = Section(c, MMPoint3d<double>(5000, 0, 0), MMPoint3d<double>(1, 0, 2), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    std::vector<double> xs;
    for (auto const& p : out.contours[0])
        xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_GE(xs.size(), 2u);
    EXPECT_NEAR(xs.front(), 0, 1e-6);
    EXPECT_NEAR(xs.back(), 10000, 1e-6);
    double gap = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
        gap = std::max(gap, xs[i] - xs[i - 1]);
    EXPECT_NEAR(gap, 312.5, 1e-6);
}

// Thin short cylinders of radius 100 (tolerance 100) need fewer than 16 intervals by their chord step:
// n = 7 over a length of 1000 and n = 8 over 1386. Raised to 16, the plane along the axis is sampled in
// 16 intervals, 17 samples of two points each.
TEST(PlaneRevolution, AtLeastSixteenIntervalsAreSampled)
{
    for (double length : {1000.0, 1386.0})
    {
        Cylinder c;
        c.r = 100;
        c.x1 = length;
        Recorder const out = Section(c, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 100);
        ASSERT_EQ(out.contours.size(), 1u) << length;
        EXPECT_EQ(out.contours[0].size(), 34u) << length;
    }
}

// A surface without radius over the middle of its length gives a run on either side: two contours.
struct Waisted
{
    double GetArgXMin() const { return 0; }
    double GetArgXMax() const { return 10000; }
    double GetRadiusMax() const { return 5000; }
    double operator()(double x) const { return x < 0 || x > 10000 || (x > 4000 && x < 6000) ? 0 : 5000; }
};

TEST(PlaneRevolution, EmptySamplesSeparateTheContours)
{
    Waisted const w;
    // Off the axis, so that a circle of radius 0 misses the plane.
    MMPlane const plane(MMPoint3d<double>(0, 0, 1000), MMPoint3d<double>(0, 0, 1));
    Intersections::PlaneSurfaceOfRevolutionIntersection<Waisted, Recorder> cut(w, plane, 100);
    Recorder r;
    cut.Calculate(r);
    ASSERT_EQ(r.contours.size(), 2u);
    for (auto const& p : r.contours[0])
        EXPECT_LE(p.x, 4000);
    for (auto const& p : r.contours[1])
        EXPECT_GE(p.x, 6000);
}

// A plane touching the cylinder along a line meets each circle once: the samples 312.5 apart (as for the
// oblique cut above) give one run of 33 single points.
TEST(PlaneRevolution, ATangentPlaneGivesOneRunOfSinglePoints)
{
    Cylinder c;
    for (MMPoint3d<double> const& n : {MMPoint3d<double>(0, 1, 0), MMPoint3d<double>(0, 0, 1)})
    {
        Recorder const out = Section(c, n * 5000.0, n, 100);
        ASSERT_EQ(out.contours.size(), 1u) << n.y;
        ASSERT_EQ(out.contours[0].size(), 33u) << n.y;
        for (std::size_t i = 0; i < 33; ++i)
        {
            EXPECT_NEAR(out.contours[0][i].x, 312.5 * double(i), 1e-6);
            EXPECT_NEAR(out.contours[0][i].y, 5000 * n.y, 1e-6);
            EXPECT_NEAR(out.contours[0][i].z, 5000 * n.z, 1e-6);
        }
    }
}

// Tilted about both cross axes, the plane x + y + z = 0 meets the radius bound's square from x = -10000
// to 10000 (its corners (R, R) and (-R, -R)), and the cylinder in an ellipse from x = -7071 to 7071:
// the whole ellipse is sampled.
TEST(PlaneRevolution, APlaneTiltedAboutBothCrossAxesIsSampledOverItsWholeSection)
{
    Cylinder c;
    c.x0 = -20000;
    c.x1 = 20000;
    Recorder const out = Section(c, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(1, 1, 1), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    double lo = 0, hi = 0;
    for (auto const& p : out.contours[0])
        lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_LT(lo, -6500);
    EXPECT_GT(hi, 6500);
}

// A cylinder of radius 3000 and length 8000 (tolerance 100): D = 5000, the chord step 1990.0 and
// 2 pi D / step = 15.8, so n = 16 + 1 = 17 and the largest spacing 470.6: the halving goes on to 250,
// 33 samples of two points each.
TEST(PlaneRevolution, TheIntervalCountIsOneMoreThanTheChordsAroundD)
{
    Cylinder c;
    c.r = 3000;
    c.x1 = 8000;
    Recorder const out = Section(c, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    EXPECT_EQ(out.contours[0].size(), 66u);
}

// The target's earlier contours are cleared, also when the plane misses.
TEST(PlaneRevolution, TheTargetIsClearedFirst)
{
    Cylinder c;
    MMPlane const plane(MMPoint3d<double>(20000, 0, 0), MMPoint3d<double>(1, 0, 0));
    Cut cut(c, plane, 100);
    Recorder r;
    r.AddContour();
    r.AddPointAtEnd(1, 2, 3);
    cut.Calculate(r);
    EXPECT_TRUE(r.contours.empty());
}

// With |ny| = |nz| the trace is solved for z (divided by ny): the first point of each sample has the larger
// z. The plane y + z = 0 through the axis meets each circle at (y, z) = (-r, r) / sqrt 2 first and at
// (r, -r) / sqrt 2 second, so the contour begins on the side of negative y.
TEST(PlaneRevolution, ATieBetweenTheCrossComponentsIsSolvedForZ)
{
    Cylinder c;
    Recorder const out = Section(c, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 1, 1), 100);
    ASSERT_EQ(out.contours.size(), 1u);
    double const h = 5000 / std::sqrt(2.0);
    EXPECT_NEAR(out.contours[0].front().y, -h, 1e-6);
    EXPECT_NEAR(out.contours[0].front().z, h, 1e-6);
    EXPECT_NEAR(out.contours[0].back().y, h, 1e-6);
    EXPECT_NEAR(out.contours[0].back().z, -h, 1e-6);
}

// Struts.
class Strut : public ::testing::Test
{
protected:
    SlicerStlGraphEdge Make(MMPoint3d<double> a, MMPoint3d<double> b, long t0, long t1,
                            MMTransform const* tr = nullptr)
    {
        SlicerStlGraphEdge e;
        MStlGraphEdgeThickness const t(t0, t1);
        e.Set(a, b, &t, tr, 100);
        e.CalculatePlaneOrientation();
        return e;
    }
    static M2DSlice CutAt(SlicerStlGraphEdge const& e, std::int64_t z)
    {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.zArea.SetZ(z);
        EXPECT_TRUE(e.SliceContext(context));
        return slice;
    }
};

TEST_F(Strut, VerticalStrutGivesCirclesAndEndCaps)
{
    SlicerStlGraphEdge const e = Make({0, 0, 0}, {0, 0, 10000}, 2000, 2000);
    EXPECT_EQ(e.GetZMin(), -1000);
    EXPECT_EQ(e.GetZMax(), 11000);
    M2DSlice const middle = CutAt(e, 5000);
    ASSERT_EQ(middle.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *middle.GetBorder().GetFirstContour();
    EXPECT_EQ(c.GetNumPoints(), 67u);
    EXPECT_GT(TrevSDK::AM::Slicer::OrientationSum(c), 0.0); // clockwise
    EXPECT_NEAR(std::fabs(TrevSDK::AM::Slicer::OrientationSum(c)) / 2, std::numbers::pi * 1e6,
                0.01 * std::numbers::pi * 1e6);
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        EXPECT_NEAR(std::hypot(double(p->x), double(p->y)), 1000, 2.0);
    // Into the cap by d = 500: radius sqrt(r^2 - d^2).
    M2DSlice const cap = CutAt(e, 10500);
    ASSERT_EQ(cap.GetBorder().GetNumContours(), 1u);
    p = cap.GetBorder().GetFirstContour()->GetFirstPoint();
    for (std::uint64_t i = 0; i < cap.GetBorder().GetFirstContour()->GetNumPoints(); ++i, p = p->next)
        EXPECT_NEAR(std::hypot(double(p->x), double(p->y)), std::sqrt(1000.0 * 1000 - 500.0 * 500), 2.0);
    EXPECT_EQ(CutAt(e, 11500).GetBorder().GetNumContours(), 0u);
}

class TiltedStrut : public Strut, public ::testing::WithParamInterface<double>
{
};

TEST_P(TiltedStrut, GivesAnEllipseOfAreaPiRSquaredOverCosTheta)
{
    double const theta = GetParam();
    double const r = 1000;
    MMPoint3d<double> const b(20000 * std::sin(theta), 0, 20000 * std::cos(theta));
    SlicerStlGraphEdge const e = Make({0, 0, 0}, b, 2000, 2000);
    std::int64_t const z = std::llround(b.z / 2);
    M2DSlice const s = CutAt(e, z);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *s.GetBorder().GetFirstContour();
    double const expected = std::numbers::pi * r * r / std::cos(theta);
    EXPECT_GT(TrevSDK::AM::Slicer::OrientationSum(c), 0.0);
    // An inscribed polygon whose chords stray at most the tolerance (100) from the curve: short of the
    // ellipse's area by at most its perimeter times the tolerance.
    double const a = r / std::cos(theta);
    double const perimeter = 2 * std::numbers::pi * std::sqrt((a * a + r * r) / 2);
    double const area = std::fabs(TrevSDK::AM::Slicer::OrientationSum(c)) / 2;
    EXPECT_LE(area, expected * 1.001);
    EXPECT_GE(area, expected - perimeter * 100);
    // Every point lies within the tolerance (plus truncation) of the strut's surface.
    double const ux = std::sin(theta), uz = std::cos(theta);
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        double const px = double(p->x), py = double(p->y), pz = double(z);
        double const along = px * ux + pz * uz;
        double const dist = std::sqrt(std::max(px * px + py * py + pz * pz - along * along, 0.0));
        EXPECT_NEAR(dist, r, 100 + 2) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, TiltedStrut, ::testing::Values(0.3, 0.6, 1.0));

TEST_F(Strut, HorizontalStrutIsAStadium)
{
    SlicerStlGraphEdge const e = Make({0, 0, 0}, {10000, 0, 0}, 2000, 2000);
    std::int64_t x0, x1, y0, y1, z0, z1;
    e.GetExtremes(x0, x1, y0, y1, z0, z1);
    EXPECT_EQ(x0, -1000);
    EXPECT_EQ(x1, 11000);
    M2DSlice const s = CutAt(e, 0);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    std::int64_t lo = 0, hi = 0, ylo = 0, yhi = 0;
    M2DSliceContour const& c = *s.GetBorder().GetFirstContour();
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        lo = std::min(lo, p->x), hi = std::max(hi, p->x), ylo = std::min(ylo, p->y),
        yhi = std::max(yhi, p->y);
    EXPECT_NEAR(lo, -1000, 101);
    EXPECT_NEAR(hi, 11000, 101);
    EXPECT_NEAR(ylo, -1000, 2);
    EXPECT_NEAR(yhi, 1000, 2);
    EXPECT_GT(TrevSDK::AM::Slicer::OrientationSum(c), 0.0);
    double const stadium = 10000.0 * 2000 + std::numbers::pi * 1e6;
    EXPECT_NEAR(std::fabs(TrevSDK::AM::Slicer::OrientationSum(c)) / 2, stadium, 0.02 * stadium);
}

TEST_F(Strut, TaperedRadiusAndLiftedTransform)
{
    SlicerStlGraphEdge const e = Make({0, 0, 0}, {0, 0, 10000}, 2000, 1000);
    EXPECT_DOUBLE_EQ(e(0), 1000);
    EXPECT_DOUBLE_EQ(e(5000), 750);
    EXPECT_NEAR(e(9999.999), 500, 1e-3);
    double const m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5000};
    MMTransformMatrix lift;
    ASSERT_TRUE(lift.MakeFromDouble12(m));
    SlicerStlGraphEdge const lifted = Make({0, 0, 0}, {0, 0, 10000}, 2000, 2000, &lift);
    EXPECT_EQ(lifted.GetZMin(), 4000);
    EXPECT_EQ(lifted.GetZMax(), 16000);
    M2DSlice const s = CutAt(lifted, 10000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    M2DSliceContourPoint const* p = s.GetBorder().GetFirstContour()->GetFirstPoint();
    EXPECT_NEAR(std::hypot(double(p->x), double(p->y)), 1000, 2.0);
}

// Each end's half thickness bounds the ranges on its own side, whichever end lies lower; the start cap is
// a sphere of the start radius; the cut lies at the z area's effective height.
TEST_F(Strut, EachEndsHalfThicknessBoundsItsSideAndTheCutIsAtTheEffectiveHeight)
{
    struct Row
    {
        MMPoint3d<double> a, b;
        std::vector<std::int64_t> extremes; // x min, x max, y min, y max, z min, z max
    } const rows[] = {
        {{0, 1000, 2000}, {5000, 7000, 12000}, {-200, 5500, 800, 7500, 1800, 12500}},
        {{5000, 7000, 12000}, {0, 1000, 2000}, {-500, 5200, 500, 7200, 1500, 12200}},
        {{0, 0, 5000},
         {10000, 0, 5000},
         {-200, 10500, -500, 200, 4500, 5200}}, // level: z as for a falling edge
    };
    for (Row const& row : rows)
    {
        SlicerStlGraphEdge const e = Make(row.a, row.b, 400, 1000);
        std::int64_t x[6];
        e.GetExtremes(x[0], x[1], x[2], x[3], x[4], x[5]);
        EXPECT_EQ(std::vector<std::int64_t>(x, x + 6), row.extremes) << row.a.x << " " << row.a.z;
    }

    SlicerStlGraphEdge const tapered = Make({0, 0, 0}, {0, 0, 10000}, 2000, 1000);
    EXPECT_NEAR(tapered(-500), std::sqrt(1000.0 * 1000.0 - 500.0 * 500.0), 1e-9);

    SlicerStlGraphEdge const strut = Make({0, 0, 0}, {0, 0, 10000}, 2000, 2000);
    M2DSlice slice;
    ISliceable::ContextSlice context;
    context.target = &slice;
    M2DSliceZAreaTypeInfo info; // above, effective height in the middle
    info.Thickness = 1000;
    context.zArea.SetTypeInfo(info);
    context.zArea.SetZ(10000);
    ASSERT_EQ(context.zArea.zEffective, 10500);
    EXPECT_TRUE(strut.SliceContext(context));
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    M2DSliceContourPoint const* p = slice.GetBorder().GetFirstContour()->GetFirstPoint();
    EXPECT_NEAR(std::hypot(double(p->x), double(p->y)), std::sqrt(1000.0 * 1000.0 - 500.0 * 500.0), 2.0);
}

// In standard and in compact storage; the edge slicers are made, kept and freed as the cuts pass.
TEST(ThickEdgeOperator, ThickEdgesBecomeUnitedContoursAndThinOnesVectors)
{
    for (MStlHybrid::MState const state : {MStlHybrid::Standard, MStlHybrid::Compact})
    {
        SCOPED_TRACE(state == MStlHybrid::Standard ? "standard" : "compact");
        MStlBase mesh;
        MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
        // Two crossing struts: their sections overlap and are united.
        graph->GetEdgeList().AddEdge(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(0, 0, 10000, false));
        graph->GetEdgeList().AddEdge(mesh.AddPoint(500, 0, 0, false), mesh.AddPoint(500, 0, 10000, false));
        auto* info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh);
        info->GetElementInfo().SetDefaultEdgeThickness(MStlGraphEdgeThickness(2000, 2000));
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state, nullptr));
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetGraphToContourTolerance(100);
        std::vector<std::size_t> counts;
        for (std::int64_t z : {5000, 12000, 6000})
        {
            M2DSliceZArea area;
            area.SetZ(z);
            op.SetSliceArea(area);
            M2DSlice slice;
            op.target = &slice;
            op.Slice(true);
            counts.push_back(slice.GetBorder().GetNumContours());
            if (z == 5000)
            {
                ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
                // Two unit circles 500 apart: the union's area, within the polygons' tolerance.
                double const d = 500, r = 1000;
                double const lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
                double const expected = 2 * std::numbers::pi * r * r - lens;
                EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), expected, 0.02 * expected);
                EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
            }
        }
        EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0, 1}));
    }
}

// A thick edge's contour follows its tolerance: the options' one when set, else the edge's own, never
// below the options' minimum. The section of a 1 mm strut gets fewer points the larger the tolerance.
TEST(ThickEdgeOperator, ToleranceIsTheOptionsOrTheEdgesOwnAndNeverBelowTheMinimum)
{
    auto pointsAt = [](std::int64_t tolerance, long ownTolerance, std::int64_t minimum) {
        MStlBase mesh;
        mesh.GetGraphsFeature()->AddNewGraph()->GetEdgeList().AddEdge(mesh.AddPoint(0, 0, 0, false),
                                                                      mesh.AddPoint(0, 0, 10000, false));
        MStlBaseElementInfo& info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh)->GetElementInfo();
        info.SetDefaultEdgeThickness(MStlGraphEdgeThickness(20000, 20000));
        info.SetDefaultEdgeTolerance(ownTolerance);
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetGraphToContourTolerance(tolerance);
        op.SetGraphToContourToleranceMinimal(minimum);
        op.SetSliceArea(SlicerTest::AreaAt(5000));
        M2DSlice slice;
        op.target = &slice;
        op.Slice(true);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
        return slice.GetBorder().GetFirstContour() != nullptr
                   ? slice.GetBorder().GetFirstContour()->GetNumPoints()
                   : std::uint64_t(0);
    };
    struct Row
    {
        char const* what;
        std::int64_t tolerance; // the options' tolerance, 0 for none
        long own;               // the edge's own tolerance
        std::int64_t minimum;   // the options' minimal tolerance
        std::int64_t used;      // the tolerance the contour must show
    } const rows[] = {
        {"the edge's own without the options'", 0, 80, 20, 80},
        {"the edge's own raised to the minimum", 0, 10, 40, 40},
        {"the options' before the edge's own", 20, 80, 0, 20},
        {"the options' raised to the minimum", 10, 80, 40, 40},
    };
    // Each tolerance of the table gives a point count of its own, so that a wrong choice shows.
    std::vector<std::uint64_t> counts;
    for (std::int64_t t : {10, 20, 40, 80})
        counts.push_back(pointsAt(t, 100, 0));
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (std::size_t j = i + 1; j < counts.size(); ++j)
            ASSERT_NE(counts[i], counts[j]) << "tolerances " << i << " and " << j;
    for (Row const& row : rows)
        EXPECT_EQ(pointsAt(row.tolerance, row.own, row.minimum), pointsAt(row.used, 100, 0)) << row.what;
}

// The sections of the thick edges are reduced before they are united. For a level and an oblique strut the
// reduction shows in the point count: the operator's contour is the edge's own section, reduced, then united.
TEST(ThickEdgeOperator, TheSectionIsReducedBeforeItIsUnited)
{
    struct Row
    {
        MMPoint3d<double> a, b;
    } const rows[] = {
        {{0, 0, 0}, {10000, 0, 0}},
        {{0, 0, -100}, {10000, 3000, 100}},
    };
    auto points = [](M2DSliceContourLayer const& layer) {
        std::vector<std::pair<std::int64_t, std::int64_t>> xy;
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                xy.emplace_back(p->x, p->y);
        }
        return xy;
    };
    for (Row const& row : rows)
    {
        MStlBase mesh;
        mesh.GetGraphsFeature()->AddNewGraph()->GetEdgeList().AddEdge(
            mesh.AddPoint(row.a.x, row.a.y, row.a.z, false), mesh.AddPoint(row.b.x, row.b.y, row.b.z, false));
        MStlBaseElementInfoStlDependency::CreateInstance(&mesh)->GetElementInfo().SetDefaultEdgeThickness(
            MStlGraphEdgeThickness(2000, 2000));
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetGraphToContourTolerance(10);
        op.SetGraphToContourToleranceMinimal(1);
        op.SetSliceArea(SlicerTest::AreaAt(0));
        M2DSlice slice;
        op.target = &slice;
        op.Slice(true);
        ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u) << row.b.y;

        SlicerStlGraphEdge edge;
        MStlGraphEdgeThickness const thickness(2000, 2000);
        edge.Set(row.a, row.b, &thickness, nullptr, 10);
        edge.CalculatePlaneOrientation();
        M2DSlice section;
        ISliceable::ContextSlice context;
        context.target = &section;
        context.targets.push_back(&section);
        context.zArea = SlicerTest::AreaAt(0);
        ASSERT_TRUE(edge.SliceContext(context));
        M2DSliceContourLayer reduced(section.GetBorder());
        M2DSliceUtilities::ReduceContourLayer(reduced);
        M2DSliceUtilities::BooleanUnify(reduced, 0, nullptr);
        M2DSliceContourLayer unified(section.GetBorder());
        M2DSliceUtilities::BooleanUnify(unified, 0, nullptr);
        ASSERT_NE(points(reduced).size(), points(unified).size()) << "the fixture must show the reduction";
        EXPECT_EQ(points(slice.GetBorder()), points(reduced)) << row.b.y;
    }
}
} // namespace
