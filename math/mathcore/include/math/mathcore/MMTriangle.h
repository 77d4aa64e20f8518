#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstdint>
#include <vector>

// Triangle of three corners.
class MMTriangle
{
public:
    MMTriangle() = default;
    MMTriangle(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c)
        : _p{a, b, c}
    {
    }

    // Unit normal (c1 - c0) x (c2 - c0); (0, 0, 0) for a degenerate triangle.
    MMPoint3d<double> GetNormal() const;
    // Corner 1 for 1, corner 2 for 2, corner 0 for any other value.
    MMPoint3d<double> const& GetPoint(char i) const;

private:
    MMPoint3d<double> _p[3];
};

// Point and vertex distance routines on triangles (given as arrays of three vertices).
class MTriangle3dUtilities
{
public:
    // Where a projected point landed.
    enum MPosition : std::int32_t
    {
        Inside = 1,
        AtVertex0 = 2,
        AtVertex1 = 3,
        AtVertex2 = 4,
        OnEdge01 = 5,
        OnEdge12 = 6,
        OnEdge02 = 7
    };

    // Squared distance from p to the triangle v (three vertices, unit normal n). nearest receives the
    // nearest point, position where it lies; direction is n for points inside or within 0.2 of the
    // triangle, else p - nearest turned to the side of n.
    static double ProjectPoint2(MMPoint3d<double>& nearest, MMPoint3d<double>& direction, MPosition& position,
                                MMPoint3d<double> const& p, MMPoint3d<double> const* v,
                                MMPoint3d<double> const& n);
    // Lowers best to the squared distance of each vertex of triangle a to triangle b when smaller (the
    // optional outputs then receive the vertex and its nearest point). True as soon as the direction from a
    // vertex to b points away from both edges of a at that vertex.
    template <typename T>
    static bool _UpdatedDistanceVerticesToTriangle(T& best, MMPoint3d<double> const* a,
                                                   MMPoint3d<double> const* b, MMPoint3d<double>* onA,
                                                   MMPoint3d<double>* onB);
    // Area of a triangle from its side lengths by the stable form of Heron's formula; 0 when the lengths
    // violate the triangle inequality or one is 0.
    template <typename T> static T AreaHeron(T a, T b, T c);

    // Tolerance of the two kernels below on dot products and determinants of coordinate differences.
    static constexpr double Tolerance = 1.4901161193847656e-8; // 2^-26

    // Squared distance of triangles A and B (0 when they cross); the closest pair goes to onA / onB when
    // given. Normals are unit normals used for the plane tests only. Instantiated for double.
    template <class T>
    static T DistanceT2T2(MMPoint3d<T> const* A, MMPoint3d<T> const& nA, MMPoint3d<T> const* B,
                          MMPoint3d<T> const& nB, MMPoint3d<T>* onA, MMPoint3d<T>* onB);
    // Whether the segment a-b crosses the plane of triangle t (normal n, used as given) at a point strictly
    // inside t (both segment ends included, triangle edges and corners excluded). The point goes to `out`.
    // Instantiated for double.
    template <class T>
    static bool _GetIntersectionT2E(MMPoint3d<T> const* t, MMPoint3d<T> const& n, MMPoint3d<T> const& a,
                                    MMPoint3d<T> const& b, MMPoint3d<T>* out);
};

namespace Distances
{
// Squared distance from p to the closed triangle v0, v1, v2 (a degenerate triangle is measured against
// its edges); bary, when not null, receives the weights of v0, v1, v2 of the nearest point.
template <typename P>
double Get3DSquaredPoint2Triangle(P const& p, P const& v0, P const& v1, P const& v2, double* bary);
} // namespace Distances

// Whether two triangles (three points of x, y, z each) meet, by exact orientation signs. Coplanar
// triangles count as meeting.
bool DoTrianglesIntersectRobust(double (*t1)[3], double (*t2)[3]);

namespace Intersections
{
// Points where the line s + t * unit(d), tmin <= t <= tmax, meets the side surface of the cone frustum
// from c1 (radius r1) to c2 (radius r2); points is cleared first. True when at least one was found. The
// axis points must differ.
bool LineSegment_Cone_Intersection(std::vector<MMPoint3d<double>>& points, double tmin, double tmax,
                                   MMPoint3d<double> const& s, MMPoint3d<double> const& d,
                                   MMPoint3d<double> const& c1, MMPoint3d<double> const& c2, double r1,
                                   double r2);
} // namespace Intersections
