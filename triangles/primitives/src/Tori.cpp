/*
 * Builds a torus mesh from millimetre arguments, at the origin first and then moved when an axis
 * is given. Arguments and estimated size are checked before the sweep runs. The regular variant
 * only turns an edge length into a chordal tolerance and goes through the same path.
 */
#include "triangles/primitives/Tori.h"

#include "AxisFrame.h"
#include "PrimitiveArguments.h"
#include "SweepObjects.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{

bool CreateTorus(MStlBase& mesh, MMPoint3d<double> const& center, double majorRadius, double minorRadius,
                 double tolerance)
{
    using namespace Detail;
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({majorRadius, minorRadius, tolerance}, k) ||
        !NoneNegative({majorRadius, minorRadius, tolerance}))
        return false;
    CStlPrimitiveTorus torus;
    torus.Center = MMPoint3d<double>(center.x * k, center.y * k, center.z * k);
    torus.MajorRadius = majorRadius * k;
    torus.MinorRadius = minorRadius * k;
    torus.Tolerance = tolerance * k;
    std::uint64_t const quarterPath =
        NumEdgesForAngle(std::numbers::pi / 2.0, torus.MajorRadius, torus.Tolerance);
    std::uint64_t const quarterProfile =
        NumEdgesForAngle(std::numbers::pi / 2.0, torus.MinorRadius, torus.Tolerance);
    // The quarter counts are compared before they are multiplied by 4, so a saturated count cannot
    // wrap around and pass.
    if (quarterPath > kMaxBands / 4 || quarterProfile > kMaxRingPoints / 4 - 1)
        return false;
    // These repeat the ring and profile counts of the sweep, with two triangles per quad: quarters
    // of 6 and 3 give 24 rings of 16 points, so 768 triangles.
    double const rings = 4.0 * static_cast<double>(quarterPath),
                 profile = 4.0 * static_cast<double>(quarterProfile) + 4.0;
    if (2.0 * rings * profile > kMaxTriangles)
        return false;
    CreateTorusObject(torus, mesh);
    return true;
}

bool CreateTorus(MStlBase& mesh, MMPoint3d<double> const& center, MMPoint3d<double> const& axisDirection,
                 double majorRadius, double minorRadius, double tolerance)
{
    mesh.ClearStl(true);
    double const k = Detail::UnitsPerMm();
    // The direction is a pure ratio, so it is checked with scale 1. The centre is checked last,
    // when the torus may already be built, hence the clearing below.
    if (!Detail::AllUsable(axisDirection, 1.0) || !(axisDirection.Length() > 0.0) ||
        !CreateTorus(mesh, MMPoint3d<double>(0.0, 0.0, 0.0), majorRadius, minorRadius, tolerance) ||
        !Detail::AllUsable(center, k))
    {
        mesh.ClearStl(true);
        return false;
    }
    if (!PlaceOnAxis(mesh, MMPoint3d<double>(center.x * k, center.y * k, center.z * k), axisDirection))
    {
        mesh.ClearStl(true);
        return false;
    }
    return true;
}

bool CreateTorusRegular(MStlBase& mesh, MMPoint3d<double> const& center,
                        MMPoint3d<double> const& axisDirection, double majorRadius, double minorRadius,
                        double edgeLength)
{
    return CreateTorus(mesh, center, axisDirection, majorRadius, minorRadius,
                       ToleranceForTorus(majorRadius, minorRadius, edgeLength));
}

double ToleranceForTorus(double const& majorRadius, double const& minorRadius, double const& edgeLength)
{
    double larger = std::max(majorRadius, minorRadius);
    // Edges on the outermost circle are longer by (R + r) / R. With R 30, r 10 and edge length 4,
    // the major circle gets 3 and the outside 4.
    double shortened = edgeLength * majorRadius / (majorRadius + minorRadius);
    return ToleranceByCircleEdgeLength(larger, shortened);
}

} // namespace TrevSDK::Triangles::Primitives
