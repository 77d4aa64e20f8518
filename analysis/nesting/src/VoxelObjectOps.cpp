/*
 * Derives new voxel objects from a raster of an existing one: the object grown by a distance on
 * all sides, or the cells it newly covers when shifted by an offset. Both mark the input's boxes
 * in a raster and let a BBoxMinimizer write the output through a checker over that raster. For the
 * shift, PreOperate builds the raster once and GetOutput can then be called for many offsets.
 */
#include "analysis/nesting/voxel/VoxelObjectOps.h"

#include "RasterMarking.h"
#include "analysis/nesting/voxel/BBoxMinimizer.h"

#include <stdexcept>

namespace NesterImpl
{
VoxelObjectExpander::VoxelObjectExpander(VoxelObject& output, VoxelObject const& input, int distance)
    : m_output(output), m_input(input), m_distance(distance)
{
    // The output is emptied at construction, so it must not be the input object, and it stays
    // empty when Operate returns 1.
    m_output._Clear();
}

// Returns 0 on success and 1 for a negative distance, an input without boxes, or grown bounds that
// overflow or are not valid.
int VoxelObjectExpander::Operate()
{
    if (m_distance < 0 || m_input.GetBoxes().empty())
        return 1;
    long const d = m_distance;
    M3DBoundingBox<long> work = m_input.GetBoundingBox();
    for (int k = 0; k < 3; ++k)
    {
        // Boxes lie within the bounds, so this check also covers the plain additions and
        // subtractions of d made for each box below.
        if (__builtin_sub_overflow(work[2 * k], d, &work[2 * k]) || __builtin_add_overflow(work[2 * k + 1], d, &work[2 * k + 1]))
            return 1;
    }
    if (!VoxelObject::IsValid(work))
        return 1;
    MMPoint3dIntegerTypes<long> extents;
    VoxelRasterFlags raster = MakeRaster(work, extents);
    MMPoint3dIntegerTypes<long> const origin(work[0], work[2], work[4]);
    for (auto const& b : m_input)
    {
        // Growing would give it cells: the empty range 4..4 with distance 1 would become 3..5.
        if (b[1] <= b[0] || b[3] <= b[2] || b[5] <= b[4])
            continue; // a box without cells grows nothing
        MarkBox(raster, extents, origin, M3DBoundingBox<long>(b[0] - d, b[1] + d, b[2] - d, b[3] + d, b[4] - d, b[5] + d));
    }
    BBoxMinimizer minimizer(VoxelizationUtils::ArrayGridChecker(raster, extents, origin), work);
    minimizer.SetOutput(&m_output);
    minimizer.Operate();
    return 0;
}

VoxelObjectDeltaCalculator::ArrayGridDeltaChecker::ArrayGridDeltaChecker(VoxelRasterFlags const& raster,
                                                                        MMPoint3dIntegerTypes<long> const& extents,
                                                                        MMPoint3dIntegerTypes<long> const& minimum,
                                                                        MMPoint3dIntegerTypes<long> const& offset)
    : m_raster(raster), m_extents(extents), m_minimum(minimum), m_offset(offset)
{
}

bool VoxelObjectDeltaCalculator::ArrayGridDeltaChecker::_Flag(long x, long y, long z) const
{
    long const i = x - m_minimum.x;
    long const j = y - m_minimum.y;
    long const k = z - m_minimum.z;
    // Cells outside the raster count as empty, which lets callers ask for shifted positions
    // without a range check.
    if (i < 0 || j < 0 || k < 0 || i >= m_extents.x || j >= m_extents.y || k >= m_extents.z)
        return false;
    return m_raster[i + m_extents.x * (j + m_extents.y * k)];
}

bool VoxelObjectDeltaCalculator::ArrayGridDeltaChecker::operator()(long x, long y, long z) const
{
    if (_Flag(x, y, z))
        return false;
    // A cell belongs to the shifted object when the cell one offset back is in the original. With
    // x cells 0 to 3 and offset 1, cell 4 is new because 3 is set, while 1 to 3 were rejected
    // above.
    return _Flag(x - m_offset.x, y - m_offset.y, z - m_offset.z);
}

void VoxelObjectDeltaCalculator::PreOperate()
{
    if (m_input == nullptr)
        throw std::logic_error("delta calculator without input");
    // Cleared before the validity test, so that an input with invalid bounds leaves no earlier
    // raster for GetOutput.
    m_raster.clear();
    m_extents = {};
    auto const box = m_input->GetBoundingBox();
    if (!VoxelObject::IsValid(box))
        return;
    m_raster = MakeRaster(box, m_extents);
    m_minimum = {box[0], box[2], box[4]};
    for (auto const& b : *m_input)
        MarkBox(m_raster, m_extents, m_minimum, b);
}

void VoxelObjectDeltaCalculator::GetOutput(VoxelObject* out, MMPoint3dIntegerTypes<long> offset) const
{
    if (m_raster.empty())
        return;
    // The bounds are read from the input again, so it must not change after PreOperate. New cells
    // can only lie in the shifted bounds.
    auto box = m_input->GetBoundingBox();
    for (int k = 0; k < 3; ++k)
    {
        box[2 * k] += offset[k];
        box[2 * k + 1] += offset[k];
    }
    BBoxMinimizer minimizer(ArrayGridDeltaChecker(m_raster, m_extents, m_minimum, offset), box);
    minimizer.SetOutput(out);
    minimizer.Operate();
}
} // namespace NesterImpl
