// The thinning: its Euler and simple-point tests against brute force on random neighbourhoods, and the
// kernels of small shapes, whose Euler number and component count scikit-image and scipy confirm.

#include "MorphologyTestSupport.h"
#include "VoxelMorphologyDetail.h"

#include "analysis/nesting/voxel/VoxelMorphology.h"

#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

using namespace MorphologyTest;
namespace M = NesterImpl::Morphology;

namespace
{
long Index27(int dx, int dy, int dz)
{
    return 9 * (dx + 1) + 3 * (dy + 1) + (dz + 1);
}

// Euler characteristic of the union of closed unit cubes at the set cells of the 3 x 3 x 3 block, from its
// vertices, edges, faces and cubes (each named by its centre in doubled coordinates).
int EulerCharacteristic(M::Neighbourhood const& n)
{
    std::set<std::tuple<int, int, int>> cells;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                if (n[static_cast<std::size_t>(Index27(dx, dy, dz))])
                    for (int a = 0; a <= 2; ++a)
                        for (int b = 0; b <= 2; ++b)
                            for (int c = 0; c <= 2; ++c)
                                cells.insert({2 * dx + a, 2 * dy + b, 2 * dz + c});
    int chi = 0;
    for (auto const& [a, b, c] : cells)
        chi += ((a & 1) + (b & 1) + (c & 1)) % 2 == 0 ? 1 : -1;
    return chi;
}

// Number of 26-connected components of the set neighbours, the centre left out.
int Components(M::Neighbourhood const& n)
{
    M::Neighbourhood seen{};
    int count = 0;
    for (int start = 0; start < 27; ++start)
    {
        if (start == 13 || !n[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)])
            continue;
        ++count;
        std::vector<int> stack{start};
        seen[static_cast<std::size_t>(start)] = true;
        while (!stack.empty())
        {
            int const i = stack.back();
            stack.pop_back();
            for (int j = 0; j < 27; ++j)
            {
                bool const adjacent = std::abs(i / 9 - j / 9) <= 1 && std::abs(i / 3 % 3 - j / 3 % 3) <= 1 &&
                                      std::abs(i % 3 - j % 3) <= 1;
                if (j != 13 && adjacent && n[static_cast<std::size_t>(j)] && !seen[static_cast<std::size_t>(j)])
                {
                    seen[static_cast<std::size_t>(j)] = true;
                    stack.push_back(j);
                }
            }
        }
    }
    return count;
}

struct Density
{
    char const* what;
    double p;
};

class ThinningTests : public ::testing::TestWithParam<Density>
{
};

TEST_P(ThinningTests, EulerAndSimplePointTestsMatchBruteForce)
{
    std::mt19937 random(7);
    std::bernoulli_distribution set(GetParam().p);
    for (int trial = 0; trial < 4000; ++trial)
    {
        M::Neighbourhood n{};
        for (std::size_t i = 0; i < 27; ++i)
            n[i] = set(random);
        n[13] = true;
        M::Neighbourhood without = n;
        without[13] = false;
        ASSERT_EQ(M::IsEulerInvariant(n), EulerCharacteristic(n) == EulerCharacteristic(without)) << trial;
        ASSERT_EQ(M::IsSimplePoint(n), Components(n) <= 1) << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Random, ThinningTests,
                         ::testing::Values(Density{"sparse", 0.2}, Density{"half", 0.5}, Density{"dense", 0.85}),
                         TrevTest::RowName());

// A shape, the number of voxels its kernel keeps (0: not checked) and the least and most 26-neighbours
// each kernel voxel has.
struct Shape
{
    char const* what;
    std::function<Grid()> make;
    long voxels;
    int minNeighbours;
    int maxNeighbours;
};

int Neighbours(Grid const& g, long x, long y, long z)
{
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                n += (dx != 0 || dy != 0 || dz != 0) && g.Get(x + dx, y + dy, z + dz) != 0;
    return n;
}

class ThinnedShapes : public ::testing::TestWithParam<Shape>
{
};

TEST_P(ThinnedShapes, KeepTopologyAndThinToTheirKernel)
{
    Grid const before = GetParam().make();
    Grid after = before;
    NesterImpl::MakeSkeletonization(after.cells, after.size);
    if (GetParam().voxels > 0)
    {
        EXPECT_EQ(after.Count(), GetParam().voxels);
    }
    for (long z = 0; z < after.size.z; ++z)
        for (long y = 0; y < after.size.y; ++y)
            for (long x = 0; x < after.size.x; ++x)
                if (after.Get(x, y, z) != 0)
                {
                    EXPECT_EQ(after.Get(x, y, z), 1);
                    EXPECT_LE(before.Get(x, y, z), after.Get(x, y, z)) << "a voxel appeared";
                    int const n = Neighbours(after, x, y, z);
                    EXPECT_GE(n, GetParam().minNeighbours) << x << " " << y << " " << z;
                    EXPECT_LE(n, GetParam().maxNeighbours) << x << " " << y << " " << z;
                }
    ExpectChecked("topology", GetParam().what, before.Head() + "\n" + before.Flags() + after.Flags());
}

Grid HollowBox()
{
    Grid g = Box({9, 8, 7}, {1, 1, 1}, {8, 7, 6});
    for (long z = 2; z < 5; ++z)
        for (long y = 2; y < 6; ++y)
            for (long x = 2; x < 7; ++x)
                g.At(x, y, z) = 0;
    return g;
}

Grid TwoBoxes()
{
    Grid g = Box({12, 5, 5}, {0, 0, 0}, {4, 5, 5});
    for (long z = 1; z < 4; ++z)
        for (long y = 1; y < 4; ++y)
            for (long x = 7; x < 11; ++x)
                g.At(x, y, z) = 1;
    return g;
}

Grid RandomBlob()
{
    std::mt19937 random(42);
    std::bernoulli_distribution set(0.55);
    Grid g({10, 9, 8});
    for (auto& v : g.cells)
        v = set(random) ? 1 : 0;
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ThinnedShapes,
    ::testing::Values(
        // A single voxel keeps itself: its Euler sum is 8.
        Shape{"single voxel", [] { return Box({3, 3, 3}, {1, 1, 1}, {2, 2, 2}); }, 1, 0, 0},
        Shape{"solid box", [] { return Box({7, 6, 5}, {0, 0, 0}, {7, 6, 5}); }, 1, 0, 0},
        // A tunnel leaves a closed curve: every voxel has two neighbours.
        Shape{"torus", [] { return Torus({22, 22, 8}, 6.5, 2.6); }, 0, 2, 2},
        // A cavity leaves a closed surface, each voxel with neighbours on both sides.
        Shape{"hollow box", HollowBox, 0, 2, 26},
        // Each further piece keeps a voxel of its own.
        Shape{"two boxes", TwoBoxes, 2, 0, 0},
        Shape{"random blob", RandomBlob, 0, 0, 26}),
    TrevTest::RowName());

TEST(Thinning, RejectsAGridOfTheWrongSize)
{
    std::vector<signed char> grid(10, 1);
    EXPECT_THROW(NesterImpl::MakeSkeletonization(grid, {3, 3, 1}), std::invalid_argument);
    EXPECT_THROW(NesterImpl::MakeSkeletonization(grid, {-10, -1, 1}), std::invalid_argument);
}

TEST(Thinning, EmptyGridStaysEmpty)
{
    Grid g({4, 0, 3});
    NesterImpl::MakeSkeletonization(g.cells, g.size);
    EXPECT_TRUE(g.cells.empty());
}
} // namespace
