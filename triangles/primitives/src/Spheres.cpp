/*
 * Builds a sphere as a stack of horizontal rings from the lowest pole upwards, joining each ring
 * to the one before. CreateSphere clears the mesh, checks and scales the arguments, and tests the
 * ring count before CreateSphereObject adds anything.
 */
#include "triangles/primitives/Spheres.h"

#include "PrimitiveArguments.h"
#include "SphereObject.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <cmath>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{

void CreateSphereObject(CStlPrimitiveSphere& sphere, MStlBase& mesh)
{
    MMPoint3d<double> const c = sphere.Center;
    double const r = sphere.Radius;
    CStlPrimitiveRegularPolygon polygon;
    CStlPrimitiveCreatorContour previous, current;
    std::uint64_t const m = NumEdgesForAngle(std::numbers::pi, r, sphere.Tolerance);
    for (std::uint64_t i = 0; i <= m; ++i)
    {
        previous = current;
        double const theta = static_cast<double>(i) * std::numbers::pi / static_cast<double>(m);
        // Subtracting the cosine starts at the bottom: r = 1000 and m = 4 give z offsets -1000,
        // -707, 0, 707 and 1000.
        polygon.Center = MMPoint3d<double>(c.x, c.y, c.z - std::trunc(r * std::cos(theta)));
        polygon.Radius = std::trunc(r * std::sin(theta));
        polygon.NumEdges = 2 * m;
        MakeCircularContour(polygon, current, mesh);
        // previous is empty only on the first pass, when the bottom is filled instead of joined.
        if (previous.GetNumPoints() == 0 || current.GetNumPoints() == 0)
            FillContour(current, mesh, false);
        else
            ConnectContours(previous, current, mesh, false, eSurfaceTypeMain, nullptr, 1, 1);
    }
    FillContour(current, mesh, true);
    mesh.Update(65535, true);
}

bool CreateSphere(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double tolerance)
{
    using namespace Detail;
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({radius, tolerance}, k) || !NoneNegative({radius, tolerance}))
        return false;
    CStlPrimitiveSphere sphere;
    sphere.Center = MMPoint3d<double>(center.x * k, center.y * k, center.z * k);
    sphere.Radius = radius * k;
    sphere.Tolerance = tolerance * k;
    std::uint64_t const m = NumEdgesForAngle(std::numbers::pi, sphere.Radius, sphere.Tolerance);
    // m is capped before doubling so that 2 * m cannot wrap; the band test still sees the full m.
    // The triangle limit of 2^24 allows m up to 2048.
    if (!CountsFit(2 * (m > kMaxBands ? kMaxBands : m), m,
                   4.0 * static_cast<double>(m) * static_cast<double>(m)))
        return false;
    CreateSphereObject(sphere, mesh);
    return true;
}

} // namespace TrevSDK::Triangles::Primitives
