/*
 * Changes a raster of flags in place, either filling the cavities closed off from its border or
 * thickening the marked cells by a cube. Cells are stored with x running fastest, then y, then z,
 * and neither operation enlarges the raster.
 */
#include "analysis/nesting/voxel/VoxelizationUtils.h"

#include <algorithm>
#include <array>
#include <deque>

namespace NesterImpl::VoxelizationUtils
{
void FillInterior(VoxelRasterFlags& raster, MMPoint3dIntegerTypes<long> const& e)
{
    if (raster.empty())
        return;
    // Marked cells start as reached and so block the flood.
    VoxelRasterFlags reached = raster;
    auto index = [&e](long x, long y, long z) { return x + e.x * (y + e.y * z); };
    std::deque<std::array<long, 3>> queue;
    auto visit = [&](long x, long y, long z) {
        if (x < 0 || y < 0 || z < 0 || x >= e.x || y >= e.y || z >= e.z)
            return;
        auto&& flag = reached[index(x, y, z)];
        if (flag)
            return;
        // Flagged when queued rather than when taken out, so each cell enters the queue at most
        // once.
        flag = true;
        queue.push_back({x, y, z});
    };
    // The flood moves through cell faces only, so diagonal gaps do not leak: an empty cell is
    // enclosed once its six face neighbours are marked.
    auto flood = [&] {
        while (!queue.empty())
        {
            auto const [x, y, z] = queue.front();
            queue.pop_front();
            visit(x - 1, y, z);
            visit(x + 1, y, z);
            visit(x, y - 1, z);
            visit(x, y + 1, z);
            visit(x, y, z - 1);
            visit(x, y, z + 1);
        }
    };
    // Every empty cell on the raster's faces is a seed, since the outside may be split into
    // several separate regions.
    for (long x = 0; x < e.x; ++x)
        for (long y = 0; y < e.y; ++y)
            for (long z = 0; z < e.z; ++z)
            {
                bool const face = x == 0 || x == e.x - 1 || y == 0 || y == e.y - 1 || z == 0 || z == e.z - 1;
                if (!face)
                    continue;
                visit(x, y, z);
                flood();
            }
    // What is still unreached is neither marked nor connected to the border, hence a cavity.
    for (std::size_t i = 0; i < raster.size(); ++i)
        if (!reached[i])
            raster[i] = true;
}

void ExtendPart(VoxelRasterFlags& raster, MMPoint3dIntegerTypes<long> const& e, unsigned long r)
{
    if (r == 0 || raster.empty())
        return;
    // Limited before the conversion, as a huge r would turn negative as a long or overflow the
    // additions below.
    long const d = static_cast<long>(std::min<unsigned long>(r, static_cast<unsigned long>(kMaxRasterCells)));
    auto index = [&e](long x, long y, long z) { return x + e.x * (y + e.y * z); };
    // Grow along x, then y, then z: the per-axis dilation by a cube separates into three line dilations.
    auto grow = [&](int axis) {
        // A separate target keeps cells set in this pass from being grown again in the same pass.
        VoxelRasterFlags out(raster.size(), false);
        long const n = e[axis];
        for (long z = 0; z < e.z; ++z)
            for (long y = 0; y < e.y; ++y)
                for (long x = 0; x < e.x; ++x)
                {
                    if (!raster[index(x, y, z)])
                        continue;
                    long c[3] = {x, y, z};
                    // Clipped to the raster: with 10 cells on the axis, position 1 and d = 3 fill
                    // 0 to 4.
                    long const lo = std::max(0L, c[axis] - d);
                    long const hi = std::min(n - 1, c[axis] + d);
                    for (long v = lo; v <= hi; ++v)
                    {
                        c[axis] = v;
                        out[index(c[0], c[1], c[2])] = true;
                    }
                }
        raster.swap(out);
    };
    // Each pass works on the result of the one before: a lone cell away from the border with r = 1
    // becomes 3, then 9, then 27 cells.
    grow(0);
    grow(1);
    grow(2);
}
} // namespace NesterImpl::VoxelizationUtils
