/*
 * Entry points that take millimetres, check them, convert them to internal units and hand a filled
 * record to the builders. Each function clears the mesh before checking, so a false result does
 * not bring the earlier content back. Size limits are tested before anything is built, where the
 * amount of geometry depends on the input. The parallelepiped is the exception in method: it
 * builds a cube and transforms it.
 */
#include "triangles/primitives/Boxes.h"

#include "BoxObjects.h"
#include "PrimitiveArguments.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
using namespace Detail;

MMPoint3d<double> Scaled(MMPoint3d<double> const& p, double k)
{
    return MMPoint3d<double>(p.x * k, p.y * k, p.z * k);
}

// Signed volume spanned by the three edges: zero when they lie in one plane, negative when they
// form a left-handed set. Exchanging two edges flips the sign.
double Determinant(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c)
{
    return a.Dot(b.Cross(c));
}

// Box sizes and their face subdivision within the caps.
bool BoxCountsFit(double sx, double sy, double sz, double edge)
{
    std::uint64_t const nx = BoxFaceCount(sx, edge), ny = BoxFaceCount(sy, edge), nz = BoxFaceCount(sz, edge);
    // Summed as double because a product of large 64-bit counts could wrap around and pass the
    // test.
    double const quads = static_cast<double>(nx) * static_cast<double>(ny) +
                         static_cast<double>(ny) * static_cast<double>(nz) +
                         static_cast<double>(nx) * static_cast<double>(nz);
    // Each term stands for two opposite faces, and each quad for two triangles, hence the factor
    // 4. Counts of 2, 3 and 4 give 26 quads here and 104 triangles.
    return nx <= kMaxBands && ny <= kMaxBands && nz <= kMaxBands && 4.0 * quads <= kMaxTriangles;
}
} // namespace

bool CreateBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY, double sizeZ,
               double& edgeLength)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    // The edge length is left out of the sign check on purpose of its meaning: zero or less
    // selects one quad per face.
    if (!AllUsable(center, k) || !AllUsable({sizeX, sizeY, sizeZ, edgeLength}, k) ||
        !NoneNegative({sizeX, sizeY, sizeZ}))
        return false;
    CStlPrimitiveBox box;
    box.Center = Scaled(center, k);
    // Sizes are rounded to whole units here, whereas the rounded and cut boxes keep their
    // fractions. The edge length is not rounded, and the counts are checked with the rounded sizes
    // that the builder will use.
    box.SizeX = RoundSizeToUnits(sizeX, k);
    box.SizeY = RoundSizeToUnits(sizeY, k);
    box.SizeZ = RoundSizeToUnits(sizeZ, k);
    double const edge = edgeLength * k;
    if (!BoxCountsFit(box.SizeX, box.SizeY, box.SizeZ, edge))
        return false;
    CreateBoxObject(box, mesh, edge);
    return true;
}

bool CreateRoundedBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY,
                      double sizeZ, double cornerRadius, double tolerance)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({sizeX, sizeY, sizeZ, cornerRadius, tolerance}, k) ||
        !NoneNegative({sizeX, sizeY, sizeZ, cornerRadius, tolerance}))
        return false;
    CStlPrimitiveRoundedBox box;
    box.Center = Scaled(center, k);
    box.SizeX = sizeX * k;
    box.SizeY = sizeY * k;
    box.SizeZ = sizeZ * k;
    box.CornerRadius = cornerRadius * k;
    box.Tolerance = tolerance * k;
    // Runs before the radius has been checked against the sizes, and relies on
    // RoundedCornerSegments returning 3 for a zero radius.
    std::uint64_t const m = RoundedCornerSegments(box);
    // An outline ring has 4(m + 1) points, so this keeps it within kMaxRingPoints.
    if (m > kMaxRingPoints / 4 - 1)
        return false;
    return CreateRoundedBoxObject(box, mesh);
}

bool CreateCutBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY, double sizeZ,
                  double cutX, double cutY)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({sizeX, sizeY, sizeZ, cutX, cutY}, k) ||
        !NoneNegative({sizeX, sizeY, sizeZ, cutX, cutY}))
        return false;
    CStlPrimitiveCutBox box;
    box.Center = Scaled(center, k);
    box.SizeX = sizeX * k;
    box.SizeY = sizeY * k;
    box.SizeZ = sizeZ * k;
    box.CutX = cutX * k;
    box.CutY = cutY * k;
    // No count check is needed, as each ring has 8 points whatever the sizes. The limits on the
    // cuts are tested by the builder, whose false is passed on.
    return CreateCutBoxObject(box, mesh);
}

// p0 is one corner, and p1, p2 and p3 are the ends of the three edges leaving it.
bool CreateParallelepipedum(MStlBase& mesh, MMPoint3d<double> const& p0, MMPoint3d<double> const& p1,
                            MMPoint3d<double> const& p2, MMPoint3d<double> const& p3)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(p0, k) || !AllUsable(p1, k) || !AllUsable(p2, k) || !AllUsable(p3, k))
        return false;
    MMPoint3d<double> const e1 = p1 - p0, e2 = p2 - p0, e3 = p3 - p0;
    double const det = Determinant(e1, e2, e3);
    // Flat input is refused, and so are NaN and an overflowing determinant. NaN passes the first
    // test, as it differs from 0, and is caught by isfinite.
    if (!(det != 0.0) || !std::isfinite(det))
        return false;
    CStlPrimitiveBox cube;
    // The cube's side is one millimetre in internal units, so the edge vectors can go into the
    // transformation unscaled; multiplying them by k as well would apply the factor twice.
    cube.SizeX = cube.SizeY = cube.SizeZ = k;
    CreateBoxObject(cube, mesh, -1.0);
    MMPoint3d<double> const sum = e1 + e2 + e3;
    // The centre of the solid, half the edge sum away from p0. With p0 at zero and edges of 2, 4
    // and 6 along the axes it is (1, 2, 3) times k.
    MMPoint3d<double> const origin((p0.x + sum.x / 2.0) * k, (p0.y + sum.y / 2.0) * k,
                                   (p0.z + sum.z / 2.0) * k);
    MMTransformMatrix transform;
    transform.MakeTransformation(origin, e1, e2, e3);
    mesh.Transform(transform);
    // A left-handed frame mirrors the cube; turning every triangle keeps the normals outward.
    if (det < 0.0)
        for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
            mesh.GetSurface(i)->InvertTriangles();
    return true;
}

bool CreateRectangularPlatformObject(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX,
                                     double sizeY, double sizeZ)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    // A wall of 1 mm on either side needs more than 2 mm, or the inner rings would shrink to
    // nothing or turn over. The height may be zero.
    if (!AllUsable(center, k) || !AllUsable({sizeX, sizeY, sizeZ}, k) || !NoneNegative({sizeZ}) ||
        !(sizeX > 2.0) || !(sizeY > 2.0))
        return false;
    CStlPrimitiveBox box;
    box.Center = Scaled(center, k);
    box.SizeX = sizeX * k;
    box.SizeY = sizeY * k;
    box.SizeZ = sizeZ * k;
    // Resolves to the overload that takes a CStlPrimitiveBox, so this is not a recursive call.
    return CreateRectangularPlatformObject(box, mesh);
}

bool CreateCylindricalPlatformObject(MStlBase& mesh, MMPoint3d<double> const& center, double radius,
                                     double tolerance, double height)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    // The radius must exceed the 1 mm wall for the inner radius to stay positive.
    if (!AllUsable(center, k) || !AllUsable({radius, tolerance, height}, k) ||
        !NoneNegative({tolerance, height}) || !(radius > 1.0))
        return false;
    double edge = -1.0;
    CStlPrimitiveCylinder const cylinder(Scaled(center, k), radius * k, height * k, tolerance * k, edge);
    // For rings of NumEdges points the tray takes 7 triangles per edge, two in each of three bands
    // and one in the top fan, so 8 is an upper bound.
    if (!CountsFit(cylinder.TopFace.NumEdges, 1, 8.0 * static_cast<double>(cylinder.TopFace.NumEdges)))
        return false;
    return CreateCylindricalPlatformObject(cylinder, mesh);
}

} // namespace TrevSDK::Triangles::Primitives
