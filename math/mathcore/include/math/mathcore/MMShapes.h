#pragma once

#include "math/mathcore/MMLine.h"
#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"

#include <vector>

class MMTransform;

// Plane given by a point on it and a normal.
class MMPlane
{
public:
    MMPlane() = default;
    MMPlane(MMPoint3d<double> const& point, MMPoint3d<double> const& normal) : _point(point), _normal(normal)
    {
    }
    // Normal (a, b, c) as stored; the point on the axis of the largest normal component.
    explicit MMPlane(MMPlaneEq<double> const& plane);
    virtual ~MMPlane() = default;

    MMPoint3d<double> const& GetPoint() const { return _point; }
    MMPoint3d<double> const& GetNormal() const { return _normal; }
    // The angle between the normal and the line's direction is within the tolerance (radians) of pi / 2.
    bool IsParallel(MMLine const& line, double tolerance) const;
    // Sum of the absolute components of the cross product of the two normals below the tolerance.
    bool IsParallel(MMPlane const& other, double tolerance) const;

private:
    MMPoint3d<double> _point;
    MMPoint3d<double> _normal;
};

// Rectangle in space: corner 0, its neighbours 1 and 3, the opposite corner 2.
class MMRectangle
{
public:
    // The unit square in the plane z = 0.
    MMRectangle();
    MMRectangle(MMPoint3d<double> const& p0, MMPoint3d<double> const& p1, MMPoint3d<double> const& p2)
    {
        Set(p0, p1, p2);
    }

    // p0 a corner, p1 its neighbour along the first edge, p2 giving the second edge (made perpendicular
    // to the first unless it already is within 1e-8).
    void Set(MMPoint3d<double> const& p0, MMPoint3d<double> const& p1, MMPoint3d<double> const& p2);
    // Corner i (0 to 3, no wrap-around).
    MMPoint3d<double> const& GetCornerPoint(unsigned long i) const { return _corners[i]; }
    // The edge from corner i mod 4 to corner (i + 1) mod 4.
    MMLine GetEdge(unsigned long i) const;
    // Plane through the centre with the unit normal (c1 - c0) x (c3 - c0).
    MMPlane GetPlane() const;
    // The four corners transformed as points.
    void Transform(MMTransform const& transform);

private:
    MMPoint3d<double> _corners[4];
};

// Axis-parallel rectangle in the plane with corners p, (q.x, p.y), q, (p.x, q.y), unsorted.
class MMRectangle2D
{
public:
    MMRectangle2D();
    MMRectangle2D(MMPoint2d<double> const& p, MMPoint2d<double> const& q) { Set(p, q); }
    void Set(MMPoint2d<double> const& p, MMPoint2d<double> const& q);
    MMPoint2d<double> const& GetCornerPoint(unsigned long i) const { return _corners[i]; }

private:
    MMPoint2d<double> _corners[4];
};

// Cylinder of a radius about an axis.
class MMCylinder
{
public:
    MMCylinder() : _axis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 0)) {}
    MMCylinder(MMLine const& axis, double radius) : _axis(axis), _radius(radius) {}
    virtual ~MMCylinder() = default;

    MMLine const& GetAxis() const { return _axis; }
    double GetRadius() const { return _radius; }

private:
    MMLine _axis;
    double _radius = 0;
};

// Cone frustum: an axis with a radius at each axis point.
class MMCone
{
public:
    MMCone() = default;
    MMCone(MMLine const& axis, double firstRadius, double secondRadius)
        : _axis(axis), _firstRadius(firstRadius), _secondRadius(secondRadius)
    {
    }
    // Puts the larger radius at the first axis point: when the second radius is larger, radii and axis
    // points are swapped and the result is false; otherwise nothing changes and the result is true.
    bool Normalize();

    MMLine const& GetAxis() const { return _axis; }
    double GetFirstRadius() const { return _firstRadius; }
    double GetSecondRadius() const { return _secondRadius; }

private:
    MMLine _axis;
    double _firstRadius = 0;
    double _secondRadius = 0;
};

// Sphere with its fits. Every fit leaves the sphere unchanged when it fails.
class MMSphere
{
public:
    MMSphere() = default;
    MMSphere(MMPoint3d<double> const& centre, double radius) : _centre(centre), _radius(radius) {}

    // Sphere through three points with its centre in their plane; false when the points are (nearly)
    // collinear (|det| of the plane normals <= 1e-10).
    bool Fit(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3);
    // Sphere through four points by 4 x 4 determinants; false for (nearly) coplanar points or a radius
    // below the single-precision threshold.
    bool Fit4Points(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3,
                    MMPoint3d<double> const& p4);
    // Centre = mean of the points, radius = largest distance to it (both 0 for no points); true.
    bool CapturePoints(std::vector<MMPoint3d<double>> const& points);
    // Places a sphere of its present radius through three points, on the side of their plane into which
    // the unit vector n points; false when n is not of unit length, the points give no circle, or the
    // circle is larger than the sphere.
    bool Compute(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3,
                 MMPoint3d<double> const& n);

    MMPoint3d<double> const& GetCenter() const { return _centre; }
    double GetRadius() const { return _radius; }
    void SetCenter(MMPoint3d<double> const& c) { _centre = c; }
    void SetRadius(double r) { _radius = r; }

private:
    MMPoint3d<double> _centre;
    double _radius = 0;
};
