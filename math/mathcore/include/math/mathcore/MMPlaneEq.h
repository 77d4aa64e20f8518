#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMRoundToFloat.h"
#include "math/mathcore/MMTransform.h"

#include <cmath>

// The plane a x + b y + c z + d = 0. A point q is on the positive side when a qx + b qy + c qz + d > 0,
// the side the normal (a, b, c) points into. Built from numbers or points the plane is normalised
// (divided by |(a, b, c)| unless that is exactly 0), so that Distance is a true signed distance; a plane
// with a zero normal is stored as given and is not a plane (IsPlane). Nothing here has a hidden
// tolerance: the comparisons are exact unless a tolerance is an argument.
template <typename T> class MMPlaneEq
{
public:
    // (0, 0, 0, 0).
    MMPlaneEq() = default;
    // Stores a, b, c, d and normalises.
    MMPlaneEq(double a, double b, double c, double d) { Set(a, b, c, d); }
    // The plane through point with the given normal (not necessarily unit): d = -(normal . point).
    MMPlaneEq(MMPoint3d<double> const& point, MMPoint3d<double> const& normal) { Set(point, normal); }
    // The plane through p1, p2, p3 with normal (p2 - p1) x (p3 - p1): the points run counter-clockwise
    // seen from the positive side.
    MMPlaneEq(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3)
    {
        Set(p1, p2, p3);
    }

    // See the constructors.
    void Set(double a, double b, double c, double d)
    {
        _normal.Set(static_cast<T>(a), static_cast<T>(b), static_cast<T>(c));
        _d = static_cast<T>(d);
        Normalise();
    }
    void Set(MMPoint3d<double> const& point, MMPoint3d<double> const& normal)
    {
        Set(normal.x, normal.y, normal.z, -normal.Dot(point));
    }
    void Set(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3)
    {
        const MMPoint3d<double> n = (p2 - p1).Cross(p3 - p1);
        Set(n.x, n.y, n.z, -n.Dot(p1));
    }

    // References to the four values.
    T& A() { return _normal.x; }
    T& B() { return _normal.y; }
    T& C() { return _normal.z; }
    T& D() { return _d; }
    T const& A() const { return _normal.x; }
    T const& B() const { return _normal.y; }
    T const& C() const { return _normal.z; }
    T const& D() const { return _d; }
    // Reference to (a, b, c) as one point.
    MMPoint3d<T>& GetNormal() { return _normal; }
    MMPoint3d<T> const& GetNormal() const { return _normal; }

    // Divides the four values by sqrt(a^2 + b^2 + c^2) unless that is exactly 0 (NaN divides).
    void Normalise()
    {
        const T length = std::sqrt(_normal.x * _normal.x + _normal.y * _normal.y + _normal.z * _normal.z);
        if (length == T(0))
            return;
        _normal /= length;
        _d /= length;
    }
    // Negates a, b and c only: the plane moves to its mirror image through the origin.
    void InvertNormal() { _normal = -_normal; }
    // Negates all four values: the same plane, opposite orientation.
    void Invert()
    {
        _normal = -_normal;
        _d = -_d;
    }
    // A new plane from (-a, -b, -c, -d), normalised.
    MMPlaneEq Inverted() const { return MMPlaneEq(-_normal.x, -_normal.y, -_normal.z, -_d); }

    // Exact comparison of d, then a, b, c.
    bool operator==(MMPlaneEq const& o) const
    {
        return _d == o._d && _normal.x == o._normal.x && _normal.y == o._normal.y && _normal.z == o._normal.z;
    }
    bool operator!=(MMPlaneEq const& o) const { return !(*this == o); }

    // False only when a, b and c are all exactly 0.
    bool IsPlane() const { return !(_normal.x == T(0) && _normal.y == T(0) && _normal.z == T(0)); }

    // a x + b y + c z + d: the signed distance for a normalised plane.
    double Distance(MMPoint3d<double> const& p) const { return Distance(p.x, p.y, p.z); }
    double Distance(double x, double y, double z) const
    {
        return _normal.x * x + _normal.y * y + _normal.z * z + _d;
    }
    // True when tolerance > |a x + b y + c z + d| (strict: a tolerance of 0 never holds).
    bool On(MMPoint3d<double> const& p, double tolerance) const { return tolerance > std::fabs(Distance(p)); }

    // out = the foot of the perpendicular from p (right also for a plane that is not normalised);
    // (0, 0, 0) for a zero normal.
    void Project(MMPoint3d<double>& out, MMPoint3d<double> const& p) const
    {
        const double k =
            double(_normal.x) * _normal.x + double(_normal.y) * _normal.y + double(_normal.z) * _normal.z;
        if (k == 0.0)
        {
            out = MMPoint3d<double>();
            return;
        }
        const double s = -Distance(p) / k;
        out = p + _Normal() * s;
    }
    // out = p - 2 (a px + b py + c pz + d) (a, b, c): the mirror image of p for a normalised plane.
    void Mirror(MMPoint3d<double>& out, MMPoint3d<double> const& p) const
    {
        const double s = Distance(p);
        out = p - _Normal() * (2.0 * s);
    }
    // Intersection with the whole line origin + t direction: true with t (in units of the given
    // direction, possibly negative) and the point; false with t = 0 and (0, 0, 0) when the direction is
    // parallel to the plane (exactly).
    bool Intersect(double& t, MMPoint3d<double>& out, MMPoint3d<double> const& origin,
                   MMPoint3d<double> const& direction) const
    {
        const double den = _Normal().Dot(direction);
        if (den == 0.0)
        {
            t = 0.0;
            out = MMPoint3d<double>();
            return false;
        }
        t = -(_Normal().Dot(origin) + _d) / den;
        out = origin + direction * t;
        return true;
    }
    // The line shared with other: result 1 with a point of the line and its unit direction; otherwise
    // the planes are parallel within tolerance (applied to the components of the cross product of the
    // normals) and the result is 2 for the same plane (offsets within tolerance), 0 for distinct ones;
    // the point is then not written. The point is taken in z = 0, else y = 0, else x = 0.
    int IntersectWithPlane(MMPoint3d<double>& point, MMPoint3d<double>& direction,
                           MMPlaneEq<double> const& other, double tolerance) const
    {
        const double a1 = _normal.x, b1 = _normal.y, c1 = _normal.z, d1 = _d;
        const double a2 = other.A(), b2 = other.B(), c2 = other.C(), d2 = other.D();
        direction = MMPoint3d<double>(a1, b1, c1).Cross(MMPoint3d<double>(a2, b2, c2));
        direction.Normalise();
        const double m = a2 * b1 - a1 * b2;
        if (tolerance < std::fabs(m))
        {
            point.Set((d1 * b2 - d2 * b1) / m, (d2 * a1 - d1 * a2) / m, 0.0);
            return 1;
        }
        const double t = a2 * c1 - a1 * c2;
        if (tolerance < std::fabs(t))
        {
            point.Set((c2 * d1 - c1 * d2) / t, 0.0, (a1 * d2 - a2 * d1) / t);
            return 1;
        }
        const double u = b2 * c1 - b1 * c2;
        if (tolerance < std::fabs(u))
        {
            point.Set(0.0, (d1 * c2 - d2 * c1) / u, (d2 * b1 - d1 * b2) / u);
            return 1;
        }
        const double dot = a1 * a2 + b1 * b2 + c1 * c2;
        if ((dot > 0.0 && tolerance > std::fabs(d1 - d2)) || (dot < 0.0 && tolerance > std::fabs(d1 + d2)))
            return 2;
        return 0;
    }

    // The plane carried by a transform: its point nearest to the origin and two directions within it are
    // transformed, the new normal is oriented so that the side the old normal pointed into stays
    // positive, and the result is normalised. The new normal and anchor point are rounded to single
    // precision, so the result is accurate to about seven significant digits. A plane with a zero normal
    // gives non-finite values. Returns false, plane unchanged, when the transform fails.
    bool Transform(MMTransform const& transform)
    {
        const MMPoint3d<double> n = _Normal();
        const MMPoint3d<double> p0 = n * (-double(_d) / n.Dot(n));
        // Two directions spanning the plane, built from the axis least aligned with n.
        MMPoint3d<double> axis(1, 0, 0);
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        if (ay <= ax && ay <= az)
            axis = MMPoint3d<double>(0, 1, 0);
        else if (az <= ax && az <= ay)
            axis = MMPoint3d<double>(0, 0, 1);
        MMPoint3d<double> u = n.Cross(axis);
        u.Normalise();
        MMPoint3d<double> v = n.Cross(u);
        v.Normalise();
        MMPoint3d<double> q0, qu, qv, qn;
        if (!transform.Transform(q0, p0, false) || !transform.Transform(qu, p0 + u, false) ||
            !transform.Transform(qv, p0 + v, false) || !transform.Transform(qn, p0 + n, false))
            return false;
        // The normal of the image plane; the linear part applied to n itself would tilt it under a
        // non-uniform scale or a shear.
        MMPoint3d<double> normal = (qu - q0).Cross(qv - q0);
        if (normal.Dot(qn - q0) < 0.0)
            normal = -normal;
        for (int i = 0; i < 3; ++i)
        {
            normal[i] = MMRoundToFloat(normal[i]);
            q0[i] = MMRoundToFloat(q0[i]);
        }
        normal.Normalise();
        _normal.Set(static_cast<T>(normal.x), static_cast<T>(normal.y), static_cast<T>(normal.z));
        _d = static_cast<T>(-normal.Dot(q0));
        return true;
    }

private:
    MMPoint3d<double> _Normal() const { return MMPoint3d<double>(_normal.x, _normal.y, _normal.z); }

    MMPoint3d<T> _normal;
    T _d{};
};
