#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"

#include <vector>

namespace NesterImpl
{
/// One flag per cell over a box; the flag of offset (i, j, k) has index i + dx * (j + dy * k).
using VoxelRasterFlags = std::vector<bool>;

/// Largest number of cells any nester raster may hold (256 MiB of flags).
inline constexpr long kMaxRasterCells = 1L << 31;

/// Number of cells of a raster with the given extents. Throws std::length_error for a negative extent
/// or more than kMaxRasterCells cells, before anything is allocated.
long RasterCellCount(long dx, long dy, long dz);
/// The extents of a box (maximum minus minimum per axis).
MMPoint3dIntegerTypes<long> BoxExtents(M3DBoundingBox<long> const& box);
} // namespace NesterImpl
