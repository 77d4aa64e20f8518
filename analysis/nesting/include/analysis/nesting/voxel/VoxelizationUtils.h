#pragma once

#include "analysis/nesting/voxel/BBoxMinimizer.h"
#include "analysis/nesting/voxel/VoxelRaster.h"

namespace NesterImpl::VoxelizationUtils
{
/// Sets every clear cell that cannot be reached from the raster's outer faces through clear cells sharing
/// a face: closed cavities are filled.
void FillInterior(VoxelRasterFlags& raster, MMPoint3dIntegerTypes<long> const& extents);
/// Grows the set cells by r cells per axis (each becomes a cube of side 2r + 1). Cells that would fall
/// outside the raster are dropped.
void ExtendPart(VoxelRasterFlags& raster, MMPoint3dIntegerTypes<long> const& extents, unsigned long r);
/// The remainder of a / b in [0, b), for b > 0.
inline long PositiveModulo(long a, long b)
{
    return ((a % b) + b) % b;
}
/// a / b rounded toward minus infinity, for b > 0.
inline long FloorDivide(long a, long b)
{
    return (a - PositiveModulo(a, b)) / b;
}
} // namespace NesterImpl::VoxelizationUtils
