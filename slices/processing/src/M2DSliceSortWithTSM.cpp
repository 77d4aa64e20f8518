/*
 * Orders positions into a tour by going from each item to the nearest one not yet visited,
 * starting at item 0. The items are binned into a uniform grid, and the search widens ring by ring
 * around the current cell, so that it seldom has to look at everything. Visited items leave their
 * cell at once, which keeps later searches short. At least one position is required, because item
 * 0 is taken unconditionally.
 */
#include "slices/processing/M2DSliceSortWithTSM.h"

namespace M2DSliceUtilities::detail
{
std::vector<std::size_t> GridTour(std::vector<std::pair<double, double>> const& pos)
{
    std::size_t const m = pos.size();
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (auto const& p : pos)
    {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    double const w = std::max(maxX - minX, 1.0), h = std::max(maxY - minY, 1.0);
    // For 200 items on a 100 by 100 area this gives sqrt(2 * 10000 / 200) = 10, hence 11 cells per
    // axis.
    double cell = std::sqrt(2.0 * w * h / double(m)); // about two items per cell
    // The lower bounds hold the grid to about 4097 cells per axis, however long and thin the
    // extent is.
    cell = std::max({cell, w / 4096.0, h / 4096.0, 1e-9});
    std::int64_t const nx = std::int64_t(w / cell) + 1, ny = std::int64_t(h / cell) + 1;
    auto cellOf = [&](std::size_t i) {
        std::int64_t const cx = std::min<std::int64_t>(nx - 1, std::int64_t((pos[i].first - minX) / cell));
        std::int64_t const cy = std::min<std::int64_t>(ny - 1, std::int64_t((pos[i].second - minY) / cell));
        return std::pair<std::int64_t, std::int64_t>(cx, cy);
    };
    // Cells as ranges of one index array; removal swaps the item to its cell's end.
    std::vector<std::size_t> start(std::size_t(nx * ny) + 1, 0), count(std::size_t(nx * ny), 0);
    // Counts are stored one place up, so that the running sum turns them into first slots: counts
    // 2, 0, 3 give starts 0, 2, 2, 5.
    std::vector<std::size_t> cellIndex(m);
    for (std::size_t i = 0; i < m; ++i)
    {
        auto const c = cellOf(i);
        cellIndex[i] = std::size_t(c.second * nx + c.first);
        ++start[cellIndex[i] + 1];
    }
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<std::size_t> slots(m), where(m);
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < m; ++i)
        {
            where[i] = fill[cellIndex[i]]++;
            slots[where[i]] = i;
        }
    }
    for (std::size_t c = 0; c < count.size(); ++c)
        count[c] = start[c + 1] - start[c];
    // With slots 4, 7, 9 in a cell, removing 4 leaves 9, 7, 4 and a count of 2. The scan stops at
    // the count and no longer sees 4, while `where` stays the inverse of `slots`.
    auto remove = [&](std::size_t i) {
        std::size_t const c = cellIndex[i];
        std::size_t const lastSlot = start[c] + count[c] - 1;
        std::size_t const other = slots[lastSlot];
        std::swap(slots[where[i]], slots[lastSlot]);
        where[other] = where[i];
        where[i] = lastSlot;
        --count[c];
    };

    std::vector<std::size_t> tour;
    tour.reserve(m);
    tour.push_back(0);
    remove(0);
    // This many rings reach the whole grid from any cell, so an item is found as long as one
    // remains.
    std::int64_t const maxRing = std::max(nx, ny);
    while (tour.size() < m)
    {
        std::size_t const cur = tour.back();
        auto const [cx, cy] = cellOf(cur);
        std::size_t best = m;
        double bestD = std::numeric_limits<double>::infinity();
        // With cell size 10 and a best distance of 12, ring 2 is still searched (100 against 144)
        // and ring 3 is not (400).
        for (std::int64_t r = 0; r <= maxRing; ++r)
        {
            // Items of ring r lie at least (r - 1) cells away: stop once that exceeds the best found.
            if (best != m && double(r - 1) * cell > 0 && double(r - 1) * double(r - 1) * cell * cell > bestD)
                break;
            for (std::int64_t y = cy - r; y <= cy + r; ++y)
            {
                if (y < 0 || y >= ny)
                    continue;
                bool const edgeRow = (y == cy - r || y == cy + r);
                // Inner rows touch only the ring's left and right columns; ring 0 needs step 1, as
                // a step of 0 would never end.
                for (std::int64_t x = cx - r; x <= cx + r; x += (edgeRow || r == 0) ? 1 : 2 * r)
                {
                    if (x < 0 || x >= nx)
                        continue;
                    std::size_t const c = std::size_t(y * nx + x);
                    for (std::size_t s = start[c]; s < start[c] + count[c]; ++s)
                    {
                        std::size_t const j = slots[s];
                        double const dx = pos[j].first - pos[cur].first, dy = pos[j].second - pos[cur].second;
                        double const d = dx * dx + dy * dy;
                        // Ties go to the lower index, so the slot order that removals shuffle does
                        // not influence the tour.
                        if (d < bestD || (d == bestD && j < best))
                        {
                            bestD = d;
                            best = j;
                        }
                    }
                }
            }
        }
        tour.push_back(best);
        remove(best);
    }
    return tour;
}
} // namespace M2DSliceUtilities::detail
