#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"
#include "analysis/nesting/voxel/VoxelRaster.h"

namespace NesterImpl
{
/// Grows an object by a number of cells on every side (per-axis distance: cubes of side 2d + 1 around
/// every cell).
class VoxelObjectExpander
{
public:
    /// Empties the output.
    VoxelObjectExpander(VoxelObject& output, VoxelObject const& input, int distance);
    /// 0 on success; 1 when there is nothing to expand (empty input or negative distance), the output
    /// then stays empty.
    int Operate();

private:
    VoxelObject& m_output;
    VoxelObject const& m_input;
    int m_distance;
};

/// The cells an object gains when it moves by an offset: (input moved by t) minus input.
class VoxelObjectDeltaCalculator
{
public:
    /// Tells whether a cell is gained by the move: not in the input, but in the input moved by the offset.
    class ArrayGridDeltaChecker
    {
    public:
        ArrayGridDeltaChecker(VoxelRasterFlags const& raster, MMPoint3dIntegerTypes<long> const& extents,
                              MMPoint3dIntegerTypes<long> const& minimum, MMPoint3dIntegerTypes<long> const& offset);
        bool operator()(long x, long y, long z) const;

    private:
        bool _Flag(long x, long y, long z) const;

        VoxelRasterFlags const& m_raster;
        MMPoint3dIntegerTypes<long> m_extents;
        MMPoint3dIntegerTypes<long> m_minimum;
        MMPoint3dIntegerTypes<long> m_offset;
    };

    VoxelObjectDeltaCalculator() = default;
    void SetInput(VoxelObject const* input) { m_input = input; }
    /// Rasterises the input over its bounding box; call once after SetInput.
    void PreOperate();
    /// Adds to `out` (not emptied) the cells the input gains when moved by `offset`.
    void GetOutput(VoxelObject* out, MMPoint3dIntegerTypes<long> offset) const;

private:
    VoxelObject const* m_input = nullptr;
    VoxelRasterFlags m_raster;
    MMPoint3dIntegerTypes<long> m_extents;
    MMPoint3dIntegerTypes<long> m_minimum;
};
} // namespace NesterImpl
