// The skin of a voxel object as triangles of a mesh surface, for looking at an object in a mesh viewer.
#include "analysis/nesting/voxel/VoxelObject.h"

#include "RasterMarking.h"
#include "analysis/nesting/voxel/Orientation.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurface.h"

#include <array>
#include <vector>

namespace NesterImpl
{

void VoxelObject::_DebugOutputToSurface(MStlSurface* surface, MMPoint3dIntegerTypes<long> origin, long size,
                                        MMPoint3dIntegerTypes<long> offset, Orientation const* orientation) const
{
    if (m_boxes.empty() || surface == nullptr || surface->GetStl() == nullptr)
        return;
    MStlBase& mesh = *surface->GetStl();
    auto const turned = [orientation](Box const& box) { return orientation != nullptr ? orientation->ApplyTo(box) : box; };

    Box const bounds = turned(m_boundingBox);
    MMPoint3dIntegerTypes<long> extents;
    VoxelRasterFlags raster = MakeRaster(bounds, extents);
    MMPoint3dIntegerTypes<long> const minimum(bounds[0], bounds[2], bounds[4]);
    for (Box const& box : m_boxes)
        MarkBox(raster, extents, minimum, turned(box));

    auto const marked = [&](long x, long y, long z) {
        if (x < 0 || y < 0 || z < 0 || x >= extents.x || y >= extents.y || z >= extents.z)
            return false;
        return static_cast<bool>(raster[static_cast<std::size_t>(x + extents.x * (y + extents.y * z))]);
    };
    // A corner given as an offset from the turned box's minimum, in world coordinates.
    auto const world = [&](std::array<long, 3> const& c) {
        return std::array<long, 3>{origin.x + size * (minimum.x + c[0] + offset.x),
                                   origin.y + size * (minimum.y + c[1] + offset.y),
                                   origin.z + size * (minimum.z + c[2] + offset.z)};
    };
    auto const addTriangle = [&](std::array<long, 3> const& a, std::array<long, 3> const& b,
                                 std::array<long, 3> const& c) {
        std::array<long, 3> const p = world(a), q = world(b), r = world(c);
        mesh.AddTriangle(p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2], surface);
    };

    for (long z = 0; z < extents.z; ++z)
        for (long y = 0; y < extents.y; ++y)
            for (long x = 0; x < extents.x; ++x)
            {
                if (!marked(x, y, z))
                    continue;
                std::array<long, 3> const cell{x, y, z};
                for (int axis = 0; axis < 3; ++axis)
                    for (int side = 0; side < 2; ++side)
                    {
                        std::array<long, 3> neighbour = cell;
                        neighbour[axis] += side == 0 ? -1 : 1;
                        if (marked(neighbour[0], neighbour[1], neighbour[2]))
                            continue;
                        // With u and v the next two axes in cyclic order, u x v points along +axis: the
                        // corners go u then v on the upper face and v then u on the lower one, so that
                        // each face's normal leaves the cell.
                        int const u = (axis + 1) % 3, v = (axis + 2) % 3;
                        std::array<std::array<long, 3>, 4> corners;
                        corners.fill(cell);
                        for (auto& corner : corners)
                            corner[axis] += side;
                        int const first = side == 1 ? u : v, second = side == 1 ? v : u;
                        corners[1][first] += 1;
                        corners[2][first] += 1;
                        corners[2][second] += 1;
                        corners[3][second] += 1;
                        addTriangle(corners[0], corners[1], corners[2]);
                        addTriangle(corners[0], corners[2], corners[3]);
                    }
            }
}

} // namespace NesterImpl
