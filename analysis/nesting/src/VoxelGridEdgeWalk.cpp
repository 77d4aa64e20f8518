/*
 * Walks the grid cells along a segment, crossing one cell face at a time. The constructor finds
 * the cell of the start point; increment works out where the segment meets the next boundary on
 * the three axes and steps over the nearest. The walk ends when that crossing lies past the end
 * point or the step leaves the grid.
 */
#include "analysis/nesting/voxel/VoxelGrid3d.h"

#include <limits>

namespace
{
constexpr long kEnded = std::numeric_limits<long>::max();
// Segments shorter than this (squared, in internal units) end the walk at once.
constexpr double kMinSquaredLength = 0.0003452669770922512;
} // namespace

template <typename T>
VoxelGrid3d::IntersectedByEdgeIndicesIterator<T>::IntersectedByEdgeIndicesIterator(VoxelGrid3d const* grid,
                                                                                   MMPoint3d<T> const& from,
                                                                                   MMPoint3d<T> const& to)
    : m_grid(grid), m_a(from), m_b(to)
{
    for (int a = 0; a < 3; ++a)
    {
        T const g = static_cast<T>(grid->m_min[a]);
        // The index is not capped at the upper end, so _Inside has to be asked before the cell is
        // used.
        m_current[a] = from[a] < g ? 0 : static_cast<long>((from[a] - g) / static_cast<T>(grid->m_sizes[a]));
    }
    while (!AtEnd() && !_Inside())
        increment();
}

template <typename T> bool VoxelGrid3d::IntersectedByEdgeIndicesIterator<T>::AtEnd() const
{
    return m_current[0] == kEnded && m_current[1] == kEnded && m_current[2] == kEnded;
}

template <typename T> bool VoxelGrid3d::IntersectedByEdgeIndicesIterator<T>::_Inside() const
{
    for (int a = 0; a < 3; ++a)
        if (m_current[a] < 0 || m_current[a] >= m_grid->m_counts[a])
            return false;
    return true;
}

template <typename T> void VoxelGrid3d::IntersectedByEdgeIndicesIterator<T>::_End()
{
    m_current = {kEnded, kEnded, kEnded};
}

template <typename T> void VoxelGrid3d::IntersectedByEdgeIndicesIterator<T>::increment()
{
    if (AtEnd())
        return;
    T d[3];
    T len2 = 0;
    for (int a = 0; a < 3; ++a)
    {
        d[a] = m_b[a] - m_a[a];
        len2 += d[a] * d[a];
    }
    if (len2 < static_cast<T>(kMinSquaredLength))
    {
        _End();
        return;
    }
    T t[3];
    for (int a = 0; a < 3; ++a)
    {
        // 2 stands for no crossing, since the segment runs from parameter 0 to 1.
        t[a] = 2;
        if (d[a] == 0)
            continue;
        // Moving up meets the cell's upper face, moving down its lower one. With minimum 0 and
        // size 4, going from 1 to 9 in cell 0 gives boundary 4 and v = 0.375.
        long const i = d[a] > 0 ? m_current[a] + 1 : m_current[a];
        T const boundary = static_cast<T>(i) * static_cast<T>(m_grid->m_sizes[a]) + static_cast<T>(m_grid->m_min[a]);
        T const v = (boundary - m_a[a]) / d[a];
        if (v > 0 && v < 2)
            t[a] = v;
    }
    // On a tie x goes before y and y before z, so a segment through a cell edge still crosses one
    // face per step.
    bool const yFirst = t[1] > 0 && t[1] < t[0];
    T const txy = yFirst ? t[1] : t[0];
    bool const zFirst = t[2] > 0 && t[2] < txy;
    T const next = zFirst ? t[2] : txy;
    int const axis = zFirst ? 2 : (yFirst ? 1 : 0);
    if (next > 1 || d[axis] == 0)
    {
        _End();
        return;
    }
    m_parameter = next;
    m_current[axis] += d[axis] > 0 ? 1 : -1;
    if (!_Inside())
        _End();
}

template class VoxelGrid3d::IntersectedByEdgeIndicesIterator<double>;
