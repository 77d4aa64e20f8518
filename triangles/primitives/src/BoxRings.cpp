/*
 * Builds the solids that are described by outline rings: rounded boxes, cut boxes and the two
 * trays. Each shape makes its rings first, which already adds their points to the mesh, and then
 * passes them to a closing helper that adds bands and caps. Rings joined to each other have equal
 * point counts and start at matching corners, since ConnectContours is called here without
 * alignment.
 */
#include "BoxObjects.h"
#include "PrimitiveArguments.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
// Lower limit, in internal units, for a corner radius or a cut; smaller values are refused.
constexpr double kSmallest = 1.4901161193847656e-8; // 2^-26

double RingZ(CStlPrimitiveBox const& box, bool bottom)
{
    return bottom ? box.Center.z - box.SizeZ / 2.0 : box.Center.z + box.SizeZ / 2.0;
}

// Adds the mesh point at the truncated position and appends it without moving the head.
void AppendTruncated(CStlPrimitiveCreatorContour& ring, MStlBase& mesh, double x, double y, double z)
{
    // The ring keeps the exact x and y while the mesh point gets whole units cut towards zero, so
    // -2.7 is passed on as -2.
    ring.AppendPoint(x, y,
                     mesh.AddPoint(static_cast<long>(std::trunc(x)), static_cast<long>(std::trunc(y)),
                                   static_cast<long>(std::trunc(z)), false));
}

void NameFirst(std::list<MStlSurface*> const& list, char const* name)
{
    // The list stays empty when the main feature returned no surface.
    if (!list.empty())
        list.front()->SetName(name);
}

void NameSurface(MStlSurface* surface, char const* name)
{
    if (surface != nullptr)
        surface->SetName(name);
}

// Side, bottom cap and top cap between two outline rings, then the mesh update.
void CloseOutline(CStlPrimitiveCreatorContour& bottom, CStlPrimitiveCreatorContour& top, MStlBase& mesh)
{
    std::list<MStlSurface*> list;
    ConnectContours(bottom, top, mesh, false, eSurfaceTypeSingle, &list, 1, 1);
    NameFirst(list, "Mantle");
    NameSurface(FillContourToCenter(bottom, mesh, false, true, 1), "Bottom");
    NameSurface(FillContourToCenter(top, mesh, true, true, 1), "Top");
    mesh.Update(65535, true);
}

// The three bands and the top fan of a tray between its four rings.
void CloseTray(CStlPrimitiveCreatorContour& outerTop, CStlPrimitiveCreatorContour& outerBottom,
               CStlPrimitiveCreatorContour& innerTop, CStlPrimitiveCreatorContour& innerBottom,
               MStlBase& mesh)
{
    ConnectContours(innerTop, innerBottom, mesh, false, eSurfaceTypeSingle, nullptr, 1, 1);
    ConnectContours(innerBottom, outerBottom, mesh, false, eSurfaceTypeSingle, nullptr, 1, 1);
    ConnectContours(outerBottom, outerTop, mesh, false, eSurfaceTypeSingle, nullptr, 1, 1);
    FillContourToCenter(outerTop, mesh, true, false, 1);
}
} // namespace

std::uint64_t RoundedCornerSegments(CStlPrimitiveRoundedBox const& box)
{
    // A chord spanning twice the angle t departs from its arc by radius * (1 - cos t), so s is the
    // cosine of the half angle at which that gap equals the tolerance.
    double const s = 1.0 - box.Tolerance / box.CornerRadius;
    // Written as a negated test so that NaN, as from a zero radius with zero tolerance, also
    // yields 3. A zero tolerance gives s = 1 and ends here too, before a division by acos(1) = 0.
    if (!(s > -1.0 && s < 1.0))
        return 3;
    // Segments of a full circle, then shared over four corners. Radius 10 and tolerance 0.1 give s
    // = 0.99, a half angle of about 0.1415, n = 22 and so 5 per corner.
    std::uint64_t const n = ToCount(std::trunc(std::numbers::pi / std::fabs(std::acos(s))));
    return std::max<std::uint64_t>(3, (n / 4) + ((n % 4) + 1) / 4); // (n + 1)/4 without overflow
}

// Uses Center.z as the height of the ring, without SizeZ, so the caller moves the centre to the
// wanted plane first.
void MakeRectangleContour(CStlPrimitiveBox const& box, CStlPrimitiveCreatorContour& ring, MStlBase& mesh)
{
    ring.MakeEmpty();
    double const x0 = box.Center.x - box.SizeX / 2.0, x1 = box.Center.x + box.SizeX / 2.0;
    double const y0 = box.Center.y - box.SizeY / 2.0, y1 = box.Center.y + box.SizeY / 2.0;
    AppendTruncated(ring, mesh, x1, y1, box.Center.z);
    AppendTruncated(ring, mesh, x1, y0, box.Center.z);
    AppendTruncated(ring, mesh, x0, y0, box.Center.z);
    AppendTruncated(ring, mesh, x0, y1, box.Center.z);
    ring.Center = box.Center;
}

void MakeRoundedRectangleContour(CStlPrimitiveRoundedBox const& box, bool bottom,
                                 CStlPrimitiveCreatorContour& ring, MStlBase& mesh)
{
    ring.MakeEmpty();
    double const z = RingZ(box, bottom);
    std::uint64_t const m = RoundedCornerSegments(box);
    double const hx = box.SizeX / 2.0 - box.CornerRadius, hy = box.SizeY / 2.0 - box.CornerRadius;
    double const cx = box.Center.x, cy = box.Center.y;
    // Arc centres, inset from the sides by the radius, in the order upper right, lower right,
    // lower left, upper left.
    double const arcX[4] = {cx + hx, cx + hx, cx - hx, cx - hx};
    double const arcY[4] = {cy + hy, cy - hy, cy - hy, cy + hy};
    double const step = std::numbers::pi / (2.0 * static_cast<double>(m));
    for (std::uint64_t arc = 0; arc < 4; ++arc)
        for (std::uint64_t k = arc * m; k <= (arc + 1) * m; ++k)
        {
            // Theta is measured from +y towards +x, hence sine for x and cosine for y. This makes
            // the ring run clockwise.
            double const theta = static_cast<double>(k) * step;
            AppendTruncated(ring, mesh, arcX[arc] + box.CornerRadius * std::sin(theta),
                            arcY[arc] + box.CornerRadius * std::cos(theta), z);
        }
    ring.Center = MMPoint3d<double>(cx, cy, z);
}

void MakeCutRectangleContour(CStlPrimitiveCutBox const& box, bool bottom, CStlPrimitiveCreatorContour& ring,
                             MStlBase& mesh)
{
    ring.MakeEmpty();
    double const z = RingZ(box, bottom);
    double const x0 = box.Center.x - box.SizeX / 2.0, x1 = box.Center.x + box.SizeX / 2.0;
    double const y0 = box.Center.y - box.SizeY / 2.0, y1 = box.Center.y + box.SizeY / 2.0;
    double const cx = box.CutX, cy = box.CutY;
    // Two points per corner, starting at the right end of the y1 side. Consecutive pairs alternate
    // between a chamfer and a straight side.
    double const xy[8][2] = {{x1 - cx, y1}, {x1, y1 - cy}, {x1, y0 + cy}, {x1 - cx, y0},
                             {x0 + cx, y0}, {x0, y0 + cy}, {x0, y1 - cy}, {x0 + cx, y1}};
    for (auto const& p : xy)
        AppendTruncated(ring, mesh, p[0], p[1], z);
    ring.Center = MMPoint3d<double>(box.Center.x, box.Center.y, z);
}

bool CreateRoundedBoxObject(CStlPrimitiveRoundedBox const& box, MStlBase& mesh)
{
    // Twice the radius must stay strictly below both sizes, so a 10 by 10 box with radius 5 is
    // refused. The test has to precede the rings, which add points to the mesh, and its negated
    // form refuses NaN as well.
    if (!(box.CornerRadius >= kSmallest && 2.0 * box.CornerRadius < box.SizeX &&
          2.0 * box.CornerRadius < box.SizeY))
        return false;
    CStlPrimitiveCreatorContour bottom, top;
    MakeRoundedRectangleContour(box, true, bottom, mesh);
    MakeRoundedRectangleContour(box, false, top, mesh);
    CloseOutline(bottom, top, mesh);
    return true;
}

bool CreateCutBoxObject(CStlPrimitiveCutBox const& box, MStlBase& mesh)
{
    // The limits apply per axis, so each side keeps a straight piece between its two chamfers.
    if (!(box.CutX >= kSmallest && box.CutY >= kSmallest && 2.0 * box.CutX < box.SizeX &&
          2.0 * box.CutY < box.SizeY))
        return false;
    CStlPrimitiveCreatorContour bottom, top;
    MakeCutRectangleContour(box, true, bottom, mesh);
    MakeCutRectangleContour(box, false, top, mesh);
    CloseOutline(bottom, top, mesh);
    return true;
}

bool CreateRectangularPlatformObject(CStlPrimitiveBox const& box, MStlBase& mesh)
{
    // The wall is one millimetre in internal units.
    double const wall = Detail::UnitsPerMm();
    CStlPrimitiveBox outerTop = box, outerBottom = box;
    outerTop.Center.z += box.SizeZ / 2.0;
    outerBottom.Center.z -= box.SizeZ / 2.0;
    // Copied after the height shift, so each inner ring lies in the plane of its outer one.
    CStlPrimitiveBox innerTop = outerTop, innerBottom = outerBottom;
    for (CStlPrimitiveBox* inner : {&innerTop, &innerBottom})
    {
        // One wall is taken off at either end: an outer size of 10 mm leaves 8 mm inside.
        inner->SizeX -= 2.0 * wall;
        inner->SizeY -= 2.0 * wall;
    }
    CStlPrimitiveCreatorContour outerTopRing, outerBottomRing, innerTopRing, innerBottomRing;
    MakeRectangleContour(outerTop, outerTopRing, mesh);
    MakeRectangleContour(outerBottom, outerBottomRing, mesh);
    MakeRectangleContour(innerTop, innerTopRing, mesh);
    MakeRectangleContour(innerBottom, innerBottomRing, mesh);
    CloseTray(outerTopRing, outerBottomRing, innerTopRing, innerBottomRing, mesh);
    return true;
}

bool CreateCylindricalPlatformObject(CStlPrimitiveCylinder const& cylinder, MStlBase& mesh)
{
    double const wall = Detail::UnitsPerMm();
    // Copies in which just the radius changes, so NumEdges agrees with the outer faces;
    // ConnectContours needs equal counts to join the rings.
    CStlPrimitiveRegularPolygon innerTop = cylinder.TopFace, innerBottom = cylinder.BottomFace;
    innerTop.Radius -= wall;
    innerBottom.Radius -= wall;
    CStlPrimitiveCreatorContour outerTopRing, outerBottomRing, innerTopRing, innerBottomRing;
    MakeCircularContour(cylinder.TopFace, outerTopRing, mesh);
    MakeCircularContour(cylinder.BottomFace, outerBottomRing, mesh);
    MakeCircularContour(innerTop, innerTopRing, mesh);
    MakeCircularContour(innerBottom, innerBottomRing, mesh);
    CloseTray(outerTopRing, outerBottomRing, innerTopRing, innerBottomRing, mesh);
    return true;
}

} // namespace TrevSDK::Triangles::Primitives
