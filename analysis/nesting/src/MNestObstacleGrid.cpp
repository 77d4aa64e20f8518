#include "analysis/nesting/MNestObstacleGrid.h"

#include "analysis/nesting/MNestState.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Cells a box may span before it is tested for every query instead.
constexpr long MaxCellsPerBox = 16;

// floor((v - origin) / cell), from -1 to 2^40, computed without overflow for any long values.
long CellOf(long v, long origin, long cell)
{
    constexpr long Near = 1L << 61;
    constexpr long Highest = 1L << 40;
    if (v > -Near && v < Near && origin > -Near && origin < Near)
    {
        long const offset = v - origin;
        long q = offset / cell;
        if (offset % cell != 0 && offset < 0)
            --q;
        return std::clamp(q, -1L, Highest);
    }
    __int128 const offset = static_cast<__int128>(v) - origin;
    __int128 q = offset / cell;
    if (offset % cell != 0 && offset < 0)
        --q;
    return q < -1 ? -1 : q > Highest ? Highest : static_cast<long>(q);
}
} // namespace

void MNestObstacleGrid::Clear()
{
    _columns = _rows = 0;
    _starts.clear();
    _items.clear();
    _everywhere.clear();
}

void MNestObstacleGrid::Build(MNestState const& state, unsigned long count, long reach)
{
    Clear();
    _reach = std::max(0L, reach);
    count = std::min(count, state.GetPlacementCount());
    std::vector<unsigned long> filed;
    __int128 sizeSum = 0;
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (unsigned long j = 0; j < count; ++j)
    {
        MNestPlacement const& p = state.GetPlacement(j);
        if (!p.placed)
            continue;
        if (p.dx < 0 || p.dy < 0)
        {
            _everywhere.push_back(j);
            continue;
        }
        if (filed.empty())
        {
            xMin = p.x, yMin = p.y, xMax = p.x + p.dx, yMax = p.y + p.dy;
        }
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x + p.dx);
        yMax = std::max(yMax, p.y + p.dy);
        sizeSum += std::max(p.dx, p.dy);
        filed.push_back(j);
    }
    if (filed.empty())
        return;
    // Cells about as wide as a box and the reach, and no more cells than a few per box.
    __int128 const width = static_cast<__int128>(xMax) - xMin + 1,
                   height = static_cast<__int128>(yMax) - yMin + 1;
    if (width > LONG_MAX / 4 || height > LONG_MAX / 4)
    {
        // Coordinates this far apart are tested for every query.
        _everywhere.insert(_everywhere.end(), filed.begin(), filed.end());
        return;
    }
    __int128 cell = sizeSum / static_cast<__int128>(filed.size()) + _reach;
    cell = std::max<__int128>(cell, 1);
    double const maxCells = 4.0 * static_cast<double>(filed.size()) + 16.0;
    double const area = static_cast<double>(width) * static_cast<double>(height);
    if (area / (static_cast<double>(cell) * static_cast<double>(cell)) > maxCells)
        cell = std::max<__int128>(cell, static_cast<__int128>(std::ceil(std::sqrt(area / maxCells))) + 1);
    _x0 = xMin;
    _y0 = yMin;
    // A long, narrow spread needs wider cells still.
    while (((width - 1) / cell + 1) * ((height - 1) / cell + 1) > static_cast<__int128>(2.0 * maxCells) &&
           cell < std::max(width, height))
        cell *= 2;
    _cell = static_cast<long>(cell);
    _columns = static_cast<long>((width - 1) / cell + 1);
    _rows = static_cast<long>((height - 1) / cell + 1);

    // Two rounds over the boxes: count per cell, then file.
    auto const cells = static_cast<unsigned long>(_columns * _rows);
    _starts.assign(cells + 1, 0);
    std::vector<unsigned long> spanned;
    std::vector<long> spans; // c0, c1, r0, r1 per filed box, or nothing for a box tested everywhere
    for (unsigned long j : filed)
    {
        MNestPlacement const& p = state.GetPlacement(j);
        long const c0 = CellOf(p.x, _x0, _cell), c1 = CellOf(p.x + p.dx, _x0, _cell);
        long const r0 = CellOf(p.y, _y0, _cell), r1 = CellOf(p.y + p.dy, _y0, _cell);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > MaxCellsPerBox)
        {
            _everywhere.push_back(j);
            continue;
        }
        spanned.push_back(j);
        spans.insert(spans.end(), {c0, c1, r0, r1});
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c)
                ++_starts[static_cast<unsigned long>(r * _columns + c) + 1];
    }
    for (unsigned long i = 0; i < cells; ++i)
        _starts[i + 1] += _starts[i];
    _items.resize(_starts[cells]);
    std::vector<unsigned long> next(_starts.begin(), _starts.end() - 1);
    for (std::size_t k = 0; k < spanned.size(); ++k)
    {
        long const* s = &spans[4 * k];
        for (long r = s[2]; r <= s[3]; ++r)
            for (long c = s[0]; c <= s[1]; ++c)
                _items[next[static_cast<unsigned long>(r * _columns + c)]++] = spanned[k];
    }
}

bool MNestObstacleGrid::_Span(long v, long size, long origin, long cells, long& first, long& last) const
{
    // A filed box [q, q + qsize] within the reach of [v, v + size] meets [v - reach, v + size + reach].
    long const low = static_cast<long>(std::max<__int128>(static_cast<__int128>(v) - _reach, LONG_MIN));
    long const high = static_cast<long>(
        std::min<__int128>(static_cast<__int128>(v) + std::max(0L, size) + _reach, LONG_MAX));
    first = std::max(0L, CellOf(low, origin, _cell));
    last = std::min(cells - 1, CellOf(high, origin, _cell));
    return first <= last;
}
