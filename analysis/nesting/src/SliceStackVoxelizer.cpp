/*
 * Voxelizes one or more slice stacks into a single voxel object. Operate checks its input, opens
 * the containers, sizes a common raster from the transformed boxes of all stacks, fills it layer
 * by layer and then fills the interior, extends by the clearance and writes the output.
 * _InitializeDimensions must run before _Fill3dGrid, since it sets the origin, index range and
 * dimensions the latter indexes with. Input problems come back as non-zero codes, while an
 * exception from a coordinate out of range passes through to the caller.
 */
#include "analysis/nesting/voxel/SliceStackVoxelizer.h"

#include "SliceWalk.h"
#include "analysis/nesting/voxel/BBoxMinimizer.h"
#include "analysis/nesting/voxel/SliceStackUtils.h"
#include "analysis/nesting/voxel/SliceStructuresVoxelizer.h"
#include "analysis/nesting/voxel/VoxelRaster.h"
#include "analysis/nesting/voxel/VoxelizationUtils.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace NesterImpl
{
// The container is kept by address and must outlive Operate; the transform is copied. Both vectors
// grow together, so one index serves a stack and its transform.
void SliceStackVoxelizer::AddSlices(ISliceContainer const& container, MMTransformMatrix const& transform)
{
    m_containers.push_back(&container);
    m_transforms.push_back(transform);
}

bool SliceStackVoxelizer::_SliceThicknessLessThanVoxelSize() const
{
    // A thickness equal to the voxel size still passes. The parameters are dereferenced here, so
    // Operate checks them for null first.
    for (auto const* c : m_containers)
        if (SliceStackUtils::GetMaximalSliceThickness(*c) > m_params->voxelSize)
            return false;
    return true;
}

void SliceStackVoxelizer::_InitializeDimensions()
{
    M3DBoundingBox<long> all;
    for (std::size_t i = 0; i < m_containers.size(); ++i)
    {
        M3DBoundingBox<long> one;
        SliceStackUtils::GetSliceStackBoxTransformed(one, *m_containers[i], m_transforms[i]);
        for (int a = 0; a < 3; ++a)
        {
            all[2 * a] = std::min(all[2 * a], one[2 * a]);
            all[2 * a + 1] = std::max(all[2 * a + 1], one[2 * a + 1]);
        }
    }
    // An inverted x range means that no point has widened the box.
    if (all[0] > all[1]) // nothing in any slice: a single voxel's range around the origin
        all = M3DBoundingBox<long>(0, 0, 0, 0, 0, 0);
    m_origin = m_params->origin ? *m_params->origin : MMPoint3dIntegerTypes<long>{all[0] - 10, all[2] - 10, all[4] - 10};
    long const s = static_cast<long>(m_params->voxelSize);
    long const d = static_cast<long>(m_params->distance);
    for (int a = 0; a < 3; ++a)
    {
        // The range is half-open, with spare cells beyond the clearance on both sides. With s 10,
        // d 5, origin -10 and a box from 0 to 100, m_min is 0 - 2 = -2 and m_end is 11 + 3 = 14,
        // giving 16 cells.
        m_min[a] = VoxelizationUtils::FloorDivide(all[2 * a] - d - m_origin[a], s) - 2;
        m_end[a] = VoxelizationUtils::FloorDivide(all[2 * a + 1] + d - m_origin[a], s) + 3;
        m_dims[a] = m_end[a] - m_min[a];
    }
}

void SliceStackVoxelizer::_Fill3dGrid(std::vector<bool>& raster) const
{
    long const s = static_cast<long>(m_params->voxelSize);
    SliceStructuresVoxelizer structures({m_origin.x + s * m_min.x, m_origin.y + s * m_min.y}, {m_dims.x, m_dims.y},
                                        m_params->voxelSize);
    for (long k = 0; k < m_dims.z; ++k)
    {
        long const zLo = m_origin.z + s * (m_min.z + k);
        long const zHi = zLo + s;
        for (std::size_t c = 0; c < m_containers.size(); ++c)
        {
            ISliceContainer const& container = *m_containers[c];
            // Slices stay level; the transform's height offset moves them as it moves their box.
            long const lift = SliceWalk::Truncate(m_transforms[c](MMPoint3d<double>(0, 0, 0), false).z);
            unsigned long const n = container.GetNumSlices();
            for (unsigned long i = 0; i < n; ++i)
            {
                long low = 0, high = 0;
                SliceStackUtils::GetSliceZRanges(low, high, container, i);
                low += lift;
                high += lift;
                // Leaving the loop here relies on slices sorted by ascending z: once one starts
                // above the layer, the later ones do too. Both tests let touching ranges through,
                // so with layers of 10 a slice from 10 to 15 marks the layer 0 to 10 as well as 10
                // to 20.
                if (low > zHi)
                    break;
                if (high < zLo)
                    continue;
                auto const slice = container.GetSlice(i);
                SliceStructuresVoxelizer::Raster layer(boost::extents[m_dims.x][m_dims.y]);
                structures.WriteContoursVoxels(layer, *slice, m_transforms[c]);
                structures.WriteVectorVoxels(layer, *slice, m_transforms[c]);
                structures.WritePointVoxels(layer, *slice, m_transforms[c]);
                // Marks are merged into the raster, so overlapping slices and stacks add up and
                // none clears a cell set by another.
                for (long y = 0; y < m_dims.y; ++y)
                    for (long x = 0; x < m_dims.x; ++x)
                        if (layer[x][y])
                            raster[static_cast<std::size_t>(x + m_dims.x * (y + m_dims.y * k))] = true;
            }
        }
    }
}

int SliceStackVoxelizer::Operate()
{
    // Result codes: 3 without an output, 1 without stacks, 2 for missing parameters, an unusable
    // voxel size or too large a raster, 4 when a slice is thicker than a voxel, and 0 on success.
    if (m_output == nullptr)
        return 3;
    if (m_containers.empty())
        return 1;
    if (!m_params || m_params->voxelSize == 0 || m_params->voxelSize > static_cast<unsigned long>(std::numeric_limits<int>::max()))
        return 2;
    if (!_SliceThicknessLessThanVoxelSize())
        return 4;
    for (auto const* c : m_containers)
        c->StartGettingSlices();
    // Stops every container on each way out from here, including the early return for an oversized
    // raster and exceptions from the steps below.
    struct Stop
    {
        std::vector<ISliceContainer const*> const& containers;
        ~Stop()
        {
            for (auto const* c : containers)
                c->StopGettingSlices();
        }
    } stop{m_containers};
    _InitializeDimensions();
    long cells = 0;
    try
    {
        cells = RasterCellCount(m_dims.x, m_dims.y, m_dims.z);
    }
    catch (std::length_error const&)
    {
        return 2; // a raster past the cap is refused before anything is allocated
    }
    std::vector<bool> raster(static_cast<std::size_t>(cells), false);
    _Fill3dGrid(raster);
    VoxelizationUtils::FillInterior(raster, m_dims);
    // Clearance in cells, rounded up: distance 25 with voxel size 10 gives 3.
    unsigned long const r = static_cast<unsigned long>(
        std::ceil(static_cast<double>(m_params->distance) / static_cast<double>(m_params->voxelSize)));
    VoxelizationUtils::ExtendPart(raster, m_dims, r);
    VoxelizationUtils::GenerateVoxelObject(m_output->GetVoxelObject(), raster, m_dims, m_min, m_end);
    m_output->SetOrigin(m_origin);
    return 0;
}
} // namespace NesterImpl
