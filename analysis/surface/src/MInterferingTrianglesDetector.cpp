/*
 * Supplies the preparation for the pairwise sweep: it picks the sweep axis and distributes the
 * triangles over a grid across that axis. The sweep compares triangles only within a group, so two
 * triangles whose boxes overlap must share at least one cell. The cell ranges ensure this by
 * covering every cell a box touches, which puts a large triangle into several groups.
 */
#include "MInterferingTrianglesDetector.h"

#include <cmath>
#include <limits>

using Detector = MInterferingTrianglesDetector;

// Both ends of a box are tested against both limits. An empty list leaves the box inverted.
M3DBoundingBox<long> Detector::GetTotalBoundingBox(Triangles const& triangles, Boxes const& boxes)
{
    long const big = std::numeric_limits<long>::max();
    M3DBoundingBox<long> total(big, -big, big, -big, big, -big);
    for (MStlTriangle* t : triangles)
    {
        M3DBoundingBox<long> const& b = boxes.GetInfo(*t);
        for (int a = 0; a < 3; ++a)
            for (long v : {b[2 * a], b[2 * a + 1]})
            {
                total[2 * a] = std::min(total[2 * a], v);
                total[2 * a + 1] = std::max(total[2 * a + 1], v);
            }
    }
    return total;
}

void Detector::GetTriangleCells(std::pair<long, long> const& range, std::pair<long, long> const& total, int n,
                                std::pair<int, int>& result)
{
    // A flat extent would divide by zero below, so everything goes into cell 0.
    if (total.second == total.first)
    {
        result = {0, 1};
        return;
    }
    // 128-bit products: (min - lo) * n overflows 64 bits once the span passes 2^57.
    __int128 const span = __int128(total.second) - total.first;
    // With total 0 to 100 and n = 4, the range 25 to 49 gives first = 1 and last = 200 / 100 + 1 =
    // 3, so cells 1 and 2. A range at 100 gives 4 and 5, clamped to 3 and 4, so the last cell
    // takes the upper edge.
    __int128 first = (__int128(range.first) - total.first) * n / span;
    __int128 last = (__int128(range.second) + 1 - total.first) * n / span + 1;
    first = std::max<__int128>(0, std::min<__int128>(first, n - 1));
    last = std::min<__int128>(last, n);
    result = {static_cast<int>(first), static_cast<int>(last)};
}

std::vector<Detector::Triangles> Detector::SplitTrianglesIntoGroups(Triangles const& triangles,
                                                                    Boxes const& boxes, int nx, int ny,
                                                                    int nz)
{
    M3DBoundingBox<long> const total = GetTotalBoundingBox(triangles, boxes);
    int const n[3] = {nx, ny, nz};
    std::vector<Triangles> groups(static_cast<std::size_t>(nx) * ny * nz);
    for (MStlTriangle* t : triangles)
    {
        M3DBoundingBox<long> const& b = boxes.GetInfo(*t);
        std::pair<int, int> cells[3];
        for (int a = 0; a < 3; ++a)
            GetTriangleCells({b[2 * a], b[2 * a + 1]}, {total[2 * a], total[2 * a + 1]}, n[a], cells[a]);
        for (int z = cells[2].first; z < cells[2].second; ++z)
            for (int y = cells[1].first; y < cells[1].second; ++y)
                for (int x = cells[0].first; x < cells[0].second; ++x)
                    groups[static_cast<std::size_t>(x) + nx * (static_cast<std::size_t>(y) + ny * z)]
                        .push_back(t);
    }
    return groups;
}

std::vector<Detector::Triangles> Detector::SplitTrianglesIntoGroups(Triangles const& triangles,
                                                                    Boxes const& boxes, int axis)
{
    // Starts with the finest grid and halves it while large triangles are repeated too often: 1000
    // triangles may fill at most 3000 places. At n = 1 each triangle is listed once, so the loop
    // ends.
    for (int n = 64;; n /= 2)
    {
        int cells[3] = {n, n, n};
        cells[axis] = 1;
        auto groups = SplitTrianglesIntoGroups(triangles, boxes, cells[0], cells[1], cells[2]);
        std::size_t total = 0;
        for (auto const& g : groups)
            total += g.size();
        if (total <= 3 * triangles.size() || n <= 1)
            return groups;
    }
}

int Detector::SelectBestAxisForPlaneSweep(Triangles const& triangles, Boxes const& boxes)
{
    double s[3] = {0, 0, 0};
    for (MStlTriangle* t : triangles)
    {
        M3DBoundingBox<long> const& b = boxes.GetInfo(*t);
        for (int a = 0; a < 3; ++a)
            s[a] += static_cast<double>(b[2 * a + 1]) - static_cast<double>(b[2 * a]);
    }
    M3DBoundingBox<long> const total = GetTotalBoundingBox(triangles, boxes);
    double r[3];
    // The summed box lengths over the whole extent estimate how many boxes a sweep position
    // crosses. The + 1 keeps a flat extent from dividing by zero.
    for (int a = 0; a < 3; ++a)
        r[a] =
            s[a] / (std::abs(static_cast<double>(total[2 * a + 1]) - static_cast<double>(total[2 * a])) + 1);
    // Axis 2 must be strictly better than both others, and a tie between 0 and 1 goes to 0.
    if (std::min(r[0], r[1]) > r[2])
        return 2;
    return r[0] > r[1] ? 1 : 0;
}
