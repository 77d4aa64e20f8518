// Even distribution: input checks, the initial border, gaps between the placed parts (also measured by
// shapely on the footprints), fixed parts kept in place, and a part too large for the container.

#include "analysis/nesting/voxel/OperatorDistributeEvenly.h"
#include "DistributeEvenlySupport.h"
#include "FootprintCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace NesterImpl;
using namespace DistributeEvenlyTest;
using P = MMPoint3dIntegerTypes<long>;
using Box = M3DBoundingBox<long>;

namespace
{
// The largest gap between the two boxes along any axis (negative when they overlap on every axis).
long Gap(Box const& a, Box const& b)
{
    long gap = std::numeric_limits<long>::min();
    for (int k = 0; k < 3; ++k)
        gap = std::max(gap, std::max(b[2 * k] - a[2 * k + 1], a[2 * k] - b[2 * k + 1]));
    return gap;
}

TEST(DistributeEvenly, NeedsPartsThenParameters)
{
    OperatorDistributeEvenly op;
    EXPECT_EQ(op.Operate(), 2);
    VoxelObject const cube = Cube(3);
    Nester::InputPart part;
    part.voxelObject = &cube;
    op.AddPart(part);
    EXPECT_EQ(op.Operate(), 1);
    op.SetParams(Params(7));
    EXPECT_EQ(op._GetInitialExpansion(), 1) << "a size below 8";
    // From 8 on the expansion is searched: (3 + 2)^3 stays below 70 % of (8 + 2)^3, and 2 is a quarter of 8.
    op.SetParams(Params(8));
    EXPECT_EQ(op._GetInitialExpansion(), 2);
    // In a 10-cube, 70 % of (10 + 2)^3 is 1209.6: inflated by 1, a 7-cube (729) and a 4 x 6 x 8 box (480)
    // make 1209 and stay below, so the expansion reaches 2, a quarter of 10; an 8 x 9 x 9 box (1210) stops it
    // at 1. In an 8-cube a 5 x 8 x 8 box inflated by 1 makes exactly 70 % of 10^3, which is not above it.
    struct Row
    {
        long size;
        std::vector<Box> boxes;
        int expansion;
    } const rows[] = {{10, {Box(0, 7, 0, 7, 0, 7), Box(0, 4, 0, 6, 0, 8)}, 2},
                      {10, {Box(0, 8, 0, 9, 0, 9)}, 1},
                      {8, {Box(0, 5, 0, 8, 0, 8)}, 2}};
    for (Row const& row : rows)
    {
        std::vector<VoxelObject> objects(row.boxes.size());
        std::vector<Nester::InputPart> parts(row.boxes.size()); // the operator keeps their addresses
        OperatorDistributeEvenly tight;
        for (std::size_t i = 0; i < row.boxes.size(); ++i)
        {
            objects[i].AddVoxels(row.boxes[i]);
            parts[i].voxelObject = &objects[i];
            tight.AddPart(parts[i]);
        }
        tight.SetParams(Params(row.size));
        EXPECT_EQ(tight._GetInitialExpansion(), row.expansion) << row.boxes.size() << " parts";
    }
    auto p = Params(20);
    p.maxNumThreads = 0;
    op.SetParams(p);
    EXPECT_EQ(op.Operate(), 3) << "no worker grid";
}

TEST(DistributeEvenly, KeepsTheBorderBetweenPartsAndFixedPartsInPlace)
{
    VoxelObject const cube = Cube(5);
    std::vector<Nester::InputPart> parts(4);
    for (auto& p : parts)
        p.voxelObject = &cube;
    parts[0].freedomRestrictions = Nester::InputPart::Fixed;
    parts[0].position = {0, 0, 0};
    OperatorDistributeEvenly op;
    for (auto const& p : parts)
        op.AddPart(p);
    auto params = Params(40);
    params.timeLimit = 0; // the first run still starts
    op.SetParams(params);
    // (5 + 2r)^3 * 4 stays below 70 % of (40 + 2r)^3 up to the quarter of the size.
    EXPECT_EQ(op._GetInitialExpansion(), 10);
    ASSERT_EQ(op.Operate(), 0);
    auto const s = op.GetSolution();
    EXPECT_EQ(s.height, 40);
    EXPECT_TRUE(s.notPlacedParts.empty());
    ASSERT_EQ(s.parts.size(), 4u);
    std::vector<Box> boxes;
    for (auto const& e : s.parts)
    {
        Box const b = Placed(parts[e.partIndex], e);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(b[2 * k], 0);
            EXPECT_LE(b[2 * k + 1], 40);
        }
        if (e.partIndex == 0)
        {
            EXPECT_EQ(e.position, P(0, 0, 0));
            EXPECT_EQ(e.orientation->GetId(), 0u);
        }
        boxes.push_back(b);
    }
    // Inflated by 10 on every side without overlap: 20 voxels apart.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_GE(Gap(boxes[i], boxes[j]), 20) << i << " " << j;
}

TEST(DistributeEvenly, ATooLargePartIsListedAndTheOthersPlaced)
{
    VoxelObject const small = Cube(3), large = Cube(30);
    std::vector<Nester::InputPart> parts(3);
    parts[0].voxelObject = &small;
    parts[1].voxelObject = &large;
    parts[2].voxelObject = &small;
    OperatorDistributeEvenly op;
    for (auto const& p : parts)
        op.AddPart(p);
    op.SetParams(Params(12));
    ASSERT_EQ(op.Operate(), 0);
    auto const s = op.GetSolution();
    EXPECT_EQ(s.notPlacedParts, std::vector<std::size_t>{1});
    EXPECT_EQ(s.parts.size(), 2u);
    for (auto const& e : s.parts)
        EXPECT_NE(e.partIndex, 1u);
}
TEST(DistributeEvenly, FootprintsOnOneLayerKeepTwiceTheBorderApartByShapely)
{
    // Four flat cubes in a container one part high: the spread happens in the plane, so the footprints seen
    // from above are what keeps them apart.
    VoxelObject const cube = Cube(4);
    std::vector<Nester::InputPart> parts(4);
    for (auto& p : parts)
        p.voxelObject = &cube;
    OperatorDistributeEvenly op;
    for (auto const& p : parts)
        op.AddPart(p);
    auto params = Params(60);
    params.sizeZ = 4;
    op.SetParams(params);
    int const border = op._GetInitialExpansion();
    EXPECT_EQ(border, 15) << "a quarter of the size: four inflated parts fill less than 70 %";
    ASSERT_EQ(op.Operate(), 0);
    auto const s = op.GetSolution();
    ASSERT_EQ(s.parts.size(), 4u);
    std::string text = std::to_string(2 * border) + "\n";
    for (auto const& e : s.parts)
    {
        Box const b = Placed(parts[e.partIndex], e);
        EXPECT_GE(b[0], 0);
        EXPECT_LE(b[1], 60);
        EXPECT_GE(b[2], 0);
        EXPECT_LE(b[3], 60);
        text += std::to_string(b[0]) + " " + std::to_string(b[2]) + " " + std::to_string(b[1]) + " " +
                std::to_string(b[2]) + " " + std::to_string(b[1]) + " " + std::to_string(b[3]) + " " +
                std::to_string(b[0]) + " " + std::to_string(b[3]) + "\n";
    }
    auto const result = NestTest::CheckFootprintsByShapely(text, "even-footprints.txt");
    if (result.status == 2)
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(result.output.substr(0, 3), "ok ") << result.output;
    std::printf("[ figures  ] even distribution: border %d, gap required %d, smallest %s", border, 2 * border,
                result.output.substr(3).c_str());
}

} // namespace
