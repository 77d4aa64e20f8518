/*
 * Keeps a voxel object as a list of boxes with half-open ranges, plus a bounding box and a cell
 * count that must change together with the list. A single box, or an object whose bounds lie
 * apart, is simply appended. Objects that may overlap, and projections, are marked in a raster
 * from which a new object is generated, so shared cells are marked once; the result is built aside
 * and moved in last.
 */
#include "analysis/nesting/voxel/VoxelObject.h"

#include "RasterMarking.h"
#include "analysis/nesting/voxel/BBoxMinimizer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace NesterImpl
{
namespace
{
long CellsOf(M3DBoundingBox<long> const& b)
{
    auto const e = BoxExtents(b);
    long xy = 0;
    long all = 0;
    if (__builtin_mul_overflow(std::labs(e.x), std::labs(e.y), &xy) || __builtin_mul_overflow(xy, std::labs(e.z), &all))
        throw std::length_error("voxel object larger than 2^31 - 1 cells");
    return all;
}

// Needs volume in 0 to INT_MAX; comparing with the room left keeps the test itself from
// overflowing.
void AddVolume(long& volume, long cells)
{
    if (cells > INT_MAX - volume)
        throw std::length_error("voxel object larger than 2^31 - 1 cells");
    volume += cells;
}

bool Apart(M3DBoundingBox<long> const& a, M3DBoundingBox<long> const& b)
{
    // The comparison is strict: 0..2 and 3..5 are apart, but 0..2 and 2..4 touch and are not, so
    // touching objects go through the raster.
    for (int k = 0; k < 3; ++k)
        if (a[2 * k + 1] < b[2 * k] || b[2 * k + 1] < a[2 * k])
            return true;
    return false;
}

void Grow(M3DBoundingBox<long>& into, M3DBoundingBox<long> const& b)
{
    for (int k = 0; k < 3; ++k)
    {
        into[2 * k] = std::min(into[2 * k], b[2 * k]);
        into[2 * k + 1] = std::max(into[2 * k + 1], b[2 * k + 1]);
    }
}
} // namespace

// The box must share no cell with the boxes already held, since its full count is added without a
// test for overlap.
void VoxelObject::AddVoxels(Box const& box)
{
    // The sum is checked on a copy, so a throw at the limit leaves list, bounds and volume as they
    // were.
    long volume = m_volume;
    AddVolume(volume, CellsOf(box));
    m_boxes.push_back(box);
    Grow(m_boundingBox, box);
    m_volume = volume;
}

void VoxelObject::AddVoxels(VoxelObject const& other)
{
    if (&other == this)
        return;
    if (!IsValid(m_boundingBox) || !IsValid(other.m_boundingBox) || Apart(m_boundingBox, other.m_boundingBox))
    {
        long volume = m_volume;
        AddVolume(volume, other.m_volume);
        m_boxes.insert(m_boxes.end(), other.m_boxes.begin(), other.m_boxes.end());
        Grow(m_boundingBox, other.m_boundingBox);
        m_volume = volume;
        return;
    }
    Box all = m_boundingBox;
    Grow(all, other.m_boundingBox);
    MMPoint3dIntegerTypes<long> extents;
    VoxelRasterFlags raster = MakeRaster(all, extents);
    MMPoint3dIntegerTypes<long> const origin(all[0], all[2], all[4]);
    for (VoxelObject const* object : {static_cast<VoxelObject const*>(this), &other})
        for (auto const& b : object->m_boxes)
            MarkBox(raster, extents, origin, b);
    VoxelObject merged;
    VoxelizationUtils::GenerateVoxelObject(merged, raster, extents, origin, origin + extents);
    *this = std::move(merged);
}

void VoxelObject::_Clear()
{
    m_boxes.clear();
    m_boundingBox = Box();
    m_volume = 0;
}

void VoxelObject::CutWithBoundingBox(Box const& cut)
{
    auto cutBox = [&cut](Box& b) {
        for (int k = 0; k < 3; ++k)
        {
            if (cut[2 * k + 1] < b[2 * k] || b[2 * k + 1] < cut[2 * k])
            {
                b[2 * k] = Box()[2 * k];
                b[2 * k + 1] = Box()[2 * k + 1];
                continue;
            }
            // Limits 0..10 cut with 4..20 become 4..10; ranges that only touch, 0..4 and 4..9,
            // become the empty 4..4.
            b[2 * k] = std::max(b[2 * k], cut[2 * k]);
            b[2 * k + 1] = std::min(b[2 * k + 1], cut[2 * k + 1]);
        }
    };
    std::vector<Box> kept;
    long volume = 0;
    for (Box b : m_boxes)
    {
        cutBox(b);
        if (!IsValid(b))
            continue;
        volume += CellsOf(b); // never more than before the cut
        kept.push_back(b);
    }
    m_boxes = std::move(kept);
    m_volume = volume;
    // The bounds are cut directly instead of being rebuilt from the kept boxes: boxes 0..2 and
    // 8..10 cut with 1..7 leave 1..2, but bounds of 1..7.
    cutBox(m_boundingBox);
}

void VoxelObject::ProjectOnXYPlane()
{
    if (m_boxes.empty() || !IsValid(m_boundingBox))
        return;
    Box const flat(m_boundingBox[0], m_boundingBox[1], m_boundingBox[2], m_boundingBox[3], m_boundingBox[4],
                   m_boundingBox[4] + 1);
    MMPoint3dIntegerTypes<long> extents;
    VoxelRasterFlags raster = MakeRaster(flat, extents);
    MMPoint3dIntegerTypes<long> const origin(flat[0], flat[2], flat[4]);
    // Boxes without height cast no shadow; stacked boxes mark the same cells of the single layer.
    for (auto const& b : m_boxes)
        if (b[4] < b[5])
            MarkBox(raster, extents, origin, Box(b[0], b[1], b[2], b[3], flat[4], flat[5]));
    VoxelObject projected;
    VoxelizationUtils::GenerateVoxelObject(projected, raster, extents, origin, origin + extents);
    *this = std::move(projected);
}
} // namespace NesterImpl
