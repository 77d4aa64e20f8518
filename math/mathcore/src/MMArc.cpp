/*
 * Turns arcs, circles and spirals into point lists whose chords stay near the curve, and projects
 * points onto circles. _ChordRatio converts a sagitta tolerance into a chord count, which arcs
 * round up and spirals round to nearest. The curve's start point is then rotated by equal
 * fractions of the swept angle. In 3D the centre, normal and radius have to be in place before
 * begin or end points are set, because _Projected reads all three. Segment lists are appended to
 * the caller's vector, which is not cleared.
 */
#include "math/mathcore/MMArc.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxCount = 9007199254740992.0; // 2^53
constexpr double kArcAngleTolerance = 1.4901161193847656e-8;

// The chord count as a double before rounding: |angle| / (2 h) with h the half angle of one chord
// whose sagitta equals the tolerance; negative means "one chord".
double _ChordRatio(double angle, double radius, double tolerance)
{
    if (radius == 0.0)
        return -1.0;
    tolerance = std::fabs(tolerance);
    if (tolerance == 0.0)
        tolerance = 1.0;
    radius = std::fabs(radius);
    if (tolerance > 2.0 * radius)
        return -1.0;
    // A sagitta s satisfies s = r (1 - cos h), hence this acos. With radius 10 and tolerance 1, h
    // = acos(0.9) = 0.451, and a full turn gives 6.2832 / 0.902 = 6.97 chords.
    double const h = std::acos((radius - tolerance) / radius);
    return std::fabs(angle) / (2.0 * h);
}

unsigned long _Saturate(double count)
{
    // Negated so that NaN is caught along with infinity, which arises when the tolerance is so
    // small against the radius that h becomes 0.
    if (!(count < kMaxCount))
        return static_cast<unsigned long>(kMaxCount);
    return static_cast<unsigned long>(count);
}

MMPoint3d<double> _Rotated(MMPoint3d<double> const& p, MMPoint3d<double> const& centre,
                           MMPoint3d<double> const& axis, double angle)
{
    MMTransformMatrix rotation;
    rotation.MakeRotation(centre, axis, angle);
    MMPoint3d<double> out = p;
    rotation.Transform(out, p, false);
    return out;
}

} // namespace

unsigned long NumEdgesForTolerance(double angle, double radius, double tolerance)
{
    double const ratio = _ChordRatio(angle, radius, tolerance);
    if (ratio < 0.0)
        return 1;
    return _Saturate(std::ceil(ratio));
}

void MMArc2D::SetToCircle(MMPoint2d<double> const& centre, double radius)
{
    _centre = centre;
    _radius = radius;
    // Equal begin and end points mean a full circle: MakeSegmentList then finds a zero cross
    // product and takes the sweep as 2 pi.
    _begin = MMPoint2d<double>(centre.x + radius, centre.y);
    _end = _begin;
}

void MMArc2D::ProjectPoint(MMPoint2d<double>&) const {}

void MMArc2D::MakeSegmentList(std::vector<MMPoint2d<double>>& points, double tolerance) const
{
    MMPoint2d<double> const a = _begin - _centre, c = _end - _centre;
    double const cosine = std::clamp(a.Dot(c) / (_radius * _radius), -1.0, 1.0);
    double theta = std::acos(cosine);
    // acos covers only 0 to pi, so the cross product's sign picks the anticlockwise sweep. From
    // (1, 0) to (0, -1) about the origin it is -1, and pi/2 becomes 3 pi/2.
    if (!(a.x * c.y - a.y * c.x > 0.0))
        theta = kTwoPi - theta;
    unsigned long const n = std::min(NumEdgesForTolerance(theta, _radius, tolerance), kMaxArcChords);
    points.push_back(_begin);
    MMPoint3d<double> const centre(_centre.x, _centre.y, 0.0), axis(0, 0, 1), begin(_begin.x, _begin.y, 0.0);
    // Inner points are rotated from _begin itself, so rounding does not build up, and the stored
    // end point is appended as it is.
    for (unsigned long i = 1; i < n; ++i)
    {
        MMPoint3d<double> const q =
            _Rotated(begin, centre, axis, theta * static_cast<double>(i) / static_cast<double>(n));
        points.emplace_back(q.x, q.y);
    }
    points.push_back(_end);
}

// Drops p onto the circle's plane, then moves it radially out or in to the radius. With centre 0,
// normal (0, 0, 1) and radius 5, (3, 0, 7) goes to (3, 0, 0) and on to (5, 0, 0). Dividing by nn
// lets the normal have any nonzero length. A point on the axis has no radial direction and comes
// back as its foot in the plane.
MMPoint3d<double> MMArc3D::_Projected(MMPoint3d<double> const& p) const
{
    double const nn = _normal.Dot(_normal);
    if (nn == 0.0)
        return _centre;
    MMPoint3d<double> const q = p - _normal * ((_normal.Dot(p) - _normal.Dot(_centre)) / nn);
    MMPoint3d<double> const d = q - _centre;
    double const l = d.Length();
    if (l != 0.0)
        return _centre + d * (_radius / l);
    return q;
}

void MMArc3D::SetBeginPoint(MMPoint3d<double> const& p)
{
    _begin = _Projected(p);
}

void MMArc3D::SetEndPoint(MMPoint3d<double> const& p)
{
    _end = _Projected(p);
}

void MMArc3D::ProjectPoint(MMPoint3d<double>& p) const
{
    p = _Projected(p);
}

void MMArc3D::SetToCircle(MMPoint3d<double> const& centre, MMPoint3d<double> const& normal, double radius)
{
    _centre = centre;
    _normal = normal;
    _normal.Normalise();
    _radius = radius;
    // A reference parallel to the normal would make the cross product vanish, so Y replaces X when
    // the normal lies close to X. _Projected then corrects the length.
    MMPoint3d<double> const reference =
        std::fabs(_normal.x) > 0.9 ? MMPoint3d<double>(0, 1, 0) : MMPoint3d<double>(1, 0, 0);
    _begin = _Projected(centre + MMPoint3d<double>(_normal.Cross(reference)) * radius);
    _end = _begin;
}

void MMArc3D::MakeSegmentList(double tolerance, std::vector<MMPoint3d<double>>& points) const
{
    MMPoint3d<double> const a = _begin - _centre, e = _end - _centre;
    double const cosine = std::clamp(a.Dot(e) / (_radius * _radius), -1.0, 1.0);
    double theta = std::acos(cosine);
    if (!(_normal.Dot(MMPoint3d<double>(a.Cross(e))) > 0.0))
        theta = kTwoPi - theta;
    unsigned long const n = std::min(NumEdgesForTolerance(theta, _radius, tolerance), kMaxArcChords);
    points.push_back(_begin);
    for (unsigned long i = 1; i < n; ++i)
        points.push_back(
            _Rotated(_begin, _centre, _normal, theta * static_cast<double>(i) / static_cast<double>(n)));
    points.push_back(_end);
}

double MMArc3D::DistanceToPlane(MMPoint3d<double> const& p) const
{
    return _normal.Dot(p) - _normal.Dot(_centre);
}

double MMArc3D::Distance(MMPoint3d<double> const& p) const
{
    return (p - _Projected(p)).Length();
}

// Angle from _begin about the normal, up to 2 pi. A point that projects onto _begin itself has a
// zero cross product and so yields 2 pi, not 0.
double MMArc3D::GetAngleOnArc(MMPoint3d<double> const& p) const
{
    MMPoint3d<double> const q = _Projected(p);
    MMPoint3d<double> const b = _begin - _centre, d = q - _centre;
    double const cosine = std::clamp(d.Dot(b) / (_radius * _radius), -1.0, 1.0);
    double const theta = std::acos(cosine);
    if (_normal.Dot(MMPoint3d<double>(b.Cross(d))) > kArcAngleTolerance)
        return theta;
    return kTwoPi - theta;
}

bool MMCircle2D::Fit(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3)
{
    _collinear = false;
    MMPoint2d<double> const e1 = p2 - p1, e2 = p3 - p1;
    double const d = 4.0 * (e1.x * e2.y - e1.y * e2.x);
    // Near-collinear points still pass through the division by d, so centre and radius have
    // meaning only when true is returned. For (0, 0), (2, 0) and (0, 2), d is 16 and the centre
    // comes out as (1, 1).
    bool const ok = !(std::fabs(d) < 3.140185e-16);
    if (!ok)
        _collinear = true;
    // 2 e1 . c = |p2|^2 - |p1|^2, 2 e2 . c = |p3|^2 - |p1|^2 by Cramer's rule.
    double const r1 = p2.LengthSquared() - p1.LengthSquared();
    double const r2 = p3.LengthSquared() - p1.LengthSquared();
    _centre =
        MMPoint2d<double>((r1 * 2.0 * e2.y - 2.0 * e1.y * r2) / d, (2.0 * e1.x * r2 - r1 * 2.0 * e2.x) / d);
    MMPoint2d<double> const diff = _centre - p1;
    _radius = std::sqrt(diff.LengthSquared());
    return ok;
}

bool MMCircle2D::IsPointInside(MMPoint2d<double> const& p) const
{
    MMPoint2d<double> const d = p - _centre;
    return _radius > std::sqrt(d.LengthSquared());
}

unsigned long MMSpiral3D::_NumEdgesForTolerance(double angle, double radius, double tolerance) const
{
    double const ratio = _ChordRatio(angle, radius, tolerance);
    if (ratio < 0.0)
        return 1;
    return _Saturate(ratio + 0.5);
}

MMPoint3d<double> MMSpiral3D::_RotatePoint(MMPoint3d<double> const& p, double angle) const
{
    return _Rotated(p, _axisPoint, _axisDirection, angle);
}

bool MMSpiral3D::MakeSegmentList(double tolerance, std::vector<MMPoint3d<double>>& points) const
{
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
        return false;
    double turn = _turnPerUnit * _rise;
    if (!_positiveTurn)
        turn = -turn;
    MMPoint3d<double> const s = _startPoint - _axisPoint;
    double const along = s.Dot(_axisDirection);
    // Squared distance from the axis by Pythagoras, which needs a unit _axisDirection. For a start
    // point on the axis it may round below zero, so it is tested before the square root.
    double const r2 = s.Dot(s) - along * along;
    unsigned long n = 1;
    if (!(r2 < 1.4901161193847656e-8))
        n = _NumEdgesForTolerance(turn, std::sqrt(r2), tolerance);
    // Less than half a chord of turn rounds to no chord at all: the spiral is still drawn as one.
    n = std::clamp(n, 1ul, kMaxArcChords);
    for (unsigned long i = 0; i <= n; ++i)
    {
        double const f = static_cast<double>(i) / static_cast<double>(n);
        points.push_back(_RotatePoint(_startPoint, turn * f) + _axisDirection * (_rise * f));
    }
    return true;
}
