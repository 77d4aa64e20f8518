#pragma once

#include "analysis/nesting/voxel/VoxelGrid3d.h"
#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/multi_array.hpp>

class M2DSlice;

namespace NesterImpl
{
/// Rasterises the contours, vectors and points of one slice into a 2-D raster of nx x ny cells of edge s
/// whose cell (0, 0) starts at `corner`. The write operations only set cells. Every transformed point must
/// lie above the corner on x and y.
class SliceStructuresVoxelizer
{
public:
    using Raster = boost::multi_array<bool, 2>;

    SliceStructuresVoxelizer(MMPoint2d<long> const& corner, MMPoint2d<long> const& size, unsigned long voxelSize);

    /// Fills the inside of the closed contours (holes by parity) and sets the cells of their outlines.
    void WriteContoursVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const;
    /// Sets the cells every vector passes through.
    void WriteVectorVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const;
    /// Sets the cell of every free point.
    void WritePointVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const;

private:
    void _WriteEdgeVoxels(Raster& raster, MMPoint3d<double> const& a, MMPoint3d<double> const& b) const;

    MMPoint2d<long> m_size;
    MMPoint2d<long> m_corner;
    unsigned long m_voxelSize;
    VoxelGrid3d m_grid;
};
} // namespace NesterImpl
