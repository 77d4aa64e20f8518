/*
 * Intersects a line, cut to a parameter range, with the side surface of a truncated cone given by
 * two axis points and their radii. The problem is moved into a frame whose +z is the cone axis and
 * solved there as a quadratic, and the accepted roots become points on the original line. The end
 * discs are not tested.
 */
#include "math/mathcore/MMQuadratics.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTriangle.h"

#include <cmath>
#include <utility>

namespace Intersections
{

bool LineSegment_Cone_Intersection(std::vector<MMPoint3d<double>>& points, double tmin, double tmax,
                                   MMPoint3d<double> const& s, MMPoint3d<double> const& d,
                                   MMPoint3d<double> const& c1, MMPoint3d<double> const& c2, double r1,
                                   double r2)
{
    points.clear();
    MMPoint3d<double> C1 = c1, C2 = c2;
    double R1 = r1, R2 = r2;
    if (r1 < r2)
    {
        std::swap(C1, C2);
        std::swap(R1, R2);
    }
    MMPoint3d<double> axis = C2 - C1;
    if (!axis.Normalise())
        return false; // coincident axis points: no frustum
    // With a unit direction t is a distance: for d = (0, 0, 2), t = 3 lies 3 units from s, and
    // tmin and tmax are read the same way.
    MMPoint3d<double> unitD = d;
    if (!unitD.Normalise())
        return false;

    // Frame with the axis along +z from C1 at the origin.
    MMTransformMatrix rotation;
    rotation.MakeRotationInPlane(axis, MMPoint3d<double>(0, 0, 1), MMPoint3d<double>(0, 0, 0));
    auto toFrame = [&](MMPoint3d<double> const& p) {
        MMPoint3d<double> q = p, origin = C1;
        rotation.Transform(q, p, false);
        rotation.Transform(origin, C1, false);
        return q - origin;
    };
    double const L = toFrame(C2).z;
    MMPoint3d<double> const S = toFrame(s);
    MMPoint3d<double> D = toFrame(s + d) - S;
    D.Normalise();

    // The squared radius at height z is R1^2 + m z + k z^2. With R1 = 2, R2 = 1 and L = 2, k is
    // 0.25 and m is -2, so z = 2 gives 4 - 4 + 1 = R2^2.
    double const k = (R1 - R2) * (R1 - R2) / (L * L);
    double const m = -2.0 * R1 * (R1 - R2) / L;
    MMQuadraticEquation q;
    q.a = D.x * D.x + D.y * D.y - k * D.z * D.z;
    q.b = 2.0 * (S.x * D.x + S.y * D.y) - m * D.z - 2.0 * k * S.z * D.z;
    q.c = S.x * S.x + S.y * S.y - R1 * R1 - m * S.z - k * S.z * S.z;

    double roots[2];
    int count = 0;
    if (q.a == 0.0)
    {
        // The line runs along a generator direction: the equation is linear.
        if (q.b == 0.0)
            return false;
        roots[0] = -q.c / q.b;
        count = 1;
    }
    else
    {
        if (!q.Solve())
            return false;
        roots[0] = q.root1;
        roots[1] = q.root2;
        count = q.numberOfRoots;
    }
    for (int i = 0; i < count; ++i)
    {
        double const t = roots[i];
        double const z = S.z + t * D.z;
        // The quadratic describes the endless surface, so roots beyond either end of the frustum
        // are dropped here.
        if (t >= tmin && t <= tmax && z >= 0.0 && z <= L)
            points.push_back(s + unitD * t);
    }
    return !points.empty();
}

} // namespace Intersections
