#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"
#include "analysis/nesting/voxel/VoxelRaster.h"

namespace NesterImpl
{
/// Turns a cell predicate over a box into few disjoint boxes by greedy merging: from every cell still
/// set (x outermost, then y, then z), the box grows along x, then y, then z while all its cells are set.
class BBoxMinimizer
{
public:
    /// Asks the checker (callable with x, y, z) for every cell of the box, in absolute coordinates.
    template <typename Checker> BBoxMinimizer(Checker&& checker, M3DBoundingBox<long> box) : m_box(box)
    {
        _Size();
        for (long x = 0; x < m_dx; ++x)
            for (long y = 0; y < m_dy; ++y)
                for (long z = 0; z < m_dz; ++z)
                    m_flags[_Index(x, y, z)] = static_cast<bool>(checker(m_box[0] + x, m_box[2] + y, m_box[4] + z));
    }

    void SetOutput(VoxelObject* output) { m_output = output; }
    /// Adds the boxes to the output; the flags are consumed.
    void Operate();
    /// True when every flag of the given box (offsets from the box minimum) is set; an empty box gives true.
    bool _CheckGrid(M3DBoundingBox<long> box) const;

private:
    void _Size();
    long _Index(long x, long y, long z) const { return x + m_dx * (y + m_dy * z); }

    VoxelRasterFlags m_flags;
    M3DBoundingBox<long> m_box;
    long m_dx = 0;
    long m_dy = 0;
    long m_dz = 0;
    VoxelObject* m_output = nullptr;
};

namespace VoxelizationUtils
{
/// The flag of a raster at a cell, the raster's offset (0, 0, 0) being cell `origin`. No range check.
class ArrayGridChecker
{
public:
    ArrayGridChecker(VoxelRasterFlags const& raster, MMPoint3dIntegerTypes<long> const& extents,
                     MMPoint3dIntegerTypes<long> const& origin)
        : m_raster(raster), m_extents(extents), m_origin(origin)
    {
    }
    bool operator()(long x, long y, long z) const
    {
        return m_raster[(x - m_origin.x) + m_extents.x * ((y - m_origin.y) + m_extents.y * (z - m_origin.z))];
    }

private:
    VoxelRasterFlags const& m_raster;
    MMPoint3dIntegerTypes<long> m_extents;
    MMPoint3dIntegerTypes<long> m_origin;
};

/// Adds the raster's set cells to the object as boxes, raster offset c becoming cell origin + c; the
/// object is not emptied first. `end` is origin + extents.
void GenerateVoxelObject(VoxelObject& object, VoxelRasterFlags const& raster, MMPoint3dIntegerTypes<long> const& extents,
                         MMPoint3dIntegerTypes<long> const& origin, MMPoint3dIntegerTypes<long> const& end);
} // namespace VoxelizationUtils
} // namespace NesterImpl
