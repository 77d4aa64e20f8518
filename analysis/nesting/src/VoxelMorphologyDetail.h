#pragma once
// Steps of the voxel morphology shared by its sources and its tests.

#include "math/mathcore/MMPoint3d.h"

#include <array>
#include <vector>

namespace NesterImpl::Morphology
{
using Size = MMPoint3dIntegerTypes<long>;

/// The value a basic operation looks for; 1 minus it is the value it writes.
enum class EBasicOperations
{
    Dilation = 0,
    Erosion = 1,
};

/// Throws std::invalid_argument unless the grid holds exactly sx * sy * sz cells of non-negative extents.
void CheckGrid(std::vector<signed char> const& grid, Size const& size);
/// Throws std::length_error when an axis extended by 2 * pad passes kMaxMorphologyAxis or the padded
/// grid passes kMaxMorphologyCells.
void CheckPaddedSize(Size const& size, long pad);
/// True when CheckPaddedSize would accept the size and pad.
bool PaddedSizeFits(Size const& size, long pad);

/// Dilation (d - 1 rounds) or erosion (d - 2 rounds) along the eight corner steps, from the front of
/// object cells that have an empty corner neighbour. Neighbours outside the grid are never read.
void MakeBasicOperationWithVoxelGrid(std::vector<signed char>& grid, Size const& size, long distance,
                                     EBasicOperations operation);

/// Thins a copy of the grid; volume is the number of cells left and radius half the largest extent of
/// their bounding box, rounded toward zero (0 when nothing is left).
void FindVolumeAndMaximalTunnelRadius(long& volume, long& radius, std::vector<signed char> const& grid,
                                      Size const& size);
/// Closes the grid with the smallest distance, found by two bisection steps in [0, distance], after which
/// the thinned closing keeps no more than one voxel.
void MakeClosingWithOptimalDistance(std::vector<signed char>& grid, Size const& size, long distance);

/// 27-neighbourhood flags, index 9 * (dx + 1) + 3 * (dy + 1) + (dz + 1); the centre is index 13.
using Neighbourhood = std::array<bool, 27>;
/// True when the Euler characteristic is unchanged by deleting the centre.
bool IsEulerInvariant(Neighbourhood const& n);
/// True when the object neighbours (centre excluded) form at most one 26-connected component.
bool IsSimplePoint(Neighbourhood const& n);
/// Gives every object cell (value 1) of the 26-neighbour array reachable from the octant the label;
/// octants 1 to 8.
void OctreeLabeling(int octant, int label, int* cube);
} // namespace NesterImpl::Morphology
