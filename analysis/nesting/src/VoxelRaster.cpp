/*
 * Computes raster cell counts and box extents with checked arithmetic, throwing std::length_error
 * instead of wrapping around.
 */
#include "analysis/nesting/voxel/VoxelRaster.h"

#include <stdexcept>

namespace NesterImpl
{
long RasterCellCount(long dx, long dy, long dz)
{
    if (dx < 0 || dy < 0 || dz < 0)
        throw std::length_error("voxel raster with a negative extent");
    // Tested before multiplying, so 2^40 * 2^40 * 0 is an empty raster and not an overflow.
    if (dx == 0 || dy == 0 || dz == 0)
        return 0;
    long xy = 0;
    long all = 0;
    if (__builtin_mul_overflow(dx, dy, &xy) || __builtin_mul_overflow(xy, dz, &all) || all > kMaxRasterCells)
        throw std::length_error("voxel raster larger than 2^31 cells");
    return all;
}

// Reversed limits give negative extents, which RasterCellCount rejects.
MMPoint3dIntegerTypes<long> BoxExtents(M3DBoundingBox<long> const& box)
{
    long e[3];
    for (int k = 0; k < 3; ++k)
        if (__builtin_sub_overflow(box[2 * k + 1], box[2 * k], &e[k]))
            throw std::length_error("voxel box extent beyond 64 bits");
    return {e[0], e[1], e[2]};
}
} // namespace NesterImpl
