/*
 * Describes containers whose size depends on a level: a higher level gives more room, and
 * GetHeightLayer yields the slab of voxels that separates a level from the one below. The plain
 * box, and the cylinder when its height is minimised, grow along z. The multipurpose box is full
 * at its top level and has its walls pulled inward in turn through MovingWall. Bounds are stored
 * as minimum and maximum per axis, the maximum being exclusive.
 */
#include "analysis/nesting/voxel/Container.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace NesterImpl
{
namespace
{
int ClampLevel(int level, int maximum)
{
    // The inner max keeps the range valid, since std::clamp is undefined when its upper bound lies
    // below the lower one.
    return std::clamp(level, 0, std::max(0, maximum));
}
int ToInt(long v)
{
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}
} // namespace

M3DBoundingBox<long> BoxContainer::GetDimensions(int level)
{
    long const h = ClampLevel(level, GetMaximalHeight());
    return {0, m_size.x, 0, m_size.y, 0, std::min(h, m_size.z)};
}

void BoxContainer::GetHeightLayer(VoxelObject& out, int level)
{
    if (level <= 0 || level > m_size.z)
        return;
    out.AddVoxels(M3DBoundingBox<long>(0, m_size.x, 0, m_size.y, level - 1, level));
}

int BoxContainer::GetMaximalHeight()
{
    return ToInt(m_size.z);
}

MovingWall::MovingWall(EWallName n) : name(n)
{
    // The side selects the bound that moves, 0 for the minimum and 1 for the maximum, and the step
    // points into the box: XMax lowers box[1] by 1 per move.
    switch (n)
    {
    case EWallName::XMin: side = 0, step = {1, 0, 0}, axis = 0; break;
    case EWallName::XMax: side = 1, step = {-1, 0, 0}, axis = 0; break;
    case EWallName::YMax: side = 1, step = {0, -1, 0}, axis = 1; break;
    case EWallName::YMin: side = 0, step = {0, 1, 0}, axis = 1; break;
    case EWallName::ZMin: side = 0, step = {0, 0, 1}, axis = 2; break;
    case EWallName::ZMax: side = 1, step = {0, 0, -1}, axis = 2; break;
    }
}

EWallType MovingWall::GetWallType() const
{
    switch (name)
    {
    case EWallName::YMax:
    case EWallName::YMin: return EWallType::Y;
    case EWallName::ZMin:
    case EWallName::ZMax: return EWallType::Z;
    default: return EWallType::X;
    }
}

long MovingWall::GetMaxNumLayers(M3DBoundingBox<long> const& box) const
{
    if (axis < 0 || axis > 2)
        return 0;
    return std::labs(box[2 * axis + 1] - box[2 * axis]);
}

void MovingWall::ResizeContainerBox(M3DBoundingBox<long>& box) const
{
    if (side != 0 && side != 1)
        return;
    for (int k = 0; k < 3; ++k)
        box[2 * k + side] += step[k];
}

void MovingWall::GetNextLayer(M3DBoundingBox<long>& out, M3DBoundingBox<long> const& box) const
{
    if (side != 0 && side != 1)
        return;
    // The slab is one voxel thick and lies against the wall, because the opposite bound is pulled
    // over by n - 1. For 0 to 10 on x, XMin gives 0 to 1 and XMax gives 9 to 10.
    long const n = GetMaxNumLayers(box);
    out = box;
    int const replaced = side == 0 ? 1 : 0; // side 0 moves the maxima, side 1 the minima
    for (int k = 0; k < 3; ++k)
        out[2 * k + replaced] = box[2 * k + replaced] - (n - 1) * step[k];
}

template <bool XMin, bool XMax, bool YMin, bool YMax, bool ZMin, bool ZMax>
BoxContainerMultipurpose<XMin, XMax, YMin, YMax, ZMin, ZMax>::BoxContainerMultipurpose(MMPoint3dIntegerTypes<long> const& size)
    : m_box(0, size.x, 0, size.y, 0, size.z)
{
    bool const flags[6] = {XMin, XMax, YMin, YMax, ZMin, ZMax};
    EWallName const names[6] = {EWallName::XMin, EWallName::XMax, EWallName::YMin,
                                EWallName::YMax, EWallName::ZMin, EWallName::ZMax};
    for (int i = 0; i < 6; ++i)
        if (flags[i])
            m_walls.push_back(std::make_shared<MovingWall>(names[i]));
}

template <bool XMin, bool XMax, bool YMin, bool YMax, bool ZMin, bool ZMax>
int BoxContainerMultipurpose<XMin, XMax, YMin, YMax, ZMin, ZMax>::GetMaximalHeight()
{
    // Keyed by axis, so two opposite walls count their shared extent once: XMin and XMax on a
    // width of 10 give 10 layers, not 20.
    std::map<EWallType, long> layers;
    for (auto const& w : m_walls)
        layers.emplace(w->GetWallType(), w->GetMaxNumLayers(m_box));
    long sum = 0;
    for (auto const& [type, n] : layers)
        sum += n;
    return ToInt(sum);
}

template <bool XMin, bool XMax, bool YMin, bool YMax, bool ZMin, bool ZMax>
M3DBoundingBox<long> BoxContainerMultipurpose<XMin, XMax, YMin, YMax, ZMin, ZMax>::GetDimensions(int level)
{
    if (m_walls.empty())
        return m_box;
    int const m = GetMaximalHeight();
    int const h = ClampLevel(level, m);
    long const n = static_cast<long>(m_walls.size());
    M3DBoundingBox<long> box = m_box;
    // Level m is the full box, and each level below it moves wall i % n one voxel inward. With
    // XMax and YMax on 4 x 3, m is 7; level 5 applies i = 7 to YMax and i = 6 to XMax, which
    // leaves 3 x 2.
    for (long i = m; i > h; --i)
        m_walls[static_cast<std::size_t>(i % n)]->ResizeContainerBox(box);
    // Walls that passed each other leave nothing usable on that axis.
    for (int k = 0; k < 3; ++k)
        if (box[2 * k + 1] < box[2 * k])
            box[2 * k + 1] = box[2 * k];
    return box;
}

template <bool XMin, bool XMax, bool YMin, bool YMax, bool ZMin, bool ZMax>
void BoxContainerMultipurpose<XMin, XMax, YMin, YMax, ZMin, ZMax>::GetHeightLayer(VoxelObject& out, int level)
{
    if (m_walls.empty() || level <= 0 || level > GetMaximalHeight())
        return;
    M3DBoundingBox<long> const box = GetDimensions(level);
    // The same modulo as in GetDimensions picks the wall that moves between this level and the one
    // below. If the two differed, the slab would not match the shrinking box.
    auto const& wall = m_walls[static_cast<std::size_t>(level % static_cast<long>(m_walls.size()))];
    // One axis can be used up before the level reaches 0. With n = 0 the slab would come out one
    // voxel thick and outside the box.
    if (wall->GetMaxNumLayers(box) == 0)
        return;
    M3DBoundingBox<long> slab;
    wall->GetNextLayer(slab, box);
    out.AddVoxels(slab);
}

// The member templates are defined in this source file, so a wall combination used elsewhere needs
// its own line here to link.
template class BoxContainerMultipurpose<false, false, false, false, false, false>;
template class BoxContainerMultipurpose<true, false, false, false, false, false>;
template class BoxContainerMultipurpose<false, true, false, false, false, false>;
template class BoxContainerMultipurpose<false, false, true, false, false, false>;
template class BoxContainerMultipurpose<false, false, false, true, false, false>;
template class BoxContainerMultipurpose<false, false, false, false, true, false>;
template class BoxContainerMultipurpose<false, false, false, false, false, true>;
template class BoxContainerMultipurpose<true, false, true, false, false, false>;
template class BoxContainerMultipurpose<false, true, false, true, false, false>;
template class BoxContainerMultipurpose<false, true, false, false, false, true>;
template class BoxContainerMultipurpose<false, false, false, true, false, true>;
template class BoxContainerMultipurpose<false, true, false, true, false, true>;
template class BoxContainerMultipurpose<true, true, true, true, false, false>;

// The width is cut to whole voxels, so a radius of 2.75 gives 5. m_sizeY copies m_sizeX, which
// therefore has to be declared first in the class.
CylindricalContainer::CylindricalContainer(double radius, long height, bool minimiseHeight)
    : m_radius(radius), m_sizeX(static_cast<long>(2.0 * radius)), m_sizeY(m_sizeX), m_height(height),
      m_minimiseHeight(minimiseHeight)
{
}

M3DBoundingBox<long> CylindricalContainer::GetDimensions(int level)
{
    if (!m_minimiseHeight)
        return {0, m_sizeX, 0, m_sizeY, 0, m_height};
    long const h = ClampLevel(level, GetMaximalHeight());
    return {0, m_sizeX, 0, m_sizeY, 0, std::min(h, m_height)};
}

void CylindricalContainer::GetBorders(VoxelObject& out)
{
    double const cx = static_cast<double>(m_sizeX) * 0.5;
    double const cy = static_cast<double>(m_sizeY) * 0.5;
    double const r2 = m_radius * m_radius;
    // A column is blocked over the full height as soon as one of its corners lies outside the
    // circle. Radius 2 gives a 4 x 4 grid: cell (0, 1) has a corner at squared distance 5 > 4 and
    // is blocked, while cell (1, 1) stays free.
    for (long i = 0; i < m_sizeX; ++i)
        for (long j = 0; j < m_sizeY; ++j)
        {
            long const corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
            for (auto const& c : corners)
            {
                double const dx = static_cast<double>(c[0]) - cx;
                double const dy = static_cast<double>(c[1]) - cy;
                if (dx * dx + dy * dy > r2)
                {
                    out.AddVoxels(M3DBoundingBox<long>(i, i + 1, j, j + 1, 0, m_height));
                    break;
                }
            }
        }
}

void CylindricalContainer::GetHeightLayer(VoxelObject& out, int level)
{
    if (!m_minimiseHeight || level <= 0 || level > m_height)
        return;
    out.AddVoxels(M3DBoundingBox<long>(0, m_sizeX, 0, m_sizeY, level - 1, level));
}

int CylindricalContainer::GetMaximalHeight()
{
    return ToInt(m_height);
}
} // namespace NesterImpl
