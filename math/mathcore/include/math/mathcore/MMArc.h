#pragma once

#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"

#include <vector>

// Number of chords for an arc of the angle (radians, sign ignored) and radius whose sagitta stays within
// the tolerance: 1 for a zero radius or a tolerance above twice the radius, 0 for a zero angle. A zero
// tolerance counts as 1.0 and a negative one by its magnitude. Saturates at 2^53.
unsigned long NumEdgesForTolerance(double angle, double radius, double tolerance);

// The most chords a polyline of an arc or spiral receives, whatever the tolerance asks.
constexpr unsigned long kMaxArcChords = 1000000;

// Circular arc in the plane, counter-clockwise from the begin point to the end point about the centre;
// coinciding begin and end points make a full circle. The points are stored as given.
class MMArc2D
{
public:
    MMArc2D() = default;

    void SetCenter(MMPoint2d<double> const& centre) { _centre = centre; }
    void SetRadius(double radius) { _radius = radius; }
    void SetBeginPoint(MMPoint2d<double> const& p) { _begin = p; }
    void SetEndPoint(MMPoint2d<double> const& p) { _end = p; }
    // Centre and radius; begin = end = centre + (radius, 0).
    void SetToCircle(MMPoint2d<double> const& centre, double radius);
    // Does nothing: a plane arc leaves its argument unchanged.
    void ProjectPoint(MMPoint2d<double>& p) const;
    // Appends chord count + 1 points from the begin to the end point (not cleared first).
    void MakeSegmentList(std::vector<MMPoint2d<double>>& points, double tolerance) const;

    MMPoint2d<double> const& GetCenter() const { return _centre; }
    double GetRadius() const { return _radius; }
    MMPoint2d<double> const& GetBeginPoint() const { return _begin; }
    MMPoint2d<double> const& GetEndPoint() const { return _end; }

private:
    MMPoint2d<double> _centre;
    double _radius = 0;
    MMPoint2d<double> _begin;
    MMPoint2d<double> _end;
};

// Circular arc in space about a centre and normal, counter-clockwise about the normal. The setters place
// the begin and end points on the circle.
class MMArc3D
{
public:
    MMArc3D() = default;
    MMArc3D(MMPoint3d<double> const& centre, MMPoint3d<double> const& normal, double radius)
        : _centre(centre), _normal(normal), _radius(radius)
    {
    }

    void SetCenter(MMPoint3d<double> const& centre) { _centre = centre; }
    void SetNormal(MMPoint3d<double> const& normal) { _normal = normal; }
    void SetRadius(double radius) { _radius = radius; }
    // Store the point projected onto the circle.
    void SetBeginPoint(MMPoint3d<double> const& p);
    void SetEndPoint(MMPoint3d<double> const& p);
    // Projects p onto the circle in place (the centre for a zero normal or a point on the axis).
    void ProjectPoint(MMPoint3d<double>& p) const;
    // Centre, normal (normalised) and radius of a full circle.
    void SetToCircle(MMPoint3d<double> const& centre, MMPoint3d<double> const& normal, double radius);
    // Appends chord count + 1 points from the begin to the end point (not cleared first).
    void MakeSegmentList(double tolerance, std::vector<MMPoint3d<double>>& points) const;
    // n . p - n . c: signed distance from the plane of the circle (true distance for a unit normal).
    double DistanceToPlane(MMPoint3d<double> const& p) const;
    // Distance of p from the full circle.
    double Distance(MMPoint3d<double> const& p) const;
    // Angle in radians from the begin point to p, counter-clockwise about the normal; the begin point
    // itself gives 2 pi.
    double GetAngleOnArc(MMPoint3d<double> const& p) const;

    MMPoint3d<double> const& GetCenter() const { return _centre; }
    MMPoint3d<double> const& GetNormal() const { return _normal; }
    double GetRadius() const { return _radius; }
    MMPoint3d<double> const& GetBeginPoint() const { return _begin; }
    MMPoint3d<double> const& GetEndPoint() const { return _end; }

private:
    MMPoint3d<double> _Projected(MMPoint3d<double> const& p) const;

    MMPoint3d<double> _centre;
    MMPoint3d<double> _normal;
    double _radius = 0;
    MMPoint3d<double> _begin;
    MMPoint3d<double> _end;
};

// Circle through three points in the plane.
class MMCircle2D
{
public:
    MMCircle2D() = default;

    // Circumscribed circle. False with the collinear flag set when the points are (nearly) collinear;
    // centre and radius are then not meaningful.
    bool Fit(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3);
    // radius > distance of p from the centre (strict).
    bool IsPointInside(MMPoint2d<double> const& p) const;

    double GetRadius() const { return _radius; }
    MMPoint2d<double> const& GetCenter() const { return _centre; }
    bool IsCollinear() const { return _collinear; }

private:
    double _radius = 0;
    MMPoint2d<double> _centre;
    bool _collinear = false;
};

// Helix about an axis: the start point turned about the axis while rising along it.
class MMSpiral3D
{
public:
    MMSpiral3D() = default;

    void SetAxisPoint(MMPoint3d<double> const& p) { _axisPoint = p; }
    // The axis direction, used as given: it must be of unit length.
    void SetAxisDirection(MMPoint3d<double> const& d) { _axisDirection = d; }
    void SetStartPoint(MMPoint3d<double> const& p) { _startPoint = p; }
    // Rise along the axis over the whole spiral.
    void SetRise(double rise) { _rise = rise; }
    // Turn angle in radians per unit of rise.
    void SetTurnPerUnit(double angle) { _turnPerUnit = angle; }
    void SetPositiveTurn(bool positive) { _positiveTurn = positive; }

    // Appends count + 1 points from the start to the end of the spiral (not cleared first); the count is
    // at least 1, so a spiral without turn is the straight rise. False, nothing appended, for a negative
    // or non-finite tolerance.
    bool MakeSegmentList(double tolerance, std::vector<MMPoint3d<double>>& points) const;
    // The spiral's chord count: rounded to nearest instead of up.
    unsigned long _NumEdgesForTolerance(double angle, double radius, double tolerance) const;
    // p rotated by the angle (radians) about the axis.
    MMPoint3d<double> _RotatePoint(MMPoint3d<double> const& p, double angle) const;

private:
    MMPoint3d<double> _axisPoint;
    MMPoint3d<double> _axisDirection;
    MMPoint3d<double> _startPoint;
    double _rise = 0;
    double _turnPerUnit = 1.0;
    bool _positiveTurn = true;
};
