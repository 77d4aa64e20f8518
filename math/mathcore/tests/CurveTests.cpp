#include "math/mathcore/M3dCurveNurbs.h"
#include "math/mathcore/MArcEllipseEquation2d.h"
#include "math/mathcore/MParaboloid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using P2 = MMPoint2d<double>;
using P3 = MMPoint3d<double>;

// A curve whose record is filled by hand through the arrays the class allocates.
class HandCurve : public M3dCurveNurbs
{
public:
    HandCurve(std::vector<double> const& knots, std::vector<P3> const& points)
    {
        Nurbs::Point4D* ctrl = _InitNURBSCurv(static_cast<unsigned>(points.size()));
        std::copy(knots.begin(), knots.end(), AccessKnots());
        for (size_t i = 0; i < points.size(); ++i)
            ctrl[i] = Nurbs::Point4D{points[i].x, points[i].y, points[i].z, 1.0};
    }
    using M3dCurveNurbs::_SegmentMinimal;
};

void ExpectPoint(P3 const& a, P3 const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Points on a helix, the shape the fits below recover.
std::vector<P3> Helix(int count)
{
    std::vector<P3> points;
    for (int i = 0; i < count; ++i)
    {
        double const a = 3.0 * i / (count - 1);
        points.emplace_back(5 * std::cos(a), 5 * std::sin(a), a);
    }
    return points;
}

TEST(M3dCurve, DefaultsAndRangeAdjust)
{
    M3dCurveNurbs curve;
    EXPECT_FALSE(curve.IsClosed());
    EXPECT_EQ(curve.GetRangeStart(), 0.0);
    EXPECT_EQ(curve.GetRangeEnd(), 1.0);
    EXPECT_TRUE(curve.Sanity());
    double t = -3;
    EXPECT_TRUE(curve._ParameterRangeAdjust(t));
    EXPECT_EQ(t, 0.0);
    t = 0.5;
    EXPECT_FALSE(curve._ParameterRangeAdjust(t));
    EXPECT_EQ(t, 0.5);
    t = 3;
    EXPECT_TRUE(curve._ParameterRangeAdjust(t));
    EXPECT_EQ(t, 1.0);
    ASSERT_FALSE(curve.Fit(Helix(20), true));
    t = 7;
    EXPECT_FALSE(curve._ParameterRangeAdjust(t)); // closed: untouched
    EXPECT_EQ(t, 7.0);
}

TEST(M3dCurve, CurveWithoutArraysIsTheOriginWithoutSamples)
{
    M3dCurveNurbs const curve;
    P3 p(1, 1, 1), d1(1, 1, 1), d2(1, 1, 1);
    EXPECT_EQ(curve.EvaluateAcceleration(p, d1, d2, 0.5), 0);
    EXPECT_EQ(p, P3());
    EXPECT_EQ(d2, P3());
    std::vector<double> parameters;
    EXPECT_EQ(curve.Segment(parameters, 0.1, false), 0);
    EXPECT_TRUE(parameters.empty());
    double t = 0.25;
    EXPECT_EQ(curve.ProjectPoint(t, P3(3, 4, 0), 1e-9, false), 1);
    M3dCurveNurbs copy(curve);
    EXPECT_EQ(copy.GetRecord().knots, nullptr);
    EXPECT_TRUE(copy.Fit({}, false)); // nothing to fit
}

TEST(M3dCurveNurbs, MinimalSamplesAndStraightSegmentation)
{
    HandCurve const bezier({0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0)});
    std::vector<double> samples;
    bezier._SegmentMinimal(samples);
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_DOUBLE_EQ(samples[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(samples[2], 2.0 / 3);
    EXPECT_EQ(samples[3], 1.0);
    std::vector<double> parameters{0.5};
    EXPECT_EQ(bezier.Segment(parameters, 1e-6, false), 0);
    EXPECT_EQ(parameters.size(), 5u); // a straight curve is never split
    EXPECT_EQ(parameters[0], 0.5);    // existing content stays in front
    HandCurve const tiny({0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(0.0001, 0.0003, 0), P3(0.0002, 0, 0)});
    std::vector<double> few;
    EXPECT_EQ(tiny.Segment(few, 0.0, false), 0);
    EXPECT_EQ(few.size(), 4u); // chords below 0.001 are never split
    HandCurve const bent({0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(5, 10, 0), P3(10, 0, 0)});
    std::vector<P3> points;
    EXPECT_EQ(bent.Segment(points, 0.01), 0);
    ASSERT_GT(points.size(), 4u);
    ExpectPoint(points.front(), P3(0, 0, 0), 1e-12);
    ExpectPoint(points.back(), P3(10, 0, 0), 1e-12);
    std::vector<double> ts;
    EXPECT_EQ(bent.Segment(ts, 0.01, false), 0);
    ASSERT_EQ(ts.size(), points.size());
    for (size_t i = 0; i + 1 < ts.size(); ++i)
    {
        P3 a, b, m;
        bent.EvaluatePosition(a, ts[i]);
        bent.EvaluatePosition(b, ts[i + 1]);
        bent.EvaluatePosition(m, 0.5 * (ts[i] + ts[i + 1]));
        bool atEnd = false;
        EXPECT_LE(m.DistanceToLineSegment(a, b, atEnd), 0.01);
    }
}

// Points at parameters and back: projecting each point of a curve finds its parameter again.
TEST(M3dCurveNurbs, ParametersAndPointsBothWays)
{
    HandCurve const bent({0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(5, 10, 0), P3(10, 0, 0)});
    std::vector<double> const parameters = {0.0, 0.2, 0.5, 0.9, 1.0};
    std::vector<P3> points(7, P3(9, 9, 9));
    bent.ParametersToPoints(points, parameters);
    ASSERT_EQ(points.size(), parameters.size());
    ExpectPoint(points[2], P3(5, 5, 0), 1e-12);
    std::vector<double> back;
    bent.PointsToParameters(back, points, 1e-12);
    ASSERT_EQ(back.size(), points.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], parameters[i], 1e-6) << i;
    // The position the speed and acceleration calls give is the curve's position; each call gives 0.
    P3 position, speed, first, second;
    EXPECT_EQ(bent.EvaluatePosition(position, 0.5), 0);
    EXPECT_EQ(bent.EvaluateSpeed(position, speed, 0.5), 0);
    ExpectPoint(position, P3(5, 5, 0), 1e-12);
    EXPECT_EQ(bent.EvaluateAcceleration(position, first, second, 0.5), 0);
    ExpectPoint(position, P3(5, 5, 0), 1e-12);
    ExpectPoint(first, speed, 1e-12);
    // Beyond the end of an open curve the projection stops at the end.
    double t = 0.5;
    EXPECT_EQ(bent.ProjectPoint(t, P3(12, -1, 0), 1e-9, true), 0);
    EXPECT_DOUBLE_EQ(t, 1.0);
}

// The first knot not below t among the first control-point-count knots, and whether it lies above t.
TEST(M3dCurveNurbs, KnotBeforeAParameter)
{
    HandCurve const curve({0, 0, 0, 0.5, 1, 1, 1}, {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0), P3(3, 1, 0)});
    struct Row
    {
        double t;
        unsigned index;
        bool above;
    } const rows[] = {{-1, 0, true},   {0, 0, false},    {0.25, 3, true},
                      {0.5, 3, false}, {0.75, 4, false}, {2, 4, false}};
    for (Row const& row : rows)
    {
        unsigned i = 99;
        EXPECT_EQ(curve.BeforeKnot(i, row.t), row.above) << row.t;
        EXPECT_EQ(i, row.index) << row.t;
    }
    M3dCurveNurbs const empty;
    unsigned i = 99;
    EXPECT_FALSE(empty.BeforeKnot(i, 0.5));
    EXPECT_EQ(i, 0u);
    // Allocating the record copies the curve's parameter range into it.
    EXPECT_EQ(curve.GetRecord().t_min, 0.0);
    EXPECT_EQ(curve.GetRecord().t_max, 1.0);
    struct RangedCurve : M3dCurveNurbs
    {
        RangedCurve()
        {
            _start = 0.25;
            _end = 0.75;
            InitNURBSCurv();
        }
    } const ranged;
    EXPECT_EQ(ranged.GetRecord().t_min, 0.25);
    EXPECT_EQ(ranged.GetRecord().t_max, 0.75);
}

TEST(M3dCurveNurbs, FitThroughHelixAndProject)
{
    M3dCurveNurbs curve;
    std::vector<P3> const helix = Helix(40);
    ASSERT_FALSE(curve.Fit(helix, false));
    EXPECT_EQ(curve.GetRecord().order, 3);
    EXPECT_EQ(curve.GetRecord().n_ctrl, 40);
    ExpectPoint(curve.GetFirstPoint(), helix.front(), 1e-9);
    ExpectPoint(curve.GetLastPoint(), helix.back(), 1e-9);
    // A point off the curve projects to the foot of its perpendicular.
    P3 const target(5 * std::cos(1.3) * 1.2, 5 * std::sin(1.3) * 1.2, 1.3);
    double t = 0;
    ASSERT_EQ(curve.ProjectPoint(t, target, 1e-10, false), 0);
    P3 c, d1, d2;
    curve.EvaluateAcceleration(c, d1, d2, t);
    EXPECT_NEAR((c - target).Dot(d1) / d1.Length(), 0.0, 1e-6);
    EXPECT_NEAR(curve.Distance(target, 1e-10), (c - target).Length(), 1e-9);
    double fromStart = t + 0.01;
    EXPECT_EQ(curve.ProjectPoint(fromStart, target, 1e-10, true), 0);
    EXPECT_NEAR(fromStart, t, 1e-6);
    // The acceleration is the true second derivative (the difference quotient of the speed).
    P3 a, b, unused;
    curve.EvaluateSpeed(unused, a, 0.51 + 1e-6);
    curve.EvaluateSpeed(unused, b, 0.51 - 1e-6);
    curve.EvaluateAcceleration(c, d1, d2, 0.51); // inside a knot span
    ExpectPoint(d2, (a - b) / 2e-6, 1e-3 * (1 + d2.Length()));
    M3dCurveNurbs copy(curve);
    ExpectPoint(copy.GetLastPoint(), helix.back(), 1e-9);
    M3dCurveNurbs assigned;
    assigned = curve;
    ExpectPoint(assigned.GetFirstPoint(), helix.front(), 1e-9);
    EXPECT_NE(assigned.GetRecord().knots, curve.GetRecord().knots);
}

TEST(M3dCurveNurbs, FitFailuresAreReported)
{
    M3dCurveNurbs curve;
    EXPECT_TRUE(curve.Fit({P3(1, 1, 1), P3(1, 1, 1)}, false)); // coincident points
    M3dCurveNurbs other;
    EXPECT_FALSE(other.Fit(Helix(5), false));
    EXPECT_FALSE(other.Fit(Helix(9), false)); // the count of the first fit stays
    EXPECT_EQ(other.GetRecord().n_ctrl, 5);
    // Fewer points than control points: corrected with a warning, which is no failure.
    EXPECT_FALSE(other.Fit(Helix(3), false));
    EXPECT_EQ(other.GetRecord().n_ctrl, 3);
}

// A closed fit ties the end of the curve to its start, whatever the points do.
TEST(M3dCurveNurbs, ClosedFitClosesTheCurve)
{
    M3dCurveNurbs open, closed;
    std::vector<P3> const helix = Helix(30);
    ASSERT_FALSE(open.Fit(helix, false));
    ASSERT_FALSE(closed.Fit(helix, true));
    EXPECT_TRUE(closed.IsClosed());
    ExpectPoint(closed.GetLastPoint(), closed.GetFirstPoint(), 1e-9);
    EXPECT_GT((open.GetLastPoint() - open.GetFirstPoint()).Length(), 1.0);
}

// The points are parameterised by uniform steps, not by their distances: with as many control points as
// points the fit interpolates, so point i lies at i / (m - 1).
TEST(M3dCurveNurbs, FitParameterisesByUniformSteps)
{
    M3dCurveNurbs curve;
    ASSERT_FALSE(curve.Fit({P3(0, 0, 0), P3(1, 0, 0), P3(5, 0, 0), P3(6, 0, 0), P3(10, 0, 0)}, false));
    ASSERT_EQ(curve.GetRecord().n_ctrl, 5);
    P3 p;
    curve.EvaluatePosition(p, 0.25);
    ExpectPoint(p, P3(1, 0, 0), 1e-9);
    curve.EvaluatePosition(p, 0.75);
    ExpectPoint(p, P3(6, 0, 0), 1e-9);
}

// The work space holds 2097152 values: at most a tenth of that in points, and with that many points ten
// control points.
TEST(M3dCurveNurbs, FitWorkSpaceBoundsThePoints)
{
    std::vector<P3> points;
    for (int i = 0; i < 209715; ++i)
        points.emplace_back(i * 1e-3, std::sin(i * 1e-4), 0);
    M3dCurveNurbs largest;
    ASSERT_FALSE(largest.Fit(points, false));
    EXPECT_EQ(largest.GetRecord().n_ctrl, 10);
    points.emplace_back(209.715, 0, 0);
    M3dCurveNurbs tooMany;
    EXPECT_TRUE(tooMany.Fit(points, false));
}

TEST(M3dCurve, ProjectionThatConvergesNowhereReportsFailure)
{
    // A tolerance of 0 can never be met, so neither candidate converges.
    HandCurve const bent({0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(5, 10, 0), P3(10, 0, 0)});
    double t = 0.9;
    EXPECT_EQ(bent.ProjectPoint(t, P3(5, 20, 0), 0.0, false), 1);
    EXPECT_NEAR(t, 0.5, 1e-3); // the nearer candidate's last iterate
    t = 0.9;
    EXPECT_EQ(bent.ProjectPoint(t, P3(5, 20, 0), 0.0, true), 1);
    EXPECT_NEAR(t, 0.5, 1e-3); // the start iteration's last iterate
}

TEST(M2dEllipseEq, CircleAndEllipse)
{
    M2dEllipseEq circle;
    circle.Set(P2(1, 2), P2(3, 3), P2(1, 0));
    EXPECT_NEAR(circle.GetCurveScale(), 3.0, 1e-15);
    P2 const start = circle.Evaluate1d(0);
    EXPECT_NEAR(start.x, 4.0, 1e-15);
    EXPECT_NEAR(start.y, 2.0, 1e-15);
    EXPECT_EQ(circle.Evaluate2d(1, 2), -1.0);
    circle.Invert();
    EXPECT_EQ(circle.Evaluate2d(1, 2), 1.0);
    EXPECT_EQ(circle.GetMinParameter(), 0.0);
    EXPECT_EQ(circle.GetMaxParameter(), 6.283185307179586);

    M2dEllipseEq ellipse;
    ellipse.Set(P2(0, 0), P2(4, 2), P2(3, 4));
    P2 centre, radii, axis;
    ellipse.Get(centre, radii, axis);
    EXPECT_DOUBLE_EQ(axis.x, 0.6);
    EXPECT_DOUBLE_EQ(axis.y, 0.8);
    EXPECT_EQ(radii, P2(4, 2));
    // Ramanujan's perimeter over 2 pi: (3 (a + b) - sqrt((3a + b)(a + 3b))) / 2.
    EXPECT_NEAR(ellipse.GetCurveScale(), (18.0 - std::sqrt(140.0)) / 2.0, 1e-15);
    EXPECT_EQ(ellipse.M2dCurveEq::GetCurveScale(), 1.0) << "the plain curve's scale";
    for (double t : {-2.5, -1.0, 0.3, 2.0, 3.0})
    {
        P3 const p = ellipse.FromUVtoXYZ(t, 1.5);
        EXPECT_NEAR(ellipse.Evaluate3d(p.x, p.y, p.z), 0.0, 1e-14);
        P2 const uv = ellipse.FromXYZtoUV(p.x, p.y, p.z);
        EXPECT_NEAR(uv.x, t, 1e-12);
        EXPECT_NEAR(uv.y, 1.5, 1e-15);
        P2 const tangent = ellipse.TangentDirection2d(t), normal = ellipse.NormalDirection2d(t);
        EXPECT_NEAR(tangent.Dot(normal), 0.0, 1e-14);
        P2 const outward = ellipse.Evaluate1d(t) + normal * 1e-3;
        EXPECT_GT(ellipse.Evaluate2d(outward.x, outward.y), 0.0); // the normal points outside
    }
    M2dEllipseEq offCentre;
    offCentre.Set(P2(1, 2), P2(4, 2), P2(3, 4));
    offCentre.Get(centre, radii, axis);
    EXPECT_EQ(centre, P2(1, 2));
    for (double t : {-1.0, 0.3, 2.0})
    {
        P3 const p = offCentre.FromUVtoXYZ(t, 0.5);
        EXPECT_NEAR(offCentre.FromXYZtoUV(p.x, p.y, p.z).x, t, 1e-12) << t;
    }
    // Placed in space: the plane z = 10 tilted about x.
    MMTransformMatrix placement;
    placement.MakeRotation(P3(0, 0, 0), P3(1, 0, 0), 0.5);
    M2dEllipseEq placed;
    placed.Set(P2(0, 0), P2(4, 2), P2(1, 0));
    placed.SetPlacement(placement);
    P3 const q = placed.FromUVtoXYZ(1.0, 2.0);
    EXPECT_NEAR(placed.Evaluate3d(q.x, q.y, q.z), 0.0, 1e-13);
    EXPECT_NEAR(placed.FromXYZtoUV(q.x, q.y, q.z).y, 2.0, 1e-13);
    // A placement with a translation moves points, not directions.
    MMTransformMatrix lifted;
    lifted.MakeTranslation(P3(0, 0, 10));
    M2dEllipseEq high;
    high.Set(P2(0, 0), P2(4, 2), P2(1, 0));
    high.SetPlacement(lifted);
    ExpectPoint(high.FromUVtoXYZ(0.0, 2.0), P3(4, 0, 12), 1e-14);
    EXPECT_NEAR(high.Evaluate3d(4, 0, 12), 0.0, 1e-14);
    EXPECT_NEAR(high.FromXYZtoUV(4, 0, 12).y, 2.0, 1e-14);
    std::unique_ptr<ISurfaceEquation3d> owned = std::make_unique<MArcEllipseEquation2d>();
    EXPECT_EQ(owned->GetMinParameter(), 0.0); // deleted through the interface
}

TEST(MArcEllipseEquation2d, QuarterArcContinuesAlongItsTangents)
{
    MArcEllipseEquation2d arc;
    arc.Set(P2(0, 0), P2(1, 1), P2(1, 0));
    arc.SetAngles(0, M_PI / 2);
    P2 const after = arc.Evaluate1d(M_PI / 2 + 0.5);
    EXPECT_NEAR(after.x, -0.5, 1e-15);
    EXPECT_NEAR(after.y, 1.0, 1e-15);
    P2 const before = arc.Evaluate1d(-0.5);
    EXPECT_NEAR(before.x, 1.0, 1e-15);
    EXPECT_NEAR(before.y, -0.5, 1e-15);
    EXPECT_NEAR(arc.GetDividingAngle(), M_PI / 4 + M_PI, 1e-15);
    MArcEllipseEquation2d later; // a circle divides halfway between the angles, opposite
    later.Set(P2(0, 0), P2(1, 1), P2(1, 0));
    later.SetAngles(0.25, 1.0);
    EXPECT_NEAR(later.GetDividingAngle(), 0.625 + M_PI, 1e-15);
    // Inside the arc's angles the circle's own value, beside the ends the distance to the tangent lines.
    EXPECT_NEAR(arc.Evaluate2d(0.5, 0.5), 0.5 - 1.0, 1e-15);
    EXPECT_NEAR(arc.Evaluate2d(-1.0, 1.0), 0.0, 1e-15);  // on the end's tangent line
    EXPECT_NEAR(arc.Evaluate2d(-1.0, 3.0), 2.0, 1e-15);  // outside of it
    EXPECT_NEAR(arc.Evaluate2d(-1.0, 0.5), -0.5, 1e-15); // inside of it
    EXPECT_NEAR(arc.Evaluate2d(2.0, -1.0), 1.0, 1e-15);  // start side: outside of the start line
    for (double t : {-0.7, 0.2, 1.2, M_PI / 2 + 0.9})
    {
        P2 const p = arc.Evaluate1d(t);
        EXPECT_NEAR(arc.FromXYZtoUV(p.x, p.y, 0.0).x, t, 1e-12) << t;
    }
    P2 const clampedTangent = arc.TangentDirection2d(3.0);
    EXPECT_NEAR(clampedTangent.x, -1.0, 1e-15);
    P2 const endNormal = arc.NormalDirection2d(2.0);
    EXPECT_NEAR(endNormal.y, 1.0, 1e-15);

    // Beside the ends the normal is the end's radius direction, also for a centre away from the origin.
    MArcEllipseEquation2d moved;
    moved.Set(P2(5, 3), P2(1, 1), P2(1, 0));
    moved.SetAngles(0, M_PI / 2);
    P2 const startNormal = moved.NormalDirection2d(-1.0);
    EXPECT_NEAR(startNormal.x, 1.0, 1e-15);
    EXPECT_NEAR(startNormal.y, 0.0, 1e-15);
    P2 const movedEndNormal = moved.NormalDirection2d(2.0);
    EXPECT_NEAR(movedEndNormal.x, 0.0, 1e-15);
    EXPECT_NEAR(movedEndNormal.y, 1.0, 1e-15);
}

// The orientation sign turns tangent and normal; inverting twice restores it.
TEST(M2dEllipseEq, OrientationSign)
{
    M2dEllipseEq ellipse;
    ellipse.Set(P2(1, 1), P2(3, 2), P2(1, 0));
    EXPECT_EQ(ellipse.TangentDirection2d(0), P2(0, 2));
    EXPECT_EQ(ellipse.NormalDirection2d(0), P2(2, 0));
    ellipse.Invert();
    EXPECT_EQ(ellipse.GetSign(), -1.0);
    EXPECT_EQ(ellipse.TangentDirection2d(0), P2(0, -2));
    EXPECT_EQ(ellipse.NormalDirection2d(0), P2(-2, 0));
    EXPECT_EQ(ellipse.Evaluate2d(1, 1), 1.0);
    ellipse.Invert();
    EXPECT_EQ(ellipse.GetSign(), 1.0);
    EXPECT_EQ(ellipse.Evaluate2d(1, 1), -1.0);
}

// An arc of an ellipse away from the origin (radii 3 and 2, from 0 to pi/2): its end radii differ, and its
// tangent lines are measured in units of the curve scale.
TEST(MArcEllipseEquation2d, EllipticArcAwayFromTheOrigin)
{
    P2 const c(1, 1);
    MArcEllipseEquation2d arc;
    arc.Set(c, P2(3, 2), P2(1, 0));
    arc.SetAngles(0, M_PI / 2);
    double const scale = (15.0 - std::sqrt(99.0)) / 2.0;
    ASSERT_NEAR(arc.GetCurveScale(), scale, 1e-15);
    // The end radii 3 and 2 weigh the angles: q = 1.5.
    EXPECT_NEAR(arc.GetDividingAngle(), (M_PI / 2) / 2.5 + M_PI, 1e-15);
    P2 const before = arc.Evaluate1d(-0.5), after = arc.Evaluate1d(M_PI / 2 + 0.5);
    EXPECT_NEAR(before.x, c.x + 3, 1e-15);
    EXPECT_NEAR(before.y, c.y - 0.5 * scale, 1e-15);
    EXPECT_NEAR(after.x, c.x - 0.5 * scale, 1e-15);
    EXPECT_NEAR(after.y, c.y + 2, 1e-15);
    EXPECT_NEAR(arc.FromXYZtoUV(before.x, before.y, 0).x, -0.5, 1e-14);
    EXPECT_NEAR(arc.FromXYZtoUV(after.x, after.y, 0).x, M_PI / 2 + 0.5, 1e-14);
    // Inside the arc's angles the ellipse's own value: (2/3)^2 + (0.5/2)^2 - 1.
    EXPECT_NEAR(arc.Evaluate2d(c.x + 2, c.y + 0.5), 4.0 / 9 + 1.0 / 16 - 1, 1e-15);
    // Beside the end the distance to the end's tangent line over r1 = 2, beside the start over r0 = 3.
    EXPECT_NEAR(arc.Evaluate2d(c.x - 1, c.y + 4), 1.0, 1e-15);
    EXPECT_NEAR(arc.Evaluate2d(c.x + 4, c.y - 2), 1.0 / 3, 1e-15);
    // From the start to the end the normal is the ellipse's own: (b, 0) at 0, not the radius (3, 0), and
    // (0, a) at pi/2, not the radius (0, 2).
    EXPECT_EQ(arc.NormalDirection2d(0.0), P2(2, 0));
    P2 const atEnd = arc.NormalDirection2d(M_PI / 2);
    EXPECT_NEAR(atEnd.x, 0.0, 1e-15);
    EXPECT_NEAR(atEnd.y, 3.0, 1e-15);
    // Below the start the tangent is the start's.
    EXPECT_EQ(arc.TangentDirection2d(-1.0), arc.TangentDirection2d(0.0));
    // Beside the ends the normal is the end's radius turned by the sign.
    arc.Invert();
    P2 const startNormal = arc.NormalDirection2d(-1.0), endNormal = arc.NormalDirection2d(2.5);
    EXPECT_NEAR(startNormal.x, -3.0, 1e-15);
    EXPECT_NEAR(startNormal.y, 0.0, 1e-15);
    EXPECT_NEAR(endNormal.x, 0.0, 1e-15);
    EXPECT_NEAR(endNormal.y, -2.0, 1e-15);
}

// Points on the rays through the arc's ends belong to the arc; the centre itself has the angle pi/2.
TEST(MArcEllipseEquation2d, SidesAtTheEndRaysAndTheCentre)
{
    MArcEllipseEquation2d arc;
    arc.Set(P2(0, 0), P2(1, 1), P2(1, 0));
    arc.SetAngles(0, M_PI / 2);
    EXPECT_NEAR(arc.Evaluate2d(2, 0), 3.0, 1e-15); // the circle's value, not the start line's 1
    EXPECT_NEAR(arc.Evaluate2d(0, 2), 3.0, 1e-15);
    MArcEllipseEquation2d later;
    later.Set(P2(0, 0), P2(1, 1), P2(1, 0));
    later.SetAngles(0.25, 1.0);
    EXPECT_NEAR(later.FromXYZtoUV(0, 0, 0).x, 1.0, 1e-15) << "pi/2 lies beyond the end";
    // Before a start away from 0 the line runs back from the start point.
    P2 const back = later.Evaluate1d(-0.25);
    EXPECT_NEAR(back.x, std::cos(0.25) + 0.5 * std::sin(0.25), 1e-15);
    EXPECT_NEAR(back.y, std::sin(0.25) - 0.5 * std::cos(0.25), 1e-15);
    // Two from the centre beside an end: 2 cos of the angle past the end, less 1, from the tangent line.
    EXPECT_NEAR(later.Evaluate2d(2.0, 0.0), 2 * std::cos(0.25) - 1, 1e-15);
    EXPECT_NEAR(later.Evaluate2d(2 * std::cos(2.0), 2 * std::sin(2.0)), 2 * std::cos(1.0) - 1, 1e-15);
    // The dividing angle itself, 5 pi / 4, belongs to the start side.
    ASSERT_EQ(arc.GetDividingAngle(), 2.0 * M_PI - std::acos(-std::sqrt(0.5)));
    EXPECT_NEAR(arc.FromXYZtoUV(-1, -1, 0).x, -1.0, 1e-15);
}

TEST(MParaboloid, ContainmentAlongAnyAxis)
{
    MParaboloid paraboloid(1.0, 10.0);
    P3 const apex(1, 2, 3);
    paraboloid.SetTopAndAxis(apex, P3(0, 0, 2));
    EXPECT_EQ(paraboloid.GetAxis(), P3(0, 0, 1));
    EXPECT_TRUE(paraboloid.Contains(apex + P3(0.5, 0, 1)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(2, 0, 1)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(0, 0, 10)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(0, 2, 1))); // off the axis in y as in x
    EXPECT_TRUE(paraboloid.Contains(apex + P3(1, 0, 1)));  // on the surface: k z = x^2 + y^2
    EXPECT_FALSE(paraboloid.Contains(apex + P3(2, 2, 1)));
    paraboloid.SetTopAndAxis(apex, P3(0, 0, -1));
    EXPECT_TRUE(paraboloid.Contains(apex + P3(0.5, 0, -1)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(0.5, 0, 1)));
    paraboloid.SetTopAndAxis(apex, P3(1, 0, 0));
    EXPECT_TRUE(paraboloid.Contains(apex + P3(1, 0.5, 0)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(-1, 0.5, 0)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(1, 0, 1.5)));
    paraboloid.SetTopAndAxis(apex, P3(1, 0, -1)); // pointing down, not straight down
    P3 const down = P3(1, 0, -1) * std::sqrt(0.5);
    EXPECT_TRUE(paraboloid.Contains(apex + down * 4.0));
    EXPECT_FALSE(paraboloid.Contains(apex - down * 4.0));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(4, 0, 0)));
    paraboloid.SetTopAndAxis(apex, P3(1, 1, 1));
    P3 axis(1, 1, 1);
    axis.Normalise();
    EXPECT_TRUE(paraboloid.Contains(apex + axis * 4.0));
    EXPECT_FALSE(paraboloid.Contains(apex - axis * 4.0));
    paraboloid.SetTopAndAxis(apex, P3(0, 1, 1)); // no x part, but not the zero axis
    P3 tilted(0, 1, 1);
    tilted.Normalise();
    EXPECT_TRUE(paraboloid.Contains(apex + tilted * 4.0));
    EXPECT_FALSE(paraboloid.Contains(apex - tilted * 4.0));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(0, 0, 4)));
    // A zero axis makes no rotation: none from before stays.
    paraboloid.SetTopAndAxis(apex, P3(1, 0, 0));
    paraboloid.SetTopAndAxis(apex, P3(0, 0, 0));
    EXPECT_TRUE(paraboloid.Contains(apex + P3(0.5, 0, 1)));
    EXPECT_FALSE(paraboloid.Contains(apex + P3(1, 0, 0.5)));
}

// The opening factor: k z >= x^2 + y^2.
TEST(MParaboloid, OpeningFactor)
{
    MParaboloid paraboloid(2.0, 10.0);
    paraboloid.SetTopAndAxis(P3(0, 0, 0), P3(0, 0, 1));
    EXPECT_TRUE(paraboloid.Contains(P3(1.2, 0, 1)));  // 2 >= 1.44
    EXPECT_FALSE(paraboloid.Contains(P3(0, 1.5, 1))); // 2 < 2.25
    EXPECT_TRUE(paraboloid.Contains(P3(1, 1, 1)));    // on the surface
    EXPECT_FALSE(paraboloid.Contains(P3(1, 1.01, 1)));
}

} // namespace
