/*
 * Turns the dimensions of a cone, prism or pyramid into a record of two face polygons and a side
 * band count, then passes the record to CreateConeLikeObject to fill the mesh. The constructors
 * put the faces half the height above and below the centre and settle their edge and segment
 * counts. ConeLikeFits reads only the finished record, so it has to run after construction and
 * before the matching Create function, which makes no size check itself.
 */
#include "ConeLikeObjects.h"
#include "PrimitiveArguments.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <string>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
// Rounds up so that no band is longer than the edge length: 25 / 10 gives 3. An edge length of
// zero or below asks for no subdivision and gives one band.
std::uint64_t SideBands(double length, double edgeLength)
{
    return edgeLength > 0.0 ? CeilToCount(length / edgeLength) : 1;
}

MMPoint3d<double> Raised(MMPoint3d<double> const& c, double dz)
{
    return MMPoint3d<double>(c.x, c.y, c.z + dz);
}

// Raises the rim with fewer segments per edge to the count of the other, so that both rims are
// divided alike where the side joins them.
void ShareEdgeSegments(CStlPrimitiveConeLike& record)
{
    std::uint64_t const segments =
        std::max(record.TopFace.NumEdgeSegments, record.BottomFace.NumEdgeSegments);
    record.TopFace.NumEdgeSegments = record.BottomFace.NumEdgeSegments = segments;
}

void BuildNamed(CStlPrimitiveConeLike& record, MStlBase& mesh, ESurfaceType type)
{
    std::list<MStlSurface*> list;
    CreateConeLikeObject(record.TopFace, record.BottomFace, mesh, record.NumSideSegments, type, &list);
    if (type == eSurfaceTypeSingle)
    {
        if (!list.empty())
            list.front()->SetName("Mantle");
        return;
    }
    unsigned long i = 0;
    for (MStlSurface* surface : list)
        surface->SetName(("Mantle Surface " + std::to_string(++i)).c_str());
}
} // namespace

CStlPrimitiveCone::CStlPrimitiveCone(MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                                     double height, double tolerance, double& edgeLength)
    : CStlPrimitiveConeLike(SideBands(std::hypot(bottomRadius - topRadius, height), edgeLength))
{
    // -1 is not above zero, so the polygon constructor skips AdjustForEdgeLength for the smaller
    // face, and ShareEdgeSegments sets its count later. It is a variable because the parameter is
    // a non-const reference.
    double noSubdivision = -1.0;
    MMPoint3d<double> const top = Raised(center, height / 2.0), bottom = Raised(center, -height / 2.0);
    // The larger face has to be created first, because its NumEdges is passed to the smaller one.
    // A smaller radius of 0 resets that count to 0, which makes a pointed end.
    if (topRadius > bottomRadius)
    {
        TopFace.CreateFromRadiusAndTolerance(top, topRadius, tolerance, edgeLength);
        BottomFace = CStlPrimitiveRegularPolygon(bottom, bottomRadius, TopFace.NumEdges, noSubdivision);
    }
    else
    {
        BottomFace.CreateFromRadiusAndTolerance(bottom, bottomRadius, tolerance, edgeLength);
        TopFace = CStlPrimitiveRegularPolygon(top, topRadius, BottomFace.NumEdges, noSubdivision);
    }
    ShareEdgeSegments(*this);
}

CStlPrimitivePrism::CStlPrimitivePrism(MMPoint3d<double> const& center, double radius, double height,
                                       std::uint64_t numSides, double& edgeLength)
    : CStlPrimitiveConeLike(SideBands(height, edgeLength))
{
    TopFace = CStlPrimitiveRegularPolygon(Raised(center, height / 2.0), radius, numSides, edgeLength);
    BottomFace = CStlPrimitiveRegularPolygon(Raised(center, -height / 2.0), radius, numSides, edgeLength);
}

CStlPrimitivePyramid::CStlPrimitivePyramid(MMPoint3d<double> const& center, double bottomRadius,
                                           double topRadius, double height, std::uint64_t numSides,
                                           double& edgeLength)
    : CStlPrimitiveConeLike(SideBands(height, edgeLength))
{
    TopFace = CStlPrimitiveRegularPolygon(Raised(center, height / 2.0), topRadius, numSides, edgeLength);
    BottomFace =
        CStlPrimitiveRegularPolygon(Raised(center, -height / 2.0), bottomRadius, numSides, edgeLength);
    // Each face took its segment count from its own radius: 4 sides, radii 10 and 5 and edge
    // length 5 give sides of 14.14 and 7.07, so 3 and 2 segments, and both become 3.
    ShareEdgeSegments(*this);
}

void CreateConeObject(CStlPrimitiveCone& cone, MStlBase& mesh)
{
    BuildNamed(cone, mesh, eSurfaceTypeSingle);
}
void CreateCylinderObject(CStlPrimitiveCylinder& cylinder, MStlBase& mesh)
{
    BuildNamed(cylinder, mesh, eSurfaceTypeSingle);
}
void CreatePrismObject(CStlPrimitivePrism& prism, MStlBase& mesh)
{
    BuildNamed(prism, mesh, eSurfaceTypeGrouped);
}
void CreatePyramidObject(CStlPrimitivePyramid& pyramid, MStlBase& mesh)
{
    BuildNamed(pyramid, mesh, eSurfaceTypeGrouped);
}
void PyramidObject(CStlPrimitivePyramid& pyramid, MStlBase& mesh)
{
    CreatePyramidObject(pyramid, mesh);
}

bool ConeLikeFits(CStlPrimitiveConeLike const& record)
{
    using namespace Detail;
    for (CStlPrimitiveRegularPolygon const* face : {&record.TopFace, &record.BottomFace})
        if (face->NumEdges > kMaxRingPoints || face->NumEdgeSegments > kMaxRingPoints ||
            face->NumRadialSegments > kMaxBands)
            return false;
    double const top =
        static_cast<double>(record.TopFace.NumEdges) * static_cast<double>(record.TopFace.NumEdgeSegments);
    double const bottom = static_cast<double>(record.BottomFace.NumEdges) *
                          static_cast<double>(record.BottomFace.NumEdgeSegments);
    double const rim = std::max(top, bottom);
    double const radial =
        static_cast<double>(std::max(record.TopFace.NumRadialSegments, record.BottomFace.NumRadialSegments));
    // Two triangles per rim point and side band, plus four per rim point and radial band for the
    // faces: rim 100, 10 side bands and 5 radial bands give 2000 + 2000. NumSideSegments is not
    // bounded yet at this point, so doubles keep a huge count from wrapping.
    double const triangles = 2.0 * rim * static_cast<double>(record.NumSideSegments) + 4.0 * rim * radial;
    return rim <= static_cast<double>(kMaxRingPoints) && record.NumSideSegments <= kMaxBands &&
           triangles <= kMaxTriangles;
}

} // namespace TrevSDK::Triangles::Primitives
