/*
 * Builds a tube between two points as four separately named bands over four shared rims: outer and
 * inner circle at each end. The tube stands on the origin along +z in internal units until the
 * last step places it on the real axis. Size limits are checked before any rim point is added.
 */
#include "triangles/primitives/Tubes.h"

#include "AxisFrame.h"
#include "ConeLikeObjects.h"
#include "PrimitiveArguments.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <algorithm>
#include <list>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
// Rounds up so that no band exceeds the edge length: 10 by 3 gives 4 bands. A zero or negative
// edge length means one undivided band.
std::uint64_t Bands(double length, double edgeLength)
{
    return edgeLength > 0.0 ? std::max<std::uint64_t>(1, CeilToCount(length / edgeLength)) : 1;
}

// One band between two rims in a surface of its own, named.
MStlSurface* Band(CStlPrimitiveCreatorContour& a, CStlPrimitiveCreatorContour& b, MStlBase& mesh,
                  std::uint64_t n, char const* name)
{
    // The list receives the surface made for this band; if it stays empty there is nothing to name
    // and the caller gets null.
    std::list<MStlSurface*> list;
    ConnectContours(a, b, mesh, false, eSurfaceTypeSingle, &list, n, 1);
    if (list.empty())
        return nullptr;
    list.front()->SetName(name);
    return list.front();
}
} // namespace

bool CreateTube(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                double firstRadius, double secondRadius, double tolerance, double const& edgeLength)
{
    using namespace Detail;
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(start, k) || !AllUsable(end, k) ||
        !AllUsable({firstRadius, secondRadius, tolerance, edgeLength}, k) ||
        !NoneNegative({firstRadius, secondRadius, tolerance}))
        return false;
    // The radii may come in either order.
    double const outer = std::max(firstRadius, secondRadius), inner = std::min(firstRadius, secondRadius);
    MMPoint3d<double> const d = end - start;
    double const length = d.Length();
    if (!(length > 0.0))
        return false;
    std::uint64_t const p = Bands(length, edgeLength), q = Bands(outer - inner, edgeLength);
    double edge = edgeLength * k;
    double const lengthUnits = length * k;
    // Each record has height 0 and serves as a flat pair of circles in one plane: its bottom face
    // is the outer rim, its top face the inner one.
    CStlPrimitiveCone lower(MMPoint3d<double>(0.0, 0.0, 0.0), outer * k, inner * k, 0.0, tolerance * k, edge);
    CStlPrimitiveCone upper(MMPoint3d<double>(0.0, 0.0, lengthUnits), outer * k, inner * k, 0.0,
                            tolerance * k, edge);
    // Multiplied as doubles, because the product of two 64-bit counts could wrap.
    double const rim = static_cast<double>(lower.BottomFace.NumEdges) *
                       static_cast<double>(lower.BottomFace.NumEdgeSegments);
    // Both mantles take 2 * rim * p triangles and both end rings 2 * rim * q: rim 20, p 4 and q 2
    // give 480. A rim above 1e18 is replaced by a count just over the limit, since casting too
    // large a double is undefined.
    if (p > kMaxBands || q > kMaxBands || lower.BottomFace.NumEdges > kMaxRingPoints ||
        !CountsFit(rim > 1.0e18 ? kMaxRingPoints + 1 : static_cast<std::uint64_t>(rim), std::max(p, q),
                   4.0 * rim * static_cast<double>(p + q)))
        return false;
    CStlPrimitiveCreatorContour outer0, outerL, innerL, inner0;
    MakeCircularContour(lower.BottomFace, outer0, mesh);
    MakeCircularContour(upper.BottomFace, outerL, mesh);
    MakeCircularContour(upper.TopFace, innerL, mesh);
    MakeCircularContour(lower.TopFace, inner0, mesh);
    Band(outer0, outerL, mesh, p, "Mantle-external");
    // The outer, top and bottom bands follow the loop outer0, outerL, innerL, inner0, outer0. This
    // one runs against it, so its triangles are inverted to face the hole.
    if (MStlSurface* inside = Band(inner0, innerL, mesh, p, "Mantle-internal"))
        inside->InvertTriangles();
    Band(outerL, innerL, mesh, q, "Top");
    Band(inner0, outer0, mesh, q, "Bottom");
    if (!PlaceOnAxis(mesh, MMPoint3d<double>(start.x * k, start.y * k, start.z * k), d))
    {
        mesh.ClearStl(true);
        return false;
    }
    return true;
}

// The edge length is used twice: for the tolerance around the circles and for the bands along the
// walls.
bool CreateTubeRegular(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                       double const& firstRadius, double const& secondRadius, double const& edgeLength)
{
    return CreateTube(mesh, start, end, firstRadius, secondRadius,
                      ToleranceForTube(firstRadius, secondRadius, edgeLength), edgeLength);
}

double ToleranceForTube(double const& firstRadius, double const& secondRadius, double const& edgeLength)
{
    double larger = std::max(firstRadius, secondRadius);
    double edge = edgeLength;
    return ToleranceByCircleEdgeLength(larger, edge);
}

} // namespace TrevSDK::Triangles::Primitives
