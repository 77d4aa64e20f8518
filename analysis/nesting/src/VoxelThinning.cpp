// Thinning of Lee, Kashyap and Chu (1994): a border point is deleted when its deletion keeps the Euler
// characteristic (octant lookup table) and the number of 26-connected object components around it.
#include "VoxelMorphologyDetail.h"

#include "analysis/nesting/voxel/VoxelMorphology.h"

#include <cstddef>
#include <stdexcept>

namespace NesterImpl::Morphology
{
namespace
{
// Euler characteristic change of a 2 x 2 x 2 octant configuration; only odd indices (centre set) occur.
constexpr std::array<int, 256> MakeEulerTable()
{
    std::array<int, 256> t{};
    constexpr int odd[128] = {
        1,  -1, -1, 1,  -3, -1, -1, 1,  -1, 1,  1,  -1, 3,  1,  1,  -1, -3, -1, 3,  1,  1,  -1, 3,  1,  -1, 1,
        1,  -1, 3,  1,  1,  -1, -3, 3,  -1, 1,  1,  3,  -1, 1,  -1, 1,  1,  -1, 3,  1,  1,  -1, 1,  3,  3,  1,
        5,  3,  3,  1,  -1, 1,  1,  -1, 3,  1,  1,  -1, -7, -1, -1, 1,  -3, -1, -1, 1,  -1, 1,  1,  -1, 3,  1,
        1,  -1, -3, -1, 3,  1,  1,  -1, 3,  1,  -1, 1,  1,  -1, 3,  1,  1,  -1, -3, 3,  -1, 1,  1,  3,  -1, 1,
        -1, 1,  1,  -1, 3,  1,  1,  -1, 1,  3,  3,  1,  5,  3,  3,  1,  -1, 1,  1,  -1, 3,  1,  1,  -1};
    for (int i = 0; i < 128; ++i)
        t[2 * i + 1] = odd[i];
    return t;
}
constexpr std::array<int, 256> kEulerTable = MakeEulerTable();

// Per octant, the seven neighbours adding 128, 64, 32, 16, 8, 4, 2 to the octant's index.
constexpr int kOctants[8][7] = {
    {24, 25, 15, 16, 21, 22, 12}, {26, 23, 17, 14, 25, 22, 16}, {18, 21, 9, 12, 19, 22, 10},
    {20, 23, 19, 22, 11, 14, 10}, {6, 15, 7, 16, 3, 12, 4},     {8, 7, 17, 16, 5, 4, 14},
    {0, 9, 3, 12, 1, 10, 4},      {2, 1, 11, 10, 5, 4, 14}};

// Each octant's cells of the 26-neighbour array, with the octants each cell also belongs to.
struct OctantCell
{
    int cell;
    int next[3];
};
constexpr OctantCell kOctree[8][7] = {
    {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {3, {3, 0, 0}}, {4, {2, 3, 4}}, {9, {5, 0, 0}}, {10, {2, 5, 6}}, {12, {3, 5, 7}}},
    {{1, {1, 0, 0}}, {4, {1, 3, 4}}, {10, {1, 5, 6}}, {2, {0, 0, 0}}, {5, {4, 0, 0}}, {11, {6, 0, 0}}, {13, {4, 6, 8}}},
    {{3, {1, 0, 0}}, {4, {1, 2, 4}}, {12, {1, 5, 7}}, {6, {0, 0, 0}}, {7, {4, 0, 0}}, {14, {7, 0, 0}}, {15, {4, 7, 8}}},
    {{4, {1, 2, 3}}, {5, {2, 0, 0}}, {13, {2, 6, 8}}, {7, {3, 0, 0}}, {15, {3, 7, 8}}, {8, {0, 0, 0}}, {16, {8, 0, 0}}},
    {{9, {1, 0, 0}}, {10, {1, 2, 6}}, {12, {1, 3, 7}}, {17, {0, 0, 0}}, {18, {6, 0, 0}}, {20, {7, 0, 0}}, {21, {6, 7, 8}}},
    {{10, {1, 2, 5}}, {11, {2, 0, 0}}, {13, {2, 4, 8}}, {18, {5, 0, 0}}, {21, {5, 7, 8}}, {19, {0, 0, 0}}, {22, {8, 0, 0}}},
    {{12, {1, 3, 5}}, {14, {3, 0, 0}}, {15, {3, 4, 8}}, {20, {5, 0, 0}}, {21, {5, 6, 8}}, {23, {0, 0, 0}}, {24, {8, 0, 0}}},
    {{13, {2, 4, 6}}, {15, {3, 4, 7}}, {16, {4, 0, 0}}, {21, {5, 6, 7}}, {22, {6, 0, 0}}, {24, {7, 0, 0}}, {25, {0, 0, 0}}}};

// The octant in which the labelling of a component found at a cell of the 26-neighbour array starts.
constexpr int kStartOctant[26] = {1, 1, 2, 1, 1, 2, 3, 3, 4, 1, 1, 2, 1, 2, 3, 3, 4, 5, 5, 6, 5, 5, 6, 7, 7, 8};

struct Cell
{
    short x, y, z;
};

constexpr int kDirections[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
} // namespace

bool IsEulerInvariant(Neighbourhood const& n)
{
    int sum = 0;
    for (auto const& octant : kOctants)
    {
        int index = 1;
        for (int k = 0; k < 7; ++k)
            if (n[static_cast<std::size_t>(octant[k])])
                index += 128 >> k;
        sum += kEulerTable[static_cast<std::size_t>(index)];
    }
    return sum == 0;
}

void OctreeLabeling(int octant, int label, int* cube)
{
    for (auto const& entry : kOctree[octant - 1])
    {
        if (cube[entry.cell] != 1)
            continue;
        cube[entry.cell] = label;
        for (int next : entry.next)
            if (next != 0)
                OctreeLabeling(next, label, cube);
    }
}

bool IsSimplePoint(Neighbourhood const& n)
{
    int cube[26];
    for (int i = 0; i < 13; ++i)
        cube[i] = n[static_cast<std::size_t>(i)] ? 1 : 0;
    for (int i = 14; i < 27; ++i)
        cube[i - 1] = n[static_cast<std::size_t>(i)] ? 1 : 0;
    int label = 2;
    for (int i = 0; i < 26; ++i)
    {
        if (cube[i] != 1)
            continue;
        OctreeLabeling(kStartOctant[i], label, cube);
        if (++label - 2 >= 2)
            return false;
    }
    return true;
}
} // namespace NesterImpl::Morphology

namespace NesterImpl
{
void MakeSkeletonization(std::vector<signed char>& grid, MMPoint3dIntegerTypes<long> const& size)
{
    using namespace Morphology;
    CheckGrid(grid, size);
    CheckPaddedSize(size, 0);
    long const sx = size.x, sy = size.y, sz = size.z;
    auto index = [&](long x, long y, long z) { return static_cast<std::size_t>(x + (y + z * sy) * sx); };
    auto inside = [&](long x, long y, long z) { return x >= 0 && y >= 0 && z >= 0 && x < sx && y < sy && z < sz; };

    // Survivors stay in scan order; deleted cells leave the list, so later passes visit only survivors.
    std::vector<Cell> candidates;
    for (long x = 0; x < sx; ++x)
        for (long y = 0; y < sy; ++y)
            for (long z = 0; z < sz; ++z)
                if (grid[index(x, y, z)] != 0)
                    candidates.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)});

    std::vector<char> deleted(candidates.size());
    for (bool changed = true; changed;)
    {
        changed = false;
        for (auto const& d : kDirections)
        {
            std::vector<Cell> deletion;
            std::fill(deleted.begin(), deleted.end(), 0);
            for (std::size_t c = 0; c < candidates.size(); ++c)
            {
                long const x = candidates[c].x, y = candidates[c].y, z = candidates[c].z;
                long const bx = x + d[0], by = y + d[1], bz = z + d[2];
                if (inside(bx, by, bz) && grid[index(bx, by, bz)] > 0)
                    continue;
                Neighbourhood n{};
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz)
                            n[static_cast<std::size_t>(9 * (dx + 1) + 3 * (dy + 1) + (dz + 1))] =
                                inside(x + dx, y + dy, z + dz) && grid[index(x + dx, y + dy, z + dz)] == 1;
                if (!IsEulerInvariant(n) || !IsSimplePoint(n))
                    continue;
                // Marked 2: no longer object for the tests of later candidates, still object for the
                // border test, until the whole direction is walked.
                grid[index(x, y, z)] = 2;
                deletion.push_back(candidates[c]);
                deleted[c] = 1;
            }
            if (deletion.empty())
                continue;
            changed = true;
            for (auto const& cell : deletion)
                grid[index(cell.x, cell.y, cell.z)] = 0;
            std::size_t kept = 0;
            for (std::size_t c = 0; c < candidates.size(); ++c)
                if (!deleted[c])
                    candidates[kept++] = candidates[c];
            candidates.resize(kept);
            deleted.resize(kept);
        }
    }
}
} // namespace NesterImpl
