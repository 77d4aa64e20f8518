/*
 * Merges the set cells of a grid greedily into larger boxes. GenerateVoxelObject joins the grid
 * checker, the covered box and the output object, then runs Operate, which grows a box from the
 * next set cell it meets and clears the cells it has used. The flags are consumed on the way, so a
 * second run would find nothing to emit.
 */
#include "analysis/nesting/voxel/BBoxMinimizer.h"

#include <stdexcept>

namespace NesterImpl
{
void BBoxMinimizer::_Size()
{
    auto const e = BoxExtents(m_box);
    m_dx = e.x;
    m_dy = e.y;
    m_dz = e.z;
    m_flags.assign(static_cast<std::size_t>(RasterCellCount(m_dx, m_dy, m_dz)), false);
    // Without cells the extents drop to zero too, so the loops in Operate do not run and no index
    // into the empty flags is formed.
    if (m_flags.empty())
        m_dx = m_dy = m_dz = 0;
}

bool BBoxMinimizer::_CheckGrid(M3DBoundingBox<long> box) const
{
    for (long z = box[4]; z < box[5]; ++z)
        for (long y = box[2]; y < box[3]; ++y)
            for (long x = box[0]; x < box[1]; ++x)
                if (!m_flags[_Index(x, y, z)])
                    return false;
    return true;
}

void BBoxMinimizer::Operate()
{
    if (m_output == nullptr)
        throw std::logic_error("box minimizer without output");
    for (long x0 = 0; x0 < m_dx; ++x0)
        for (long y0 = 0; y0 < m_dy; ++y0)
            for (long z0 = 0; z0 < m_dz;)
            {
                if (!m_flags[_Index(x0, y0, z0)])
                {
                    ++z0;
                    continue;
                }
                // The box grows along y only by rows set over the whole x run, and along z only by
                // layers set over the whole x-y rectangle, so it never covers an unset cell. A
                // full 2 x 2 x 1 grid gives x1 = 2, y1 = 2, z1 = 1 and thus one box.
                long x1 = x0 + 1;
                while (x1 < m_dx && m_flags[_Index(x1, y0, z0)])
                    ++x1;
                long y1 = y0 + 1;
                while (y1 < m_dy && _CheckGrid({x0, x1, y1, y1 + 1, z0, z0 + 1}))
                    ++y1;
                long z1 = z0 + 1;
                while (z1 < m_dz && _CheckGrid({x0, x1, y0, y1, z1, z1 + 1}))
                    ++z1;
                for (long z = z0; z < z1; ++z)
                    for (long y = y0; y < y1; ++y)
                        for (long x = x0; x < x1; ++x)
                            m_flags[_Index(x, y, z)] = false;
                m_output->AddVoxels(M3DBoundingBox<long>(m_box[0] + x0, m_box[0] + x1, m_box[2] + y0, m_box[2] + y1,
                                                         m_box[4] + z0, m_box[4] + z1));
                z0 = z1;
            }
}

namespace VoxelizationUtils
{
void GenerateVoxelObject(VoxelObject& object, VoxelRasterFlags const& raster, MMPoint3dIntegerTypes<long> const& extents,
                         MMPoint3dIntegerTypes<long> const& origin, MMPoint3dIntegerTypes<long> const& end)
{
    BBoxMinimizer minimizer(ArrayGridChecker(raster, extents, origin),
                            M3DBoundingBox<long>(origin.x, end.x, origin.y, end.y, origin.z, end.z));
    minimizer.SetOutput(&object);
    minimizer.Operate();
}
} // namespace VoxelizationUtils
} // namespace NesterImpl
