/*
 * Tells whether any two segments of a set cross, overlap, or touch other than at a common end
 * point. HasCrossingSegments computes the bounding box and passes all indices to CheckCells, which
 * sorts them into a grid and compares only segments that share a cell, going deeper into crowded
 * cells. The pair test, Conflict, works on integers alone, so its result does not depend on
 * rounding; doubles serve only to choose cells.
 */
#include "VoronoiKit.h"

#include <algorithm>
#include <cmath>

namespace CenterLine2D
{
namespace
{
using Wide = __int128;

// Sign of the cross product: 1 if c is left of a-b, -1 if right, 0 if collinear. For (0,0), (4,0)
// and (0,3) it is 4 * 3 - 0 = 12, so 1. The products need 128 bits, but the differences are formed
// in 64 bits first and must fit there.
int Orient(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx, std::int64_t cy)
{
    Wide const v = Wide(bx - ax) * Wide(cy - ay) - Wide(by - ay) * Wide(cx - ax);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// p lies on the closed segment a-b, given that it is collinear with it.
bool WithinBox(KitSegment const& s, std::int64_t px, std::int64_t py)
{
    return std::min(s.x0, s.x1) <= px && px <= std::max(s.x0, s.x1) && std::min(s.y0, s.y1) <= py &&
           py <= std::max(s.y0, s.y1);
}

bool IsEndPoint(KitSegment const& s, std::int64_t px, std::int64_t py)
{
    return (s.x0 == px && s.y0 == py) || (s.x1 == px && s.y1 == py);
}

// The two segments meet other than in a shared end point.
bool Conflict(KitSegment const& a, KitSegment const& b)
{
    // The comparisons are strict, so boxes that merely touch go on to the exact tests.
    if (std::max(a.x0, a.x1) < std::min(b.x0, b.x1) || std::max(b.x0, b.x1) < std::min(a.x0, a.x1) ||
        std::max(a.y0, a.y1) < std::min(b.y0, b.y1) || std::max(b.y0, b.y1) < std::min(a.y0, a.y1))
        return false;
    int const o1 = Orient(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0);
    int const o2 = Orient(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
    int const o3 = Orient(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0);
    int const o4 = Orient(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
    // Each segment has its ends strictly on opposite sides of the other, which is a proper
    // crossing.
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    if (o1 == 0 && o2 == 0)
    {
        // Collinear: overlapping in more than one point is a conflict.
        bool const useX = a.x0 != a.x1;
        // A vertical segment has no extent in x, so its overlap is measured in y.
        std::int64_t const a0 = useX ? a.x0 : a.y0, a1 = useX ? a.x1 : a.y1;
        std::int64_t const b0 = useX ? b.x0 : b.y0, b1 = useX ? b.x1 : b.y1;
        // Ranges 0 to 5 and 3 to 8 give lo = 3 and hi = 5, a conflict; 0 to 5 and 5 to 8 give lo =
        // hi = 5, a single common point, which is none.
        std::int64_t const lo = std::max(std::min(a0, a1), std::min(b0, b1));
        std::int64_t const hi = std::min(std::max(a0, a1), std::max(b0, b1));
        return hi > lo;
    }
    // From here on only touching is left: an end of one segment lies on the other without being
    // one of its ends.
    if (o1 == 0 && WithinBox(a, b.x0, b.y0) && !IsEndPoint(a, b.x0, b.y0))
        return true;
    if (o2 == 0 && WithinBox(a, b.x1, b.y1) && !IsEndPoint(a, b.x1, b.y1))
        return true;
    if (o3 == 0 && WithinBox(b, a.x0, a.y0) && !IsEndPoint(b, a.x0, a.y0))
        return true;
    if (o4 == 0 && WithinBox(b, a.x1, a.y1) && !IsEndPoint(b, a.x1, a.y1))
        return true;
    return false;
}
} // namespace

namespace
{
struct Box
{
    std::int64_t minX, minY, maxX, maxY;
};

bool Pairwise(std::vector<KitSegment> const& segments, std::vector<std::uint32_t> const& ids)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            if (Conflict(segments[ids[i]], segments[ids[j]]))
                return true;
    return false;
}

// Buckets the segments by the cells of a uniform grid over the box that their boxes overlap, and checks
// every cell, splitting crowded cells again.
bool CheckCells(std::vector<KitSegment> const& segments, std::vector<std::uint32_t> const& ids, Box const& box,
                int depth)
{
    std::size_t const n = ids.size();
    // Up to 16 segments mean at most 120 pairs, cheaper than a grid. The depth limit bounds the
    // recursion when splitting does not thin out the cells.
    if (n <= 16 || depth >= 8)
        return Pairwise(segments, ids);
    // The square root gives about as many cells as segments: 100 segments make a grid of 10 by 10.
    std::int64_t const grid = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(double(n))), 2, 1024);
    // Adding 1 keeps the largest coordinate inside the last cell: for 0 to 99 and 10 cells the
    // width is 10, and 99 falls into cell 9. Coordinates are integers, so cells narrower than 1
    // would separate nothing.
    double const cellW = std::max(1.0, (double(box.maxX) - double(box.minX) + 1.0) / double(grid));
    double const cellH = std::max(1.0, (double(box.maxY) - double(box.minY) + 1.0) / double(grid));
    auto cellX = [&](std::int64_t x) {
        // Segments may reach outside the box of a nested call. Clamping puts those parts into the
        // border cells and keeps the order of coordinates.
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((double(x) - double(box.minX)) / cellW), 0, grid - 1);
    };
    auto cellY = [&](std::int64_t y) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((double(y) - double(box.minY)) / cellH), 0, grid - 1);
    };
    // Visits every cell that the segment's box overlaps. Two segments with a common point both
    // visit that point's cell, so no conflict is lost by comparing within cells.
    auto forCells = [&](KitSegment const& s, auto&& visit) {
        std::int64_t const cx0 = cellX(std::min(s.x0, s.x1)), cx1 = cellX(std::max(s.x0, s.x1));
        std::int64_t const cy0 = cellY(std::min(s.y0, s.y1)), cy1 = cellY(std::max(s.y0, s.y1));
        for (std::int64_t cy = cy0; cy <= cy1; ++cy)
            for (std::int64_t cx = cx0; cx <= cx1; ++cx)
                visit(static_cast<std::size_t>(cy * grid + cx));
    };
    // Counting sort of the segments into the cells.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(grid * grid) + 1, 0);
    // Counted one place further on, so that after summing, counts[c] is where cell c starts and
    // counts[c + 1] where it ends. Cells with 2, 0 and 3 members give 0, 2, 2, 5.
    for (std::uint32_t id : ids)
        forCells(segments[id], [&](std::size_t c) { ++counts[c + 1]; });
    for (std::size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    std::vector<std::uint32_t> members(counts.back());
    // A separate copy serves as the write positions, because counts is still needed for the
    // bounds.
    std::vector<std::uint32_t> fill(counts.begin(), counts.end() - 1);
    for (std::uint32_t id : ids)
        forCells(segments[id], [&](std::size_t c) { members[fill[c]++] = id; });
    std::vector<std::uint32_t> cell;
    for (std::int64_t cy = 0; cy < grid; ++cy)
        for (std::int64_t cx = 0; cx < grid; ++cx)
        {
            std::size_t const c = static_cast<std::size_t>(cy * grid + cx);
            cell.assign(members.begin() + counts[c], members.begin() + counts[c + 1]);
            if (cell.size() < 2)
                continue;
            // Only steers the grid of the nested call, so rounding of its edges cannot hide a
            // conflict.
            Box const sub{box.minX + static_cast<std::int64_t>(double(cx) * cellW),
                          box.minY + static_cast<std::int64_t>(double(cy) * cellH),
                          box.minX + static_cast<std::int64_t>(double(cx + 1) * cellW),
                          box.minY + static_cast<std::int64_t>(double(cy + 1) * cellH)};
            // A cell that holds every segment (they all overlap it) gains nothing from splitting.
            bool const crowded = cell.size() > 16 && cell.size() < n;
            if (crowded ? CheckCells(segments, cell, sub, depth + 1) : Pairwise(segments, cell))
                return true;
        }
    return false;
}
} // namespace

bool HasCrossingSegments(std::vector<KitSegment> const& segments)
{
    if (segments.size() < 2)
        return false;
    // Starts from a real point, so the box never includes a place without segments such as the
    // origin.
    Box box{segments[0].x0, segments[0].y0, segments[0].x0, segments[0].y0};
    for (KitSegment const& s : segments)
    {
        box.minX = std::min({box.minX, s.x0, s.x1});
        box.maxX = std::max({box.maxX, s.x0, s.x1});
        box.minY = std::min({box.minY, s.y0, s.y1});
        box.maxY = std::max({box.maxY, s.y0, s.y1});
    }
    std::vector<std::uint32_t> ids(segments.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<std::uint32_t>(i);
    return CheckCells(segments, ids, box, 0);
}
} // namespace CenterLine2D
