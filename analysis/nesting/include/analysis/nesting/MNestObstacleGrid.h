#pragma once

#include <vector>

class MNestState;

/// The boxes a pass of the bounding-box nester starts with, filed by footprint in a uniform grid, so that
/// a proposed position is tested against its neighbours instead of against every box placed so far. The
/// grid only narrows the candidates: the caller still tests each of them exactly.
class MNestObstacleGrid
{
public:
    /// Files the placed boxes of `state` at positions below `count`; `reach` is the XY distance within
    /// which two boxes may collide (a negative one counts as 0).
    void Build(MNestState const& state, unsigned long count, long reach);
    /// Files nothing.
    void Clear();

    /// Calls `test(j)` for every filed box j whose footprint comes within the reach of the footprint
    /// [x, x + dx] x [y, y + dy], some of them more than once, until a call answers true; returns whether
    /// one did.
    template <class Test> bool AnyNear(long x, long y, long dx, long dy, Test&& test) const
    {
        for (unsigned long j : _everywhere)
            if (test(j))
                return true;
        if (_items.empty())
            return false;
        long c0, c1, r0, r1;
        if (!_Span(x, dx, _x0, _columns, c0, c1) || !_Span(y, dy, _y0, _rows, r0, r1))
            return false;
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c)
            {
                auto const cell = static_cast<unsigned long>(r * _columns + c);
                for (unsigned long k = _starts[cell]; k < _starts[cell + 1]; ++k)
                    if (test(_items[k]))
                        return true;
            }
        return false;
    }

private:
    // The cells [first, last] that [v - reach, v + size + reach] meets along an axis starting at `origin`
    // with `cells` cells; false when it meets none.
    bool _Span(long v, long size, long origin, long cells, long& first, long& last) const;

    long _reach = 0;
    long _cell = 1;
    long _x0 = 0, _y0 = 0;
    long _columns = 0, _rows = 0;
    std::vector<unsigned long> _starts; // per cell, where its boxes begin in _items; one more at the end
    std::vector<unsigned long> _items;
    // Boxes that would span too many cells (or have no proper footprint): tested for every query.
    std::vector<unsigned long> _everywhere;
};
