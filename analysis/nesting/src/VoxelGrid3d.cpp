/*
 * Lays a grid of equal cells around a box and walks the cells that a triangle reaches. The walk
 * nests the three axes by the triangle's extent: slabs on the shortest, columns inside a slab, and
 * single cells along the longest. For a slab or column the triangle is clipped to the current cell
 * range, and the bounds of the clipped piece give the index range on the next axis. The
 * constructor settles on the first cell, and increment moves on from there until the end state.
 */
#include "analysis/nesting/voxel/VoxelGrid3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{
constexpr double kEpsilon = 0.0003452669770922512;

template <typename T> using Polygon = std::vector<MMPoint3d<T>>;

// Cuts a polygon at the plane where coordinate a equals q and keeps one side, in the same vertex
// order. Vertices within kEpsilon of the plane survive whichever side is kept. Empty input skips
// the loop, so the modulo by n is not taken with zero.
template <typename T> Polygon<T> Clip(Polygon<T> const& in, int a, T q, bool keepUpper)
{
    Polygon<T> out;
    std::size_t const n = in.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        MMPoint3d<T> const& v = in[i];
        MMPoint3d<T> const& w = in[(i + 1) % n];
        if (keepUpper ? v[a] + kEpsilon > q : v[a] - kEpsilon < q)
            out.push_back(v);
        // u is the lower endpoint on a, upper the other one; both are w when they are level.
        bool const vLower = v[a] < w[a];
        MMPoint3d<T> const& u = vLower ? v : w;
        MMPoint3d<T> const& upper = vLower ? w : (v[a] > w[a] ? v : w);
        // A cut point is added only if both ends are clear of the plane, since a nearer end is
        // kept as a vertex anyway. Measuring from the lower end gives the same point whichever way
        // the edge runs: ends at 0 and 4 with q at 1 give t = 0.25.
        if (upper[a] - u[a] > kEpsilon && u[a] + kEpsilon < q && q < upper[a] - kEpsilon)
        {
            T const t = (q - u[a]) / (upper[a] - u[a]);
            out.emplace_back(u.x + t * (upper.x - u.x), u.y + t * (upper.y - u.y), u.z + t * (upper.z - u.z));
        }
    }
    return out;
}
} // namespace

// Gives the bounds of the triangle's part inside lo..hi. If nothing is left the result stays
// inverted, first at infinity and second at minus infinity, which callers detect as first >
// second.
template <typename T>
std::pair<MMPoint3d<T>, MMPoint3d<T>> MTriangleRanges::GetRange(MMPoint3d<T> const& p0, MMPoint3d<T> const& p1,
                                                                MMPoint3d<T> const& p2, MMPoint3d<T> const& lo,
                                                                MMPoint3d<T> const& hi)
{
    T const inf = std::numeric_limits<T>::infinity();
    std::pair<MMPoint3d<T>, MMPoint3d<T>> result{{inf, inf, inf}, {-inf, -inf, -inf}};
    MMPoint3d<T> tMin, tMax;
    for (int a = 0; a < 3; ++a)
    {
        tMin[a] = std::min({p0[a], p1[a], p2[a]});
        tMax[a] = std::max({p0[a], p1[a], p2[a]});
        if (tMax[a] < lo[a] || hi[a] < tMin[a])
            return result;
    }
    Polygon<T> poly{p0, p1, p2};
    for (int a = 0; a < 3; ++a)
    {
        // For a finite triangle an infinite limit fails these comparisons, so open axes are not
        // clipped and infinity stays out of the division in Clip.
        if (tMin[a] <= lo[a])
        {
            poly = Clip(poly, a, lo[a], true);
            if (poly.empty())
                return result;
        }
        if (hi[a] <= tMax[a])
        {
            poly = Clip(poly, a, hi[a], false);
            if (poly.empty())
                return result;
        }
    }
    for (auto const& v : poly)
        for (int a = 0; a < 3; ++a)
        {
            result.first[a] = std::min(result.first[a], v[a]);
            result.second[a] = std::max(result.second[a], v[a]);
        }
    return result;
}

// The template body lives in this source, so other sources can link only to the instantiation made
// here.
template std::pair<MMPoint3d<double>, MMPoint3d<double>> MTriangleRanges::GetRange<double>(
    MMPoint3d<double> const&, MMPoint3d<double> const&, MMPoint3d<double> const&, MMPoint3d<double> const&,
    MMPoint3d<double> const&);

VoxelGrid3d::VoxelGrid3d(Point const& lo, Point const& hi, Point const& cellSize, MMPoint3d<double> const& margins)
    : m_sizes(cellSize), m_margins(margins)
{
    for (int a = 0; a < 3; ++a)
    {
        if (cellSize[a] <= 0)
            throw std::invalid_argument("voxel grid cell size must be positive");
        long const span = hi[a] - lo[a];
        // Rounds up to whole cells, which are then centred on the box: lo 0, hi 10 and cell size 4
        // give 3 cells from -1 to 11. A span of zero or less still gets one cell.
        long count = span / cellSize[a] + (span % cellSize[a] > 0 ? 1 : 0);
        m_counts[a] = std::max(1L, count);
        long const centre = (lo[a] + hi[a]) / 2;
        long const half = (cellSize[a] * m_counts[a]) / 2;
        m_min[a] = centre - half;
        m_max[a] = m_min[a] + cellSize[a] * m_counts[a];
    }
}

// Points outside the grid go to the nearest end cell and NaN goes to 0. The clamp works on the
// double because converting an out-of-range double to long is undefined.
long VoxelGrid3d::IndexOf(double v, int a) const
{
    double const c = std::trunc((v - static_cast<double>(m_min[a])) / static_cast<double>(m_sizes[a]));
    double const top = static_cast<double>(m_counts[a] - 1);
    return static_cast<long>(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, top));
}

template <typename T>
VoxelGrid3d::IntersectedIndicesIterator<T>::IntersectedIndicesIterator(VoxelGrid3d const* grid, MMPoint3d<T> const& p0,
                                                                      MMPoint3d<T> const& p1, MMPoint3d<T> const& p2)
    : m_grid(grid), m_p{p0, p1, p2}
{
    MMPoint3d<T> boxMin, boxMax;
    std::array<T, 3> extent{};
    for (int a = 0; a < 3; ++a)
    {
        boxMin[a] = std::min({p0[a], p1[a], p2[a]}) - grid->m_margins[a];
        boxMax[a] = std::max({p0[a], p1[a], p2[a]}) + grid->m_margins[a];
        extent[a] = boxMax[a] - boxMin[a];
        // IndexOf would pull a triangle outside the grid into an end cell, so it has to be turned
        // away here. Touching the grid limit still counts as reaching it.
        if (static_cast<T>(grid->m_max[a]) < boxMin[a] || boxMax[a] < static_cast<T>(grid->m_min[a]))
        {
            _End();
            return;
        }
    }
    // With the shortest extent outermost there are few slabs and columns to clip for, while steps
    // along the longest axis need no clipping.
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint8_t i, std::uint8_t j) { return extent[i] < extent[j]; });
    int const a0 = m_order[0];
    m_start[a0] = grid->IndexOf(boxMin[a0], a0);
    m_end[a0] = grid->IndexOf(boxMax[a0], a0);
    m_current[a0] = m_start[a0];
    _SettleSlabs(true);
}

template <typename T> void VoxelGrid3d::IntersectedIndicesIterator<T>::_End()
{
    // IndexOf gives no negative index, so -1 cannot be mistaken for a cell.
    m_current = {-1, -1, -1};
}

// The clip box is the current a0 cell plus its margins, open on the other axes. False means that
// the triangle has no part in this slab.
template <typename T> bool VoxelGrid3d::IntersectedIndicesIterator<T>::_SetupSlab(bool widen)
{
    T const inf = std::numeric_limits<T>::infinity();
    int const a0 = m_order[0], a1 = m_order[1];
    MMPoint3d<T> lo{-inf, -inf, -inf}, hi{inf, inf, inf};
    lo[a0] = static_cast<T>(m_grid->m_min[a0] + m_grid->m_sizes[a0] * m_current[a0]) - m_grid->m_margins[a0];
    hi[a0] = static_cast<T>(m_grid->m_min[a0] + m_grid->m_sizes[a0] * (m_current[a0] + 1)) + m_grid->m_margins[a0];
    auto const [rMin, rMax] = MTriangleRanges::GetRange(m_p[0], m_p[1], m_p[2], lo, hi);
    if (rMin[a1] > rMax[a1])
        return false;
    // Widening lets a range that starts on a cell boundary take in the cell below: with minimum 0
    // and size 4, a start at 8 gives index 1 instead of 2.
    m_start[a1] = m_grid->IndexOf(rMin[a1] - (widen ? kEpsilon : 0.0), a1);
    m_end[a1] = m_grid->IndexOf(rMax[a1], a1);
    m_current[a1] = m_start[a1];
    return true;
}

template <typename T> bool VoxelGrid3d::IntersectedIndicesIterator<T>::_SetupColumn(bool widen)
{
    T const inf = std::numeric_limits<T>::infinity();
    MMPoint3d<T> lo{-inf, -inf, -inf}, hi{inf, inf, inf};
    for (int i = 0; i < 2; ++i)
    {
        int const a = m_order[i];
        lo[a] = static_cast<T>(m_grid->m_min[a] + m_grid->m_sizes[a] * m_current[a]) - m_grid->m_margins[a];
        hi[a] = static_cast<T>(m_grid->m_min[a] + m_grid->m_sizes[a] * (m_current[a] + 1)) + m_grid->m_margins[a];
    }
    int const a2 = m_order[2];
    auto const [rMin, rMax] = MTriangleRanges::GetRange(m_p[0], m_p[1], m_p[2], lo, hi);
    if (rMin[a2] > rMax[a2])
        return false;
    m_start[a2] = m_grid->IndexOf(rMin[a2] - (widen ? kEpsilon : 0.0), a2);
    m_end[a2] = m_grid->IndexOf(rMax[a2], a2);
    m_current[a2] = m_start[a2];
    return true;
}

// From the current a0 cell on: the first slab and column with a non-empty range, or the end state.
template <typename T> void VoxelGrid3d::IntersectedIndicesIterator<T>::_SettleSlabs(bool widen)
{
    int const a0 = m_order[0];
    for (;;)
    {
        if (_SetupSlab(widen))
        {
            _SettleColumns(widen);
            return;
        }
        if (m_current[a0] >= m_end[a0])
        {
            _End();
            return;
        }
        ++m_current[a0];
        // Widening holds for the first attempt only, the one the constructor asks for.
        widen = false;
    }
}

// From the current a1 cell of the current slab on; moves on to the next slab when the slab runs out.
template <typename T> void VoxelGrid3d::IntersectedIndicesIterator<T>::_SettleColumns(bool widen)
{
    int const a0 = m_order[0], a1 = m_order[1];
    for (;;)
    {
        if (_SetupColumn(widen))
            return;
        widen = false;
        if (m_current[a1] < m_end[a1])
        {
            ++m_current[a1];
            continue;
        }
        if (m_current[a0] >= m_end[a0])
        {
            _End();
            return;
        }
        // The two settle methods call each other, but m_current[a0] grows before the call, so the
        // depth is bounded by the slabs left. The call leaves a finished state, hence the return
        // right after it.
        ++m_current[a0];
        _SettleSlabs(false);
        return;
    }
}

// Advances like an odometer, innermost axis first. Ranges are recomputed only on a change of
// column or slab, because m_end[a1] and m_end[a2] hold for the current slab and column alone.
template <typename T> void VoxelGrid3d::IntersectedIndicesIterator<T>::increment()
{
    if (AtEnd())
        return;
    int const a0 = m_order[0], a1 = m_order[1], a2 = m_order[2];
    if (m_current[a2] < m_end[a2])
        ++m_current[a2];
    else if (m_current[a1] < m_end[a1])
    {
        ++m_current[a1];
        _SettleColumns(false);
    }
    else if (m_current[a0] < m_end[a0])
    {
        ++m_current[a0];
        _SettleSlabs(false);
    }
    else
        _End();
}

template class VoxelGrid3d::IntersectedIndicesIterator<double>;
