// Even distribution: cancellation between runs, the cylindrical volume and parts kept on the floor.

#include "analysis/nesting/voxel/OperatorDistributeEvenly.h"
#include "DistributeEvenlySupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NesterImpl;
using namespace DistributeEvenlyTest;
using Box = M3DBoundingBox<long>;

namespace
{
// Cancels once the operator has passed on a first solution.
class CancelAfterFirstSolution : public Nester::ProgressController
{
public:
    // IsCanceled can turn true only after a solution has been reported, so the cancelled run has
    // something to hand back.
    void SolutionUpdated() override { ++updates; }
    bool IsCanceled() override { return updates > 0; }
    int updates = 0;
};
} // namespace

TEST(DistributeEvenlyRuns, CancellingKeepsTheBestSoFarWithoutAnUnplacedList)
{
    // The 30-voxel cube cannot fit the 12-voxel container, while both 3-voxel cubes can.
    VoxelObject const small = Cube(3), large = Cube(30);
    std::vector<Nester::InputPart> parts(3);
    parts[0].voxelObject = &small;
    parts[1].voxelObject = &large;
    parts[2].voxelObject = &small;
    OperatorDistributeEvenly op;
    // The loop takes references because the operator keeps the addresses of the parts; a loop copy
    // would be gone before Operate reads it.
    for (auto const& p : parts)
        op.AddPart(p);
    op.SetParams(Params(12));
    CancelAfterFirstSolution controller;
    op.SetProgressController(controller);
    // A cancelled run returns 4, unlike the 0 of a completed search that leaves a part out.
    EXPECT_EQ(op.Operate(), 4);
    EXPECT_GE(controller.updates, 1);
    auto const s = op.GetSolution();
    EXPECT_FALSE(s.parts.empty());
    EXPECT_TRUE(s.notPlacedParts.empty()) << "a cancelled search names no part as unplaceable";
    // The height is that of the container, not of the 3-voxel cubes in it.
    EXPECT_EQ(s.height, 12);
    for (auto const& e : s.parts)
        EXPECT_NE(e.partIndex, 1u);
}

TEST(DistributeEvenlyRuns, VolumeAndFloor)
{
    struct Row
    {
        char const* what;
        bool cylindrical;
        bool keepOnFloor;
    };
    for (Row const& row : {Row{"box", false, false}, Row{"cylinder", true, false},
                           Row{"box on the floor", false, true}, Row{"cylinder on the floor", true, true}})
    {
        VoxelObject const cube = Cube(4);
        std::vector<Nester::InputPart> parts(6);
        for (auto& p : parts)
            p.voxelObject = &cube;
        OperatorDistributeEvenly op;
        for (auto const& p : parts)
            op.AddPart(p);
        auto params = Params(30);
        params.cylindrical = row.cylindrical;
        params.keepPartsOnFloor = row.keepOnFloor;
        op.SetParams(params);
        ASSERT_EQ(op.Operate(), 0) << row.what;
        auto const s = op.GetSolution();
        ASSERT_EQ(s.parts.size(), parts.size()) << row.what;
        bool anyOffTheFloor = false;
        for (auto const& e : s.parts)
        {
            // Bounds come in pairs per axis: b[2 * k] is the lower and b[2 * k + 1] the upper one.
            Box const b = Placed(parts[e.partIndex], e);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(b[2 * k], 0) << row.what;
                EXPECT_LE(b[2 * k + 1], 30) << row.what;
            }
            // The cylinder stands on the circle of radius 15 around (15, 15). A circle is convex,
            // so four corners inside it mean the whole footprint is inside. A corner at (4, 5)
            // lies 14.87 from the axis and passes; one at (4, 4) lies 15.56 away and fails. The
            // 1e-9 absorbs rounding.
            if (row.cylindrical)
                for (long x : {b[0], b[1]})
                    for (long y : {b[2], b[3]})
                        EXPECT_LE(std::hypot(x - 15.0, y - 15.0), 15.0 + 1e-9)
                            << row.what << " part " << e.partIndex;
            if (row.keepOnFloor)
                EXPECT_EQ(b[4], 0) << row.what << " part " << e.partIndex;
            anyOffTheFloor = anyOffTheFloor || b[4] > 0;
        }
        // One raised part is enough here; the floor rows are left out because their parts must all
        // start at 0.
        if (!row.keepOnFloor)
            EXPECT_TRUE(anyOffTheFloor) << row.what << ": spread in height too";
    }
}
