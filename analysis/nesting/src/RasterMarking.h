#pragma once

#include "analysis/nesting/voxel/VoxelRaster.h"

namespace NesterImpl
{
/// Sets the flags of every cell of `box` in a raster whose offset (0, 0, 0) is cell `origin`. The box
/// must lie inside the raster.
inline void MarkBox(VoxelRasterFlags& raster, MMPoint3dIntegerTypes<long> const& extents,
                    MMPoint3dIntegerTypes<long> const& origin, M3DBoundingBox<long> const& box)
{
    for (long z = box[4]; z < box[5]; ++z)
        for (long y = box[2]; y < box[3]; ++y)
        {
            long const row = extents.x * ((y - origin.y) + extents.y * (z - origin.z)) - origin.x;
            for (long x = box[0]; x < box[1]; ++x)
                raster[row + x] = true;
        }
}

/// A cleared raster for the box, size checked first.
inline VoxelRasterFlags MakeRaster(M3DBoundingBox<long> const& box, MMPoint3dIntegerTypes<long>& extents)
{
    extents = BoxExtents(box);
    return VoxelRasterFlags(static_cast<std::size_t>(RasterCellCount(extents.x, extents.y, extents.z)), false);
}
} // namespace NesterImpl
