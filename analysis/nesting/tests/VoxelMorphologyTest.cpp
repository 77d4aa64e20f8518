// Dilation, erosion, closing and tunnel filling: the dilation against scipy's binary_dilation, the
// filled torus's Euler number against scikit-image, and the modes and limits of FillTunnels.

#include "MorphologyTestSupport.h"
#include "VoxelMorphologyDetail.h"
#include "VoxelTestSupport.h"

#include "analysis/nesting/voxel/VoxelMorphology.h"

#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <random>

using namespace MorphologyTest;
namespace M = NesterImpl::Morphology;
using NesterImpl::EFillingMode;
using NesterImpl::VoxelObject;

namespace
{
Grid Random(Size s, double p, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution set(p);
    Grid g(s);
    for (auto& v : g.cells)
        v = set(random) ? 1 : 0;
    return g;
}

TEST(BasicOperation, DilationSpreadsOnlyAlongCornerSteps)
{
    Grid g({5, 5, 5});
    g.At(2, 2, 2) = 1;
    M::MakeBasicOperationWithVoxelGrid(g.cells, g.size, 2, M::EBasicOperations::Dilation);
    EXPECT_EQ(g.Count(), 9);
    for (int dx : {-1, 1})
        for (int dy : {-1, 1})
            for (int dz : {-1, 1})
                EXPECT_EQ(g.Get(2 + dx, 2 + dy, 2 + dz), 1);
}

TEST(BasicOperation, DistancesWithoutARoundChangeNothing)
{
    Grid const before = Random({6, 5, 4}, 0.4, 3);
    for (long d : {-3L, 0L, 1L})
        for (auto op : {M::EBasicOperations::Dilation, M::EBasicOperations::Erosion})
        {
            Grid g = before;
            M::MakeBasicOperationWithVoxelGrid(g.cells, g.size, d, op);
            EXPECT_EQ(g.cells, before.cells) << d;
        }
    Grid g = before;
    M::MakeBasicOperationWithVoxelGrid(g.cells, g.size, 2, M::EBasicOperations::Erosion);
    EXPECT_EQ(g.cells, before.cells);
}

TEST(BasicOperation, ErosionNeverClearsMarkedCells)
{
    Grid g = Box({9, 9, 9}, {1, 1, 1}, {8, 8, 8});
    for (long x = 1; x < 8; ++x)
        g.At(x, 4, 4) = 2;
    M::MakeBasicOperationWithVoxelGrid(g.cells, g.size, 6, M::EBasicOperations::Erosion);
    for (long x = 1; x < 8; ++x)
        EXPECT_EQ(g.Get(x, 4, 4), 2);
    EXPECT_LT(g.Count(), 7 * 7 * 7);
}

struct DilationCase
{
    char const* what;
    Size size;
    double p;
    long distance;
};

class Dilations : public ::testing::TestWithParam<DilationCase>
{
};

TEST_P(Dilations, EqualScipyBinaryDilationWithTheCorners)
{
    auto const& c = GetParam();
    Grid const before = Random(c.size, c.p, 11);
    Grid after = before;
    M::MakeBasicOperationWithVoxelGrid(after.cells, after.size, c.distance, M::EBasicOperations::Dilation);
    ExpectChecked("dilate", c.what,
                  before.Head() + " " + std::to_string(c.distance) + "\n" + before.Flags() + after.Flags());
}

INSTANTIATE_TEST_SUITE_P(Seeded, Dilations,
                         ::testing::Values(DilationCase{"one round sparse", {9, 8, 7}, 0.05, 2},
                                           DilationCase{"three rounds sparse", {12, 10, 9}, 0.02, 4},
                                           DilationCase{"two rounds dense", {8, 8, 8}, 0.5, 3},
                                           DilationCase{"no round", {5, 4, 3}, 0.3, 1}),
                         TrevTest::RowName());

TEST(Closing, DistanceTwoAddsTheCornerNeighbours)
{
    Grid const before = Random({7, 6, 5}, 0.1, 5);
    Grid after = before;
    NesterImpl::MakeMorphologicalClosing(after.cells, after.size, 2);
    for (long z = 0; z < 5; ++z)
        for (long y = 0; y < 6; ++y)
            for (long x = 0; x < 7; ++x)
            {
                bool corner = false;
                for (int dx : {-1, 1})
                    for (int dy : {-1, 1})
                        for (int dz : {-1, 1})
                            corner = corner || before.Get(x + dx, y + dy, z + dz) > 0;
                EXPECT_EQ(after.Get(x, y, z), before.Get(x, y, z) > 0 || corner ? 1 : 0) << x << y << z;
            }
}

TEST(Closing, DistancesOfOneOrLessKeepTheGrid)
{
    Grid const before = Random({6, 6, 6}, 0.3, 9);
    for (long d : {-1L, 0L, 1L})
    {
        Grid g = before;
        NesterImpl::MakeMorphologicalClosing(g.cells, g.size, d);
        EXPECT_EQ(g.cells, before.cells) << d;
    }
}

TEST(Closing, ClosesATorusAndKeepsItsVoxels)
{
    Grid const before = Torus({22, 22, 8}, 6.5, 2.6);
    Grid after = before;
    NesterImpl::MakeMorphologicalClosing(after.cells, after.size, 10);
    for (std::size_t i = 0; i < before.cells.size(); ++i)
        ASSERT_TRUE(before.cells[i] == 0 || after.cells[i] == 1) << i;
    ExpectChecked("euler", "closed torus", after.Head() + " 1 1\n" + after.Flags());
}

TEST(Closing, RejectsAGridThatWouldPassTheLimitsUnchanged)
{
    Grid g = Random({4, 4, 4}, 0.5, 1);
    Grid const before = g;
    EXPECT_THROW(NesterImpl::MakeMorphologicalClosing(g.cells, g.size, 20000), std::length_error);
    EXPECT_THROW(NesterImpl::MakeMorphologicalClosing(g.cells, g.size, 400), std::length_error);
    EXPECT_EQ(g.cells, before.cells);
    std::vector<signed char> wrong(5, 1);
    EXPECT_THROW(NesterImpl::MakeMorphologicalClosing(wrong, {2, 2, 2}, 3), std::invalid_argument);
}

TEST(TunnelRadius, SolidBoxKeepsOneVoxelAndTorusItsRing)
{
    long volume = 0, radius = 0;
    Grid const box = Box({6, 5, 4}, {0, 0, 0}, {6, 5, 4});
    M::FindVolumeAndMaximalTunnelRadius(volume, radius, box.cells, box.size);
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(radius, 0);
    Grid const torus = Torus({22, 22, 8}, 6.5, 2.6);
    M::FindVolumeAndMaximalTunnelRadius(volume, radius, torus.cells, torus.size);
    EXPECT_GE(volume, 8);
    EXPECT_GE(radius, 5);
    EXPECT_LE(radius, 7);
}

// Objects from dense grids, placed with their cell (0, 0, 0) at the origin.
VoxelObject ObjectOf(Grid const& g, Size origin)
{
    VoxelObject o;
    for (long z = 0; z < g.size.z; ++z)
        for (long y = 0; y < g.size.y; ++y)
            for (long x = 0; x < g.size.x; ++x)
                if (g.Get(x, y, z) != 0)
                    o.AddVoxels(VoxelObject::Box(origin.x + x, origin.x + x + 1, origin.y + y, origin.y + y + 1,
                                                 origin.z + z, origin.z + z + 1));
    return o;
}

VoxelObject BoxObject(Size lo, Size hi)
{
    VoxelObject o;
    o.AddVoxels(VoxelObject::Box(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z));
    return o;
}

// A mode, the input, whether a closing is applied, and the distance of the closing expected (0: the
// output is the input).
struct FillCase
{
    char const* what;
    int mode;
    Size lo;
    Size hi;
    bool closed;
    long distance;
};

class FillBoxes : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(FillBoxes, CloseAsTheModeAsksAndStayInPlace)
{
    auto const& c = GetParam();
    VoxelObject const in = BoxObject(c.lo, c.hi);
    VoxelObject out;
    EXPECT_EQ(NesterImpl::FillTunnels(out, in, static_cast<EFillingMode>(c.mode)), c.closed);
    Size const s{c.hi.x - c.lo.x, c.hi.y - c.lo.y, c.hi.z - c.lo.z};
    Grid expected = Box(s, {0, 0, 0}, s);
    NesterImpl::MakeMorphologicalClosing(expected.cells, expected.size, c.distance);
    EXPECT_EQ(VoxelTest::Cells(out), VoxelTest::Cells(ObjectOf(expected, c.lo)));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FillBoxes,
    ::testing::Values(FillCase{"box only tunnels", 1, {-3, 2, 5}, {3, 6, 9}, false, 0},
                      // A part without tunnels is closed with max(sx, max(sy, sz) / 2).
                      FillCase{"long box always", 0, {0, 0, 0}, {10, 4, 4}, true, 10},
                      FillCase{"wide box always", 0, {4, -2, 0}, {8, 8, 10}, true, 5},
                      FillCase{"unknown mode", 7, {1, 1, 1}, {4, 5, 6}, false, 0},
                      FillCase{"negative mode", -1, {1, 1, 1}, {4, 5, 6}, false, 0}),
    TrevTest::RowName());

// A square frame one voxel thin, standing in the x-z plane: its kernel is the frame's own ring, all in the
// grid's first y row, and its hole is a tunnel, so the tunnels-only mode applies a closing.
TEST(FillTunnels, FindsTheTunnelOfAFrameOneVoxelThin)
{
    Grid const frame =
        Grid::Of({7, 1, 7}, [](double x, double, double z) { return !(x > 2 && x < 5 && z > 2 && z < 5); });
    long volume = 0, radius = 0;
    M::FindVolumeAndMaximalTunnelRadius(volume, radius, frame.cells, frame.size);
    EXPECT_GE(volume, 2);
    VoxelObject out;
    EXPECT_TRUE(NesterImpl::FillTunnels(out, ObjectOf(frame, {0, 0, 0}), EFillingMode::FillTunnelsOnly));
}

TEST(FillTunnels, FillsTheTunnelOfATorusInBothModes)
{
    Grid const torus = Torus({22, 22, 8}, 6.5, 2.6);
    VoxelObject const in = ObjectOf(torus, {-11, 5, 2});
    for (auto mode : {EFillingMode::FillTunnelsOnly, EFillingMode::FillAlways})
    {
        VoxelObject out;
        ASSERT_TRUE(NesterImpl::FillTunnels(out, in, mode));
        auto const cells = VoxelTest::Cells(out);
        for (auto const& cell : VoxelTest::Cells(in))
            ASSERT_TRUE(cells.count(cell) == 1) << "lost a voxel";
        auto const b = in.GetBoundingBox();
        Grid filled({b[1] - b[0], b[3] - b[2], b[5] - b[4]});
        for (auto const& [x, y, z] : cells)
        {
            ASSERT_TRUE(x >= b[0] && x < b[1] && y >= b[2] && y < b[3] && z >= b[4] && z < b[5]);
            filled.At(x - b[0], y - b[2], z - b[4]) = 1;
        }
        ExpectChecked("euler", "filled torus", filled.Head() + " 1 1\n" + filled.Flags());
    }
}

// A cavity leaves a closed surface in the kernel, so the part is closed; corner steps reach only every
// other cell, so the closing with the tunnel radius fills the cavity only in part.
TEST(FillTunnels, ClosesAHollowBox)
{
    Grid hollow = Box({9, 9, 9}, {0, 0, 0}, {9, 9, 9});
    for (long z = 2; z < 7; ++z)
        for (long y = 2; y < 7; ++y)
            for (long x = 2; x < 7; ++x)
                hollow.At(x, y, z) = 0;
    VoxelObject out;
    VoxelObject const in = ObjectOf(hollow, {0, 0, 0});
    ASSERT_TRUE(NesterImpl::FillTunnels(out, in, EFillingMode::FillTunnelsOnly));
    auto const cells = VoxelTest::Cells(out);
    for (auto const& cell : VoxelTest::Cells(in))
        ASSERT_TRUE(cells.count(cell) == 1) << "lost a voxel";
    EXPECT_GT(out.GetVolume(), in.GetVolume());
    EXPECT_LE(out.GetVolume(), 9 * 9 * 9);
}

TEST(FillTunnels, OverlappingBoxesCountAsOneSolid)
{
    VoxelObject in = BoxObject({0, 0, 0}, {6, 4, 4});
    in.AddVoxels(VoxelObject::Box(3, 9, 0, 4, 0, 4));
    VoxelObject out;
    EXPECT_FALSE(NesterImpl::FillTunnels(out, in, EFillingMode::FillTunnelsOnly));
    EXPECT_EQ(VoxelTest::Cells(out), VoxelTest::Cells(BoxObject({0, 0, 0}, {9, 4, 4})));
}

TEST(FillTunnels, EmptyOrOversizedInputGivesNothingAndFalse)
{
    struct Row
    {
        char const* what;
        VoxelObject in;
        EFillingMode mode;
    };
    Row const rows[] = {
        {"empty", VoxelObject(), EFillingMode::FillAlways},
        {"empty only tunnels", VoxelObject(), EFillingMode::FillTunnelsOnly},
        // Padded by its own length on both sides, a 20000-voxel bar passes 32767 cells.
        {"long bar always", BoxObject({0, 0, 0}, {20000, 1, 1}), EFillingMode::FillAlways},
        {"long bar only tunnels", BoxObject({0, 0, 0}, {1, 1, 20000}), EFillingMode::FillTunnelsOnly},
        // 400 cells a side, padded by 400 on every side: past the cell cap.
        {"large cube always", BoxObject({0, 0, 0}, {400, 400, 400}), EFillingMode::FillAlways},
    };
    for (auto const& row : rows)
    {
        VoxelObject out;
        EXPECT_FALSE(NesterImpl::FillTunnels(out, row.in, row.mode)) << row.what;
        EXPECT_EQ(out.GetVolume(), 0) << row.what;
    }
}

TEST(FillTunnels, AddsToWhatTheOutputHolds)
{
    VoxelObject out = BoxObject({20, 20, 20}, {21, 21, 21});
    EXPECT_FALSE(NesterImpl::FillTunnels(out, BoxObject({0, 0, 0}, {2, 2, 2}), EFillingMode::FillTunnelsOnly));
    EXPECT_EQ(out.GetVolume(), 9);
}
} // namespace

// The torus of tube radius 2.6 round a circle of 6.5 keeps its tunnel through closings of distance 3 or
// less and loses it from 4 on; 4 and 5 give different grids. The search halves twice from 0 and D and
// closes with the last distance that closed, or with D itself when none did.
TEST(ClosingSearch, TwoHalvingStepsPickTheDistance)
{
    Grid const torus = Torus({22, 22, 8}, 6.5, 2.6);
    auto const closed = [&](long d) {
        Grid g = torus;
        NesterImpl::MakeMorphologicalClosing(g.cells, g.size, d);
        return g.cells;
    };
    ASSERT_NE(closed(4), closed(5));
    struct Row
    {
        long D, expected;
    };
    // D 7 tries 3 (the tunnel stays), then 5 (closed): 5, where a third step would try 4 and take it.
    // D 6 tries 3, then 4: 4. D 3 tries 1 and 2, neither closes: 3.
    for (Row const row : {Row{7, 5}, Row{6, 4}, Row{3, 3}})
    {
        Grid g = torus;
        M::MakeClosingWithOptimalDistance(g.cells, g.size, row.D);
        EXPECT_EQ(g.cells, closed(row.expected)) << row.D;
    }
}
