/*
 * Turns a triangle mesh into a voxel object that includes a clearance around the part. Operate is
 * the entry point: it measures the mesh, settles the origin and index range, builds the raster
 * with its matching grid, then marks, optionally fills, extends and writes out the cells in that
 * order. _AddTriangle relies on the raster, extents and grid that Operate has set up.
 * ChangeContainerParams widens a container box by a clearance rounded up to whole voxels in the
 * same way.
 */
#include "analysis/nesting/voxel/PartVoxelizer.h"

#include "analysis/nesting/voxel/VoxelizationUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace NesterImpl
{
// Division rounded up for non-negative a: 25 over 10 gives 2 + 1 = 3, while 20 over 10 stays 2.
int PartVoxelizer::_GetBorderSize(int a, int b)
{
    if (b <= 0)
        throw std::invalid_argument("voxel size must be positive");
    return a / b + (a % b != 0 ? 1 : 0);
}

void PartVoxelizer::ChangeContainerParams(M3DBoundingBox<long>& box, unsigned long distance, unsigned long voxelSize)
{
    if (voxelSize == 0 || voxelSize > INT_MAX || distance > INT_MAX)
        throw std::invalid_argument("voxel size or distance out of range");
    long const grow = static_cast<long>(voxelSize) * _GetBorderSize(static_cast<int>(distance), static_cast<int>(voxelSize));
    for (int k = 0; k < 3; ++k)
    {
        box[2 * k] -= grow;
        box[2 * k + 1] += grow;
    }
}

void PartVoxelizer::Operate(Triangle const* first, Triangle const* last)
{
    // An empty mesh returns before the output is touched, so whatever it held stays there.
    if (first == last)
        return;
    long const s = m_params.voxelSize;
    long const d = m_params.distance;
    if (s <= 0 || s > INT_MAX)
        throw std::invalid_argument("voxel size must be positive and fit 32 bits");
    if (d < 0 || d > INT_MAX)
        throw std::invalid_argument("voxel clearance must be non-negative and fit 32 bits");
    if (m_output == nullptr)
        throw std::invalid_argument("part voxelizer without output");

    MMPoint3dIntegerTypes<long> lo{LONG_MAX, LONG_MAX, LONG_MAX}, hi{LONG_MIN, LONG_MIN, LONG_MIN};
    for (auto const* t = first; t != last; ++t)
        for (auto const& p : t->p)
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    if (m_params.automaticOrigin)
        m_origin = lo - MMPoint3dIntegerTypes<long>(10, 10, 10);
    MMPoint3dIntegerTypes<long> minIndex, maxIndex, extents;
    for (int k = 0; k < 3; ++k)
    {
        // The index range is half-open, and the extra cells leave room for the extension below.
        // With s 10, d 5, origin -10 and a part from 0 to 100, minIndex is 0 - 1 = -1 and maxIndex
        // is 12 + 2 = 14, so the axis gets 15 cells.
        minIndex[k] = VoxelizationUtils::FloorDivide(lo[k] - 2 * d - m_origin[k], s) - 1;
        maxIndex[k] = VoxelizationUtils::FloorDivide(hi[k] + 2 * d - m_origin[k], s) + 2;
        extents[k] = maxIndex[k] - minIndex[k];
    }
    long const cells = RasterCellCount(extents.x, extents.y, extents.z);
    m_minIndex = minIndex;
    m_maxIndex = maxIndex;
    m_extents = extents;
    m_raster.assign(static_cast<std::size_t>(cells), false);
    MMPoint3dIntegerTypes<long> gridLo, gridHi;
    for (int k = 0; k < 3; ++k)
    {
        // The grid starts at minIndex, so the indices its iterator yields count from the raster's
        // first cell and need no shift.
        gridLo[k] = m_origin[k] + s * minIndex[k];
        gridHi[k] = m_origin[k] + s * maxIndex[k];
    }
    m_grid = std::make_unique<VoxelGrid3d>(gridLo, gridHi, MMPoint3dIntegerTypes<long>(s, s, s));

    for (auto const* t = first; t != last; ++t)
        _AddTriangle(*t);
    if (m_params.fillInterior)
        VoxelizationUtils::FillInterior(m_raster, m_extents);
    // The clearance is applied after filling and counted in whole cells: d 25 with s 10 extends
    // the part by 3.
    VoxelizationUtils::ExtendPart(m_raster, m_extents,
                                  static_cast<unsigned long>(_GetBorderSize(static_cast<int>(d), static_cast<int>(s))));
    VoxelizationUtils::GenerateVoxelObject(m_output->GetVoxelObject(), m_raster, m_extents, m_minIndex, m_maxIndex);
    m_output->SetOrigin(m_origin);
}

void PartVoxelizer::_AddTriangle(Triangle const& t)
{
    if (!m_grid)
        throw std::logic_error("part voxelizer: triangle added before Operate");
    // Cross product in 128 bits so that large coordinates cannot overflow.
    __int128 const ux = t.p[1].x - t.p[0].x, uy = t.p[1].y - t.p[0].y, uz = t.p[1].z - t.p[0].z;
    __int128 const vx = t.p[2].x - t.p[0].x, vy = t.p[2].y - t.p[0].y, vz = t.p[2].z - t.p[0].z;
    double const cx = static_cast<double>(uy * vz - uz * vy);
    double const cy = static_cast<double>(uz * vx - ux * vz);
    double const cz = static_cast<double>(ux * vy - uy * vx);
    // Triangles with an area below 10 square units are skipped, degenerate ones included. Legs of
    // 4 and 4 give 8 and are dropped; legs of 4 and 5 give 10 and are kept.
    if (std::sqrt(cx * cx + cy * cy + cz * cz) / 2.0 < 10.0)
        return;
    auto toDouble = [](MMPoint3dIntegerTypes<long> const& p) {
        return MMPoint3d<double>(static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    };
    VoxelGrid3d::IntersectedIndicesIterator<double> it(m_grid.get(), toDouble(t.p[0]), toDouble(t.p[1]), toDouble(t.p[2]));
    for (; !it.AtEnd(); it.increment())
    {
        auto const c = it.Current();
        // x runs fastest, then y, then z: with extents (4, 3, 2), cell (1, 2, 1) is at 1 + 4 * (2
        // + 3 * 1) = 21.
        m_raster[c.x + m_extents.x * (c.y + m_extents.y * c.z)] = true;
    }
}
} // namespace NesterImpl
