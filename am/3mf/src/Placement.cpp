/*
 * Moves a mesh by a transform after a trial run over its points. The trial run changes nothing, so
 * a refused placement leaves the mesh as it was.
 */
#include "am/3mf/Placement.h"

#include "am/3mf/Exception.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace Format_3MF
{
namespace
{

// Placed points keep the coordinate range of the points read.
constexpr double PlacedCoordinateLimit = 2147483647.0;

} // namespace

// A mesh without points is within range.
bool PlacedWithinRange(MStlBase const& mesh, MMTransformMatrix const& transform)
{
    for (auto const* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint const& p = node->element;
        MMPoint3d<double> const in(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                                   static_cast<double>(p.GetZ()));
        MMPoint3d<double> out;
        if (!transform.Transform(out, in, false))
            return false;
        // The negated comparison also refuses NaN, for which a plain "greater than" test would be
        // false and let the point through.
        for (double const v : {out.x, out.y, out.z})
            if (!(std::fabs(v) <= PlacedCoordinateLimit))
                return false;
    }
    return true;
}

void PlaceMesh(MStlBase& mesh, MMTransformMatrix const& transform, std::string const& what)
{
    // An identity transform returns before the range check, so it never throws.
    if (transform.IsIdentity())
        return;
    if (!PlacedWithinRange(mesh, transform))
        throw Exception(what + " places its mesh outside the coordinate range");
    mesh.Transform(transform);
}

} // namespace Format_3MF
