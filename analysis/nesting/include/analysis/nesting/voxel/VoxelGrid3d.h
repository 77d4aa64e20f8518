#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <array>
#include <cstdint>
#include <utility>

/// Clipping of a triangle to a box.
class MTriangleRanges
{
public:
    /// The bounds (minimum point, maximum point) of the part of triangle (p0, p1, p2) inside the box
    /// [lo, hi]; minimum +inf and maximum -inf when the triangle does not reach the box. Crossings are
    /// interpolated from the lower endpoint, so triangles sharing an edge agree on it.
    template <typename T>
    static std::pair<MMPoint3d<T>, MMPoint3d<T>> GetRange(MMPoint3d<T> const& p0, MMPoint3d<T> const& p1,
                                                          MMPoint3d<T> const& p2, MMPoint3d<T> const& lo,
                                                          MMPoint3d<T> const& hi);
};

/// A box of equal cells in world coordinates (internal units). Cell c on axis a spans
/// [minimum + size * c, minimum + size * (c + 1)].
class VoxelGrid3d
{
public:
    using Point = MMPoint3dIntegerTypes<long>;

    /// The grid over the box (lo, hi) with the given cell sizes (all > 0) and margins: count = (hi - lo)
    /// / size rounded up, at least 1, centred on the box. Throws std::invalid_argument for a size <= 0.
    VoxelGrid3d(Point const& lo, Point const& hi, Point const& cellSize, MMPoint3d<double> const& margins = {});

    Point GetCounts() const { return m_counts; }
    Point GetCellSizes() const { return m_sizes; }
    Point GetMinimum() const { return m_min; }
    Point GetMaximum() const { return m_max; }
    MMPoint3d<double> GetMargins() const { return m_margins; }

    /// Cell index of coordinate v on axis a, truncated and clamped to the grid.
    long IndexOf(double v, int axis) const;

    /// The cells whose slab and column meet a triangle, each once, the axis of the triangle's smallest
    /// extent outermost. The caller reads `Current()` until it is (-1, -1, -1).
    template <typename T> class IntersectedIndicesIterator
    {
    public:
        IntersectedIndicesIterator(VoxelGrid3d const* grid, MMPoint3d<T> const& p0, MMPoint3d<T> const& p1,
                                   MMPoint3d<T> const& p2);
        void increment();
        Point Current() const { return {m_current[0], m_current[1], m_current[2]}; }
        bool AtEnd() const { return m_current[0] == -1 && m_current[1] == -1 && m_current[2] == -1; }
        std::array<std::uint8_t, 3> GetAxisOrder() const { return m_order; }

    private:
        bool _SetupSlab(bool widen);
        bool _SetupColumn(bool widen);
        void _SettleSlabs(bool widen);
        void _SettleColumns(bool widen);
        void _End();

        VoxelGrid3d const* m_grid;
        std::array<std::uint8_t, 3> m_order{0, 1, 2};
        MMPoint3d<T> m_p[3];
        std::array<long, 3> m_start{};
        std::array<long, 3> m_end{};
        std::array<long, 3> m_current{};
    };

    /// The cells a segment passes through, in order from its start. The cell left current by the
    /// constructor is the first; `AtEnd()` once the segment has left the grid or reached its end.
    template <typename T> class IntersectedByEdgeIndicesIterator
    {
    public:
        IntersectedByEdgeIndicesIterator(VoxelGrid3d const* grid, MMPoint3d<T> const& from, MMPoint3d<T> const& to);
        void increment();
        Point Current() const { return {m_current[0], m_current[1], m_current[2]}; }
        bool AtEnd() const;

    private:
        bool _Inside() const;
        void _End();

        VoxelGrid3d const* m_grid;
        T m_parameter = 0;
        MMPoint3d<T> m_a;
        MMPoint3d<T> m_b;
        std::array<long, 3> m_current{};
    };

private:
    Point m_counts;
    Point m_sizes;
    Point m_min;
    Point m_max;
    MMPoint3d<double> m_margins;
};
