/*
 * Turns an axis direction into three perpendicular unit vectors and moves a finished mesh onto
 * them, so that its local z axis runs along that direction.
 */
#include "AxisFrame.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace TrevSDK::Triangles::Primitives
{

bool MakeAxisFrame(MMPoint3d<double> const& direction, MMPoint3d<double>& u, MMPoint3d<double>& v,
                   MMPoint3d<double>& w)
{
    double const length = direction.Length();
    // Written as a negation so that a NaN length fails too.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    w = MMPoint3d<double>(direction.x / length, direction.y / length, direction.z / length);
    double const a = w.x, b = w.y, c = w.z;
    MMPoint3d<double> aux;
    // Dividing by the largest component keeps the divisor away from zero and the quotient within
    // 1. For (0, 0, 5), w is (0, 0, 1), u is (0, 1, 0) and v is (-1, 0, 0).
    if (std::fabs(a) > std::fabs(b) && std::fabs(a) > std::fabs(c))
        aux = MMPoint3d<double>(-c / a, 0.0, 1.0);
    else if (std::fabs(b) > std::fabs(c))
        aux = MMPoint3d<double>(1.0, -a / b, 0.0);
    else
        aux = MMPoint3d<double>(0.0, 1.0, -b / c);
    double const auxLength = aux.Length();
    u = MMPoint3d<double>(aux.x / auxLength, aux.y / auxLength, aux.z / auxLength);
    // Needs no normalising, as w and u are perpendicular unit vectors.
    v = MMPoint3d<double>(w.y * u.z - w.z * u.y, w.z * u.x - w.x * u.z, w.x * u.y - w.y * u.x);
    return true;
}

bool PlaceOnAxis(MStlBase& mesh, MMPoint3d<double> const& origin, MMPoint3d<double> const& direction)
{
    MMPoint3d<double> u, v, w;
    if (!MakeAxisFrame(direction, u, v, w))
        return false;
    MMTransformMatrix transform;
    transform.MakeTransformation(origin, u, v, w);
    mesh.Transform(transform);
    return true;
}

} // namespace TrevSDK::Triangles::Primitives
