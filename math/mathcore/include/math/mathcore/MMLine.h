#pragma once

#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"

// Line or segment in space from its first to its second point. Unit directions are made with the
// scaled normalisation (a zero direction stays zero), so direction tests on a degenerate line fail.
class MMLine
{
public:
    MMLine() = default;
    MMLine(MMPoint3d<double> const& first, MMPoint3d<double> const& second) : _first(first), _second(second)
    {
    }
    virtual ~MMLine() = default;

    MMPoint3d<double>& GetFirstPoint() { return _first; }
    MMPoint3d<double> const& GetFirstPoint() const { return _first; }
    MMPoint3d<double>& GetSecondPoint() { return _second; }
    MMPoint3d<double> const& GetSecondPoint() const { return _second; }
    void SetFirstPoint(MMPoint3d<double> const& p) { _first = p; }
    void SetSecondPoint(MMPoint3d<double> const& p) { _second = p; }
    // Unit direction from the first to the second point ((0, 0, 0) for a degenerate line).
    MMPoint3d<double> GetDirection() const;

    // |u1 x u2| < tolerance (the sine of the angle between the lines).
    bool IsParallel(MMLine const& other, double tolerance) const;
    // The point lies within the tolerance (a distance) of the infinite line; with segment also between
    // the two end points (ends included).
    bool IsPointOnLine(MMPoint3d<double> const& p, bool segment, double tolerance) const;
    // The common perpendicular, from the nearest point on the other line to the nearest point on this
    // one; false for (nearly) parallel lines by IsParallel with the tolerance.
    bool GetCommonPerpendicularLine(MMLine const& other, MMLine& out, double tolerance) const;
    // The point of the other line nearest to this one, when the lines pass within the tolerance (a
    // distance) of each other; lines closer than 0.001 rad to parallel never intersect. With segments
    // the point must lie on both segments.
    bool GetIntersectionPoint(MMLine const& other, MMPoint3d<double>& out, double tolerance,
                              bool segments) const;

private:
    MMPoint3d<double> _first;
    MMPoint3d<double> _second;
};

// Segment in the plane from p1 to p2 (default (0, 0) to (1, 0)).
class MMLine2D
{
public:
    MMLine2D() : _first(0, 0), _second(1, 0) {}
    MMLine2D(MMPoint2d<double> const& first, MMPoint2d<double> const& second) : _first(first), _second(second)
    {
    }

    void SetFirstPoint(MMPoint2d<double> const& p) { _first = p; }
    void SetSecondPoint(MMPoint2d<double> const& p) { _second = p; }
    MMPoint2d<double>& GetFirstPoint() { return _first; }
    MMPoint2d<double> const& GetFirstPoint() const { return _first; }
    MMPoint2d<double>& GetSecondPoint() { return _second; }
    MMPoint2d<double> const& GetSecondPoint() const { return _second; }
    // Unit direction from p1 to p2 (zero for a degenerate segment).
    MMPoint2d<double> GetDirection() const;
    // |p2 - p1|.
    double GetLength() const;

    // Intersection of the two infinite lines; false, out unwritten, when |d x e| < tolerance.
    bool GetIntersectionPoint(MMPoint2d<double>& out, MMLine2D const& other, double tolerance) const;
    // As GetIntersectionPoint; true when the point lies within 2 tolerance (summed distances) of both
    // segments.
    bool GetIntersectionSegmentSegment(MMPoint2d<double>& out, MMLine2D const& other, double tolerance) const;
    // An end point lies in the closed rectangle, or the segment meets one of its edges.
    bool DoesSegmentLieOnRect(double xmin, double ymin, double xmax, double ymax, double tolerance) const;
    // The chord between the unit directions (sign-aligned by their x components) is below the tolerance.
    bool IsParallel(MMLine2D const& other, double tolerance) const;
    // Angular test: the direction from p1 to p is within the tolerance (a chord) of the line's direction.
    bool IsPointOnLine(MMPoint2d<double> const& p, double tolerance) const;
    // p is nearer to p1 than p2 is and v . u >= 1 - tolerance.
    bool IsPointOnLineSegment(MMPoint2d<double> const& p, double tolerance) const;
    // Parallel and the other's first point on this line.
    bool IsCoincident(MMLine2D const& other, double tolerance) const;
    // Implicit form a x + b y + c = 0 (vertical and horizontal lines get the special forms).
    void GetLineEquation(double& a, double& b, double& c, double tolerance) const;
    // Foot of the perpendicular from p; out unwritten when the segment is shorter than DBL_EPSILON.
    void Project(MMPoint2d<double>& out, MMPoint2d<double> const& p) const;
    // Distance from p to the foot (measured to (0, 0) for a segment shorter than DBL_EPSILON).
    double GetDistance(MMPoint2d<double> const& p) const;
    // The distance, negative on the side where the line equation is negative.
    double GetSignedDistance(MMPoint2d<double> const& p) const;

private:
    MMPoint2d<double> _first;
    MMPoint2d<double> _second;
};
