#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"

#include "math/mathcore/MMPoint3d.h"

#include <vector>

namespace NesterImpl
{
/// How FillTunnels closes a part.
enum class EFillingMode
{
    FillAlways = 0,      ///< every part is closed; a part without tunnels with a large distance
    FillTunnelsOnly = 1, ///< only a part whose thinned kernel keeps a tunnel or a second piece is closed
};

/// Largest number of cells of a morphology grid after padding by the closing distance (256 MiB).
inline constexpr long kMaxMorphologyCells = 1L << 28;
/// Largest extent of a morphology grid axis after padding (cell coordinates are 16-bit).
inline constexpr long kMaxMorphologyAxis = 32767;

/// Adds to `out` the voxels of `in`, with tunnels and cavities filled by a morphological closing as the
/// mode asks; `out` is not cleared first. Returns true when a closing was applied. An empty `in`, or a
/// part whose padded grid would pass kMaxMorphologyAxis on an axis or kMaxMorphologyCells, adds nothing
/// and returns false. A mode other than the two named ones adds the voxels of `in` unchanged and returns
/// false.
bool FillTunnels(VoxelObject& out, VoxelObject const& in, EFillingMode mode);

/// Dense grids of the functions below: sx * sy * sz signed 8-bit cells, cell (x, y, z) at index
/// x + (y + z * sy) * sx; a value above 0 is object. Both throw std::invalid_argument when the vector
/// does not hold exactly that many cells or an extent is negative.

/// Closing (dilation, then erosion along corner steps) with the given distance, in place; the size does
/// not change and a distance of 1 or less changes nothing. Throws std::length_error, before changing
/// anything, when the grid padded by the distance passes kMaxMorphologyAxis or kMaxMorphologyCells.
void MakeMorphologicalClosing(std::vector<signed char>& grid, MMPoint3dIntegerTypes<long> const& size, long distance);

/// Topology-preserving thinning, in place: a connected solid without tunnels or cavities becomes one
/// voxel, a solid with a tunnel a closed curve, a hollow solid a closed surface. Throws
/// std::length_error when an axis passes kMaxMorphologyAxis.
void MakeSkeletonization(std::vector<signed char>& grid, MMPoint3dIntegerTypes<long> const& size);
} // namespace NesterImpl
