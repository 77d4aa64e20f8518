#pragma once

// The pairs of border edges that the surface stitcher's sweep along x meets, listed on several threads in
// the order the sweep itself meets them.

#include <cstdint>
#include <vector>

// The box of one border edge (internal units).
struct SweepBox
{
    std::int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
};

// A pair met by the sweep: the edge being taken and an edge taken before it (positions in the box list).
struct SweepPair
{
    std::uint32_t taken = 0;
    std::uint32_t earlier = 0;
};

// The pairs of the sweep over `boxes` (in the order the sweep takes them) with the given tolerance: the
// sweep takes the edges one after the other; it keeps the edges taken before sorted by xMax, an edge later
// before the earlier ones of the same xMax, and lets those go whose xMax lies below the taken edge's
// xMin - tolerance; it pairs the taken edge with each kept edge, in the kept order, whose y and z ranges
// come within the tolerance of its own, then keeps it too. The pairs come in that order. With the boxes
// sorted by xMin the edges are shared out to up to `threads` threads (RunOnWorkers), each starting from
// the kept edges its first edge meets; otherwise one thread lists them all. At most 2^32 - 1 boxes.
std::vector<SweepPair> ListSweepPairs(std::vector<SweepBox> const& boxes, std::int64_t tolerance,
                                      unsigned int threads);
