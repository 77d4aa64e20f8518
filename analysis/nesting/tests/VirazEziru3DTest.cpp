/*
 * Runs the 3D nesting operator on a few boxes and checks its return codes, its memory rule and the
 * solutions it reports. Each nesting run needs parts, a Recorder, a volume and nesting parameters
 * before Operate is called. During that call the recorder collects solutions and answers the stop
 * question, so the length of a run depends on wall-clock time. Where a solution is expected, the
 * checks read the last one and judge it by indices, counts and extents; just the fixed part has a
 * known position.
 */
#include "VirazEziru3DSupport.h"

#include <gtest/gtest.h>

using namespace VirazTest;

namespace
{
// The side is in internal units, 10000 to the millimetre: the default is a 100 mm cube, and 2e6
// gives 200 mm.
Op::ContainerParams Volume(double side = 100.0 * kMm)
{
    return Op::ContainerParams(MMPoint3d<double>(side, side, side), false, MMPoint3d<double>(-20.0 * kMm, 10.0 * kMm, 3.0 * kMm));
}
} // namespace

// Seven threads are asked for in each row. Mode 1 cuts threads first, to at most 4 here, and
// coarsens the voxels once a single thread is still too much. Mode 0 also ends at 4 threads but
// keeps the voxel size and may answer false. Mode 2 keeps all 7 threads and changes the voxel size
// alone. For scale, 6e6 x 6e6 x 2e6 at voxel 20000 is 300 x 300 x 100, or 9 million voxels; at
// 22500 it is about 6.3 million.
TEST(VirazEziru3D, MemoryRuleFitsThreadsAndVoxels)
{
    struct Case
    {
        char const* name;
        unsigned long ram;
        int workingMode;
        int voxel;
        MMPoint3d<double> dims;
        int expectedVoxel, expectedThreads;
        bool answer;
    } const cases[] = {
        {"enough memory", 80000000, 1, 20000, {2e6, 2e6, 2e6}, 20000, 4, true},
        {"three threads", 80000000, 1, 20000, {6e6, 6e6, 2e6}, 20000, 3, true},
        {"one thread, then coarser", 80000000, 1, 20000, {6e6, 1e7, 4e6}, 25000, 1, true},
        {"mode 0 too little", 80000000, 0, 20000, {6e6, 6e6, 2e6}, 20000, 4, false},
        {"mode 0 enough", 80000000, 0, 20000, {2e6, 2e6, 2e6}, 20000, 4, true},
        {"coarser voxels only", 80000000, 2, 20000, {6e6, 6e6, 2e6}, 22500, 7, true},
        {"no voxel size", 80000000, 2, 0, {6e6, 6e6, 2e6}, 0, 7, false},
    };
    for (auto const& c : cases)
    {
        // The rule writes its result into p, even when it answers false, so each row starts from a
        // fresh object.
        Op::PerformanceParams p(c.voxel, 7);
        Op::NestingParams n;
        n.ramSize = c.ram;
        n.workingMode = c.workingMode;
        EXPECT_EQ(Op::_Operate_CalcPerformanceParams(p, Op::ContainerParams(c.dims, false, {0, 0, 0}), n), c.answer) << c.name;
        EXPECT_EQ(p.voxelSize, c.expectedVoxel) << c.name;
        EXPECT_EQ(p.numThreads, c.expectedThreads) << c.name;
    }
    Op op;
    EXPECT_FALSE(op.IsRamEnoughForCurWorkingMode()); // no parameters to judge by
    op.SetContainerParams(Volume(2e6));
    Op::NestingParams n;
    n.ramSize = 80000000;
    n.workingMode = 1;
    op.SetNestingParams(n);
    EXPECT_EQ(op.GetPerformanceParams().voxelSize, 20000);
    EXPECT_TRUE(op.IsRamEnoughForCurWorkingMode());
    // Same volume, memory and mode as the first row of the table, hence the same 4 threads.
    EXPECT_EQ(op.GetPerformanceParams().numThreads, 4);
}

// A missing or zero setting makes Operate return 1, while a stop requested by the controller
// counts as a normal end and returns 0. Neither reports a solution.
TEST(VirazEziru3D, MissingSettingsAndStopBeforeNesting)
{
    Boxes boxes;
    boxes.Add({10 * kMm, 10 * kMm, 10 * kMm}, Translation(0, 0, 0));
    Op::NestingParams zero;
    zero.voxelSize = 0;
    struct Case
    {
        char const* name;
        bool controller, container, nesting;
        Op::NestingParams params;
        bool stop;
        int code;
    } const cases[] = {
        {"no controller", false, true, true, Op::NestingParams(), false, 1},
        {"no container", true, false, true, Op::NestingParams(), false, 1},
        {"no nesting parameters", true, true, false, Op::NestingParams(), false, 1},
        {"voxel size 0", true, true, true, zero, false, 1},
        {"stopped while preparing", true, true, true, Op::NestingParams(), true, 0},
    };
    for (auto const& c : cases)
    {
        Recorder r;
        // stopNow outranks the recorder's time budget and its waiting rules, so the very first
        // stop question is answered with yes.
        r.stopNow = c.stop;
        Op op;
        op.AddPart(boxes.Part(0, 0, 4.0 * kMm, Op::AnyOrientation));
        if (c.controller)
            op.SetProgressController(r);
        if (c.container)
            op.SetContainerParams(Volume());
        if (c.nesting)
            op.SetNestingParams(c.params);
        EXPECT_EQ(op.Operate(), c.code) << c.name;
        EXPECT_TRUE(r.solutions.empty()) << c.name;
    }
}

TEST(VirazEziru3D, SetsAsideLargePartsAndStartsAfreshEachRun)
{
    Boxes boxes;
    boxes.Add({10 * kMm, 10 * kMm, 10 * kMm}, Translation(300.0 * kMm, 0, 0));
    boxes.Add({100 * kMm, 5 * kMm, 5 * kMm}, Translation(0, 300.0 * kMm, 0)); // exactly the volume's side
    boxes.Add({8 * kMm, 8 * kMm, 8 * kMm}, Translation(-5.0 * kMm, 30.0 * kMm, 3.0 * kMm)); // fixed, inside
    boxes.Add({12 * kMm, 6 * kMm, 9 * kMm}, Translation(0, 0, 500.0 * kMm));
    Op op;
    op.AddPart(boxes.Part(0, 0, 4.0 * kMm, Op::AnyOrientation));
    op.AddPart(boxes.Part(1, 0, 4.0 * kMm, Op::AnyOrientation));
    op.AddPart(boxes.Part(2, 0, 4.0 * kMm, Op::Fixed));
    op.AddPart(boxes.Part(3, 0, 4.0 * kMm, Op::AnyOrientation));
    Recorder r;
    r.untilFirstSolution = true;
    op.SetProgressController(r);
    op.SetContainerParams(Volume());
    Op::NestingParams n;
    n.zMinAlignLayerThickness = 2000.0;
    op.SetNestingParams(n);
    for (int run = 0; run < 2; ++run)
    {
        // Without clearing, the recorder would no longer wait for a first solution, and the checks
        // could read one left over from the first run.
        r.solutions.clear();
        r.Restart();
        ASSERT_EQ(op.Operate(), 0) << run;
        ASSERT_FALSE(r.solutions.empty()) << run;
        Op::Solution const& s = r.solutions.back();
        ASSERT_FALSE(s.notPlacedParts.empty());
        EXPECT_EQ(s.notPlacedParts.front(), 1u);
        // Placed and left-out parts together must account for each of the four inputs once; parts
        // piling up between runs would raise the sum.
        EXPECT_EQ(s.parts.size() + s.notPlacedParts.size(), 4u) << "run " << run << " saw the parts once";
        for (auto const& info : s.parts)
        {
            EXPECT_NE(info.partIndex, 1u);
            if (info.partIndex == 2)
            {
                // Placed applies the part's own transform before the solution's, so an unmoved
                // part keeps its input corner: x at -50000 and y at 300000 units.
                auto const b = boxes.Placed(2, info.transform);
                EXPECT_NEAR(b[0], -5.0 * kMm, 1.0) << "the fixed part stays";
                EXPECT_NEAR(b[2], 30.0 * kMm, 1.0);
            }
        }
        EXPECT_LE(r.progress.back(), 1.0 + 1e-9);
    }
}

TEST(VirazEziru3D, SliceDistributionTurnsOnlyFreeParts)
{
    Boxes boxes;
    boxes.Add({40 * kMm, 40 * kMm, 2 * kMm}, Translation(0, 0, 0));
    boxes.Add({40 * kMm, 40 * kMm, 2 * kMm}, Translation(200.0 * kMm, 0, 0));
    Op op;
    op.AddPart(boxes.Part(0, 0, 4.0 * kMm, Op::AnyOrientation));
    op.AddPart(boxes.Part(1, 0, 4.0 * kMm, static_cast<Op::EFreedomRestrictions>(2)));
    Recorder r(1.0);
    r.untilFirstSolution = true;
    // A solution holding one plate is not enough for the checks below, so the recorder waits for
    // both, for up to a minute.
    r.wantParts = 2;
    op.SetProgressController(r);
    op.SetContainerParams(Volume());
    Op::NestingParams n;
    n.solutionMode = Op::SliceDistribution;
    op.SetNestingParams(n);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_FALSE(r.solutions.empty());
    Op::Solution const& s = r.solutions.back();
    ASSERT_EQ(s.parts.size(), 2u);
    EXPECT_GT(s.secondaryMetric, 0.0) << "the spread of the slice volumes of this solution";
    for (auto const& info : s.parts)
    {
        auto const b = boxes.Placed(info.partIndex, info.transform);
        // This is the z extent of the turned box. Tilted by an angle a about one edge, the plate
        // is 40 sin a + 2 cos a mm high, which passes 30 mm at about 46 degrees.
        double const height = b[5] - b[4];
        // The free plate is stood up (along a sampled direction, not always an axis).
        if (info.partIndex == 0)
        {
            EXPECT_GT(height, 30.0 * kMm) << "the free plate stands up";
        }
        else
        {
            EXPECT_NEAR(height, 2.0 * kMm, 2.0) << "the upright-only plate stays flat";
        }
    }
}

// The nester knows only the parts it was given, numbered anew once a large part is set aside: every part the
// caller hears of, placed, left out by the nester or checked for interlocking, carries its input index.
TEST(VirazEziru3D, PartsLeftOutOrCheckedAreNamedByTheirInputIndex)
{
    Boxes boxes;
    boxes.Add({100 * kMm, 5 * kMm, 5 * kMm}, Translation(0, 300.0 * kMm, 0)); // set aside
    boxes.Add({60 * kMm, 60 * kMm, 60 * kMm}, Translation(300.0 * kMm, 0, 0));
    boxes.Add({60 * kMm, 60 * kMm, 60 * kMm}, Translation(600.0 * kMm, 0, 0)); // no room beside the other
    Op op;
    for (std::size_t i = 0; i < 3; ++i)
        op.AddPart(boxes.Part(i, 0, 4.0 * kMm, Op::AnyOrientation));
    Recorder r;
    // Waiting for two parts would be pointless here: two 60 mm cubes need 120 mm side by side, and
    // the volume has 100.
    r.untilFirstSolution = true;
    op.SetProgressController(r);
    op.SetContainerParams(Volume());
    Op::NestingParams n;
    n.checkInterlocking = true;
    op.SetNestingParams(n);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_FALSE(r.solutions.empty());
    Op::Solution const& s = r.solutions.back();
    ASSERT_EQ(s.parts.size(), 1u);
    std::size_t const placed = s.parts[0].partIndex;
    EXPECT_TRUE(placed == 1 || placed == 2) << placed;
    // The part set aside for its size comes first, then the cube the nester left out: placing 1
    // gives {0, 2}, placing 2 gives {0, 1}.
    EXPECT_EQ(s.notPlacedParts, (std::vector<std::size_t>{0, 3 - placed}));
    auto const& results = op.GetInterlockingCheckResults().results;
    // Just the placed cube gets an interlocking result; the two parts left out get none.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].partIndex, placed);
}
