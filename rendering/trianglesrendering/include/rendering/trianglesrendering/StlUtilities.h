#pragma once

#include "common/shared/Color.h"
#include "math/mathcore/MBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/storage/MStlCompact.h"

#include <algorithm>
#include <cmath>

class MStlBase;
class MStlColor;
struct MStlColorTrianglePoints;

namespace TrevSDK::Rendering
{

// The numeric helpers every mesh vertex source shares. The internal units per millimetre are read from
// MInternalUnits on every call, so a change of the setting takes effect at once. Nothing here keeps
// state, allocates or throws.
namespace StlUtilities
{
/// Internal units to millimetres in double precision.
double IU2Mm(long iu);
/// IU2Mm rounded to float once at the end.
float IU2Mmf(long iu);
/// Millimetres to internal units, truncated toward zero.
long Mm2IU(double mm);
/// A standard point in millimetres: float coordinate divided by the float units per millimetre.
MMPoint3d<float> GetPosition(MStlPoint const& point);

/// The mesh's extremes in internal units, minimum corner then maximum corner, unconverted.
MBoundingBox3D<long> GetStlBoundingBox(MStlBase const& mesh);
/// The mesh's extremes as a float box in millimetres (or internal units); the empty float box when the
/// converted minimum x exceeds the converted maximum x.
MBoundingBox3D<float> GetBoundingBox(MStlBase const& mesh, bool useInternalUnits);

/// The overflow-free length of a vector given in double (0 for the zero vector).
[[gnu::always_inline]] inline double SafeLength(double x, double y, double z)
{
    double const ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    double const m = std::max(ax, std::max(ay, az));
    if (m == 0.0)
        return 0.0;
    // Squares of components in this range neither overflow nor underflow, so the plain sum serves; outside
    // it the components are scaled by the largest first. Cross products of mesh coordinates (64-bit
    // integers) always take the plain road.
    if (m < 1e150 && m > 1e-150)
        return std::sqrt(x * x + y * y + z * z);
    double const inverse = 1.0 / m;
    double const a = ax * inverse, b = ay * inverse, c = az * inverse;
    return m * std::sqrt(a * a + b * b + c * c);
}
} // namespace StlUtilities

namespace detail
{
/// The unit normal of the triangle p0, p1, p2 (double coordinates), rounded to float; zero when degenerate.
[[gnu::always_inline]] inline MMPoint3d<float> NormalOf(double const (&p)[3][3])
{
    double const e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    double const e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    // The square sum of a mesh's cross product lies far inside the double range, where the plain root is
    // exact enough; only sums near the ends of the range take the scaled road.
    double const squares = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    double const length = squares < 1e300 && squares > 1e-300 ? std::sqrt(squares)
                                                               : StlUtilities::SafeLength(n[0], n[1], n[2]);
    if (length > 0.0)
    {
        double const inverse = 1.0 / length;
        n[0] *= inverse;
        n[1] *= inverse;
        n[2] *= inverse;
    }
    return MMPoint3d<float>(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
}
} // namespace detail

namespace StlUtilities
{
/// Unit normal of a standard triangle from its corners in corner order; zero for a degenerate one.
[[gnu::always_inline]] inline MMPoint3d<float> CalculateNormal(MStlTriangle const& triangle)
{
    double p[3][3];
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* point = triangle.GetPoint(k);
        p[k][0] = static_cast<double>(point->GetX());
        p[k][1] = static_cast<double>(point->GetY());
        p[k][2] = static_cast<double>(point->GetZ());
    }
    return detail::NormalOf(p);
}
/// The same for a compact triangle.
[[gnu::always_inline]] inline MMPoint3d<float> CalculateNormal(MStlCompact::MTriangle const& triangle)
{
    double p[3][3];
    for (int k = 0; k < 3; ++k)
    {
        MStlCompact::MVertex const* v = triangle.corners[k];
        p[k][0] = static_cast<double>(v->x);
        p[k][1] = static_cast<double>(v->y);
        p[k][2] = static_cast<double>(v->z);
    }
    return detail::NormalOf(p);
}
/// The same for three corners taken in array order.
MMPoint3d<float> CalculateNormal(MMPoint3d<double> const* corners);
/// `v` divided by its overflow-free length; unchanged when that length is 0.
MMPoint3d<float> NormalizedSafe(MMPoint3d<float> const& v);
/// The mean direction of the unit normals of the triangles round `point` whose dot product with
/// `reference` exceeds `threshold` (a cosine); `reference` itself when none does or the point keeps no
/// neighbour triangles.
MMPoint3d<float> CalculateAverageNormal(MStlPoint const& point, MMPoint3d<float> const& reference,
                                        double threshold);

/// A mesh colour as RGBA floats (channel / 255, alpha 1); the undefined flag is not consulted.
Common::Color GetColor(MStlColor const& color);
/// True when all three corner colours are defined.
bool IsDefined(MStlColorTrianglePoints const& colors);
} // namespace StlUtilities

/// Field-wise equality of mesh boxes (maximum corner first, then minimum corner).
bool operator==(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b);
bool operator!=(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b);
/// True when minimum x is at most maximum x.
bool IsInitialized(MBoundingBox3D<long> const& box);
/// The empty mesh box: minimums 2147483647, maximums -2147483648 on every axis.
MBoundingBox3D<long> EmptyStlBoundingBox();

} // namespace TrevSDK::Rendering
