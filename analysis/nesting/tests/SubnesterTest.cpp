#include "analysis/nesting/MUserOperatorSubnester.h"
#include "common/progress/ProgressReporters.h"
#include "testsupport/CancellingDelegate.h"

#include "BoxPartsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <vector>

using Op = MUserOperatorSubnester;

namespace
{
constexpr long kMm = 10000;

using NestTest::Gap;
using NestTest::Translation;

// Meshes of boxes [0, size] placed apart at x = 100 mm steps, kept alive for the operator.
struct Boxes : NestTest::BoxMeshes
{
    using BoxMeshes::BoxMeshes;
    MMTransformMatrix Own(std::size_t i) const { return Translation(static_cast<double>(i) * 100.0 * kMm, 3.0 * kMm, -7.0 * kMm); }
    void AddTo(Op& op, int spacing, Op::EFreedomRestrictions r = Op::AnyOrientation) const
    {
        for (std::size_t i = 0; i < meshes.size(); ++i)
        {
            Op::InputPart part(spacing, r);
            part.AddStl(*meshes[i], Own(i));
            EXPECT_EQ(op.AddPart(part), i);
        }
    }
    // The box of mesh i after its own transform and then the solution's.
    std::array<double, 6> Placed(std::size_t i, MMTransformMatrix const& t) const
    {
        MMTransformMatrix const own = Own(i);
        return Bounds(i, [&](MMPoint3d<double> const& q) { return t(own(q, false), false); });
    }
};

// Runs the operator; expects success with every part placed, the parts at least `minGap` apart and
// inside the reported block, and returns the solution.
Op::Solution Pack(Boxes const& boxes, Op::InputParams const& params, int spacing, double minGap)
{
    Op op;
    boxes.AddTo(op, spacing);
    op.SetParams(params);
    EXPECT_EQ(op.Operate(), 0);
    Op::Solution s;
    EXPECT_TRUE(op.GetSolution(s));
    EXPECT_EQ(s.parts.size(), boxes.sizes.size());
    std::vector<std::array<double, 6>> placed;
    double volume = 0.0; // mm^3
    for (auto const& info : s.parts)
    {
        placed.push_back(boxes.Placed(info.partIndex, info.transform));
        auto const& b = boxes.sizes[info.partIndex];
        volume += static_cast<double>(b[0]) * static_cast<double>(b[1]) * static_cast<double>(b[2]) /
                  (static_cast<double>(kMm) * static_cast<double>(kMm) * static_cast<double>(kMm));
    }
    double block = 1.0; // the reported block in mm^3
    for (int a = 0; a < 3; ++a)
        block *=
            static_cast<double>(s.boundingBox[2 * a + 1] - s.boundingBox[2 * a]) / static_cast<double>(kMm);
    EXPECT_NEAR(s.packingDensity, volume / block, 1e-9 * volume / block)
        << "the parts' volume over the block's";
    for (std::size_t a = 0; a < placed.size(); ++a)
    {
        for (int k = 0; k < 6; k += 2)
        {
            EXPECT_GE(placed[a][k], static_cast<double>(s.boundingBox[k]) - 1.0);
            EXPECT_LE(placed[a][k + 1], static_cast<double>(s.boundingBox[k + 1]) + 1.0);
        }
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_GE(Gap(placed[a], placed[b]), minGap - 1.0) << "parts " << a << " and " << b;
    }
    return s;
}

// Keeps the progress it was last shown, so that a test can read the reporter's value while it lives.
struct WatchingDelegate : TrevTest::CancellingDelegate
{
    WatchingDelegate() : CancellingDelegate(false) {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const& i) override { info = &i; }
    TrevSDK::Common::IProgressInfo const* info = nullptr;
};

// Counts the progresses started under it; it serves the nested ones too.
struct CountingDelegate : TrevTest::CancellingDelegate, std::enable_shared_from_this<CountingDelegate>
{
    CountingDelegate() : CancellingDelegate(false) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override { ++started; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return shared_from_this();
    }
    int started = 0;
};

// Processor time since `from`, in seconds, as the timed controller counts it.
double ProcessorSecondsSince(std::clock_t from)
{
    return static_cast<double>(std::clock() - from) / static_cast<double>(CLOCKS_PER_SEC);
}

// Works until the process has spent `seconds` of processor time since `from`.
void WorkFor(std::clock_t from, double seconds)
{
    volatile unsigned long n = 0;
    while (ProcessorSecondsSince(from) <= seconds)
        n = n + 1;
}

Op::InputParams Iterations(Op::ESubnestingType type, unsigned long n)
{
    Op::InputParams p(type);
    p.maxIterations = n;
    return p;
}
} // namespace

TEST(Subnester, ResultCodesOfBadInput)
{
    Boxes boxes({{10 * kMm, 10 * kMm, 10 * kMm}});
    Op::InputParams all(Op::Box);
    all.sizeX = all.sizeY = all.sizeZ = 50 * kMm;
    Op::InputParams allOther = all;
    allOther.subnestingType = static_cast<Op::ESubnestingType>(2);
    allOther.maxIterations = 3;
    struct Case
    {
        char const* name;
        bool part;
        boost::optional<Op::InputParams> params;
        int code;
        bool solution;
    } const cases[] = {
        {"no part", false, Iterations(Op::Box, 10), 1, false},
        {"no parameters", true, boost::none, 2, false},
        {"box with every size fixed", true, all, 4, false},
        {"other type with every size fixed", true, allOther, 0, true},
    };
    for (auto const& c : cases)
    {
        Op op;
        if (c.part)
            boxes.AddTo(op, 0);
        if (c.params)
            op.SetParams(*c.params);
        EXPECT_EQ(op.Operate(), c.code) << c.name;
        Op::Solution s;
        EXPECT_EQ(op.GetSolution(s), c.solution) << c.name;
        if (c.solution)
        {
            EXPECT_TRUE(s.parts.empty()) << c.name; // nothing to minimise: no run, an empty block
            EXPECT_EQ(s.packingDensity, 0.0) << c.name;
        }
    }
}

TEST(Subnester, VoxelSizeFollowsSpacingAndLargestPart)
{
    struct Case
    {
        int spacing;
        long length; // internal units
        int voxel;
    } const cases[] = {
        {0, 10 * kMm, 10000},        {0, 1009 * kMm / 10, 10000}, {0, 150 * kMm, 15000},
        {4 * kMm, 10 * kMm, 20000},  {-6, 10 * kMm, 10000},       {4 * kMm, 300 * kMm, 30000},
    };
    for (auto const& c : cases)
    {
        Boxes boxes({{10 * kMm, c.length, 5 * kMm}, {20 * kMm, 20 * kMm, 20 * kMm}});
        Op op;
        boxes.AddTo(op, c.spacing);
        EXPECT_EQ(op._ChooseOptimalVoxelSize(), c.voxel) << c.spacing << " " << c.length;
    }
}

TEST(Subnester, EightCubesFillATwentyMillimetreBlock)
{
    Boxes boxes(std::vector<std::array<long, 3>>(8, {10 * kMm, 10 * kMm, 10 * kMm}));
    Op::Solution const s = Pack(boxes, Op::InputParams(Op::Box), 0, 0.0);
    // One voxel of growth a cube: the block is 20 mm along each axis, within a voxel.
    for (int a = 0; a < 3; ++a)
    {
        long const e = s.boundingBox[2 * a + 1] - s.boundingBox[2 * a];
        EXPECT_GE(e, 20 * kMm);
        EXPECT_LE(e, 22 * kMm);
    }
    EXPECT_GE(s.packingDensity, 8000.0 / (22.0 * 22.0 * 22.0));
    EXPECT_LE(s.packingDensity, 1.0 + 1e-9);
    for (auto const& p : s.parts)
        EXPECT_FALSE(p.possiblyInterlocked) << p.partIndex;
}

TEST(Subnester, FixedHeightKeepsOneLayerAndSpacingKeepsPartsApart)
{
    Boxes boxes(std::vector<std::array<long, 3>>(4, {10 * kMm, 10 * kMm, 10 * kMm}));
    Op::InputParams flat(Op::Box);
    flat.sizeZ = 10 * kMm;
    Op::Solution const one = Pack(boxes, flat, 0, 0.0);
    EXPECT_NEAR(one.boundingBox[5] - one.boundingBox[4], 10 * kMm, 2); // points truncated after the turn

    // A 4 mm spacing: 2 mm voxels, each part grown by 2 mm, so no two cubes come closer than 4 mm.
    Op::Solution const apart = Pack(boxes, Op::InputParams(Op::Box), 4 * kMm, 4.0 * kMm);
    EXPECT_GT(apart.packingDensity, 0.0);
    // Packed tight, some two cubes lie only the spacing apart, within a voxel: each is grown by half of it.
    double closest = 1e300;
    for (std::size_t a = 0; a < apart.parts.size(); ++a)
        for (std::size_t b = a + 1; b < apart.parts.size(); ++b)
            closest =
                std::min(closest, Gap(boxes.Placed(apart.parts[a].partIndex, apart.parts[a].transform),
                                      boxes.Placed(apart.parts[b].partIndex, apart.parts[b].transform)));
    EXPECT_LE(closest, 6.0 * kMm + 1.0);
}

// A freedom restriction beyond 5 lets the parts turn freely; none is kept fixed: two 10 mm cubes 100 mm
// apart are packed side by side into one block.
TEST(Subnester, ARestrictionBeyondFiveMovesThePartsLikeAnyOrientation)
{
    Boxes boxes(std::vector<std::array<long, 3>>(2, {10 * kMm, 10 * kMm, 10 * kMm}));
    Op op;
    boxes.AddTo(op, 0, static_cast<Op::EFreedomRestrictions>(6));
    op.SetParams(Op::InputParams(Op::Box));
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution s;
    ASSERT_TRUE(op.GetSolution(s));
    ASSERT_EQ(s.parts.size(), 2u);
    EXPECT_LE(s.boundingBox[1] - s.boundingBox[0], 22 * kMm);
    auto const a = boxes.Placed(s.parts[0].partIndex, s.parts[0].transform);
    auto const b = boxes.Placed(s.parts[1].partIndex, s.parts[1].transform);
    EXPECT_GE(Gap(a, b), -1.0) << "packed side by side, not on one place";
}

TEST(Subnester, SphereIgnoresSizes)
{
    Boxes boxes({{10 * kMm, 10 * kMm, 10 * kMm}, {20 * kMm, 5 * kMm, 5 * kMm}, {8 * kMm, 8 * kMm, 3 * kMm}});
    Op::InputParams p = Iterations(Op::Sphere, 3);
    p.sizeX = p.sizeY = p.sizeZ = 1 * kMm; // far too small for a box: ignored by sphere subnesting
    Op::Solution const s = Pack(boxes, p, 0, 0.0);
    EXPECT_GT(s.packingDensity, 0.0);
}

// Each run of the nester has a progress of its own, besides the operator's, the voxelisation's, the
// search's and the interlocking check's: the number of runs is the number of progresses less four.
TEST(Subnester, EachChoiceOfFixedSizesRunsItsContainerTypes)
{
    Boxes boxes({{10 * kMm, 10 * kMm, 10 * kMm}, {5 * kMm, 5 * kMm, 5 * kMm}});
    struct Case
    {
        char const* name;
        Op::ESubnestingType type;
        bool x, y, z;
        int runs;
    } const cases[] = {
        {"none: all three, then x, y, z", Op::Box, false, false, false, 4},
        {"z fixed: x and y, then x, y", Op::Box, false, false, true, 3},
        {"y fixed: x and z, then x, z", Op::Box, false, true, false, 3},
        {"x fixed: y and z, then y, z", Op::Box, true, false, false, 3},
        {"y and z fixed: x", Op::Box, false, true, true, 1},
        {"x and z fixed: y", Op::Box, true, false, true, 1},
        {"x and y fixed: z", Op::Box, true, true, false, 1},
        {"sphere", Op::Sphere, false, false, false, 1},
    };
    for (auto const& c : cases)
    {
        Op::InputParams p = Iterations(c.type, 3);
        if (c.x)
            p.sizeX = 60 * kMm;
        if (c.y)
            p.sizeY = 60 * kMm;
        if (c.z)
            p.sizeZ = 60 * kMm;
        Op op;
        boxes.AddTo(op, 0);
        op.SetParams(p);
        for (int again = 0; again < 2; ++again) // a second run replaces the solution
        {
            auto const delegate = std::make_shared<CountingDelegate>();
            op.SetProgressDelegate(delegate);
            ASSERT_EQ(op.Operate(), 0) << c.name;
            EXPECT_EQ(delegate->started - 4, c.runs) << c.name;
            Op::Solution s;
            ASSERT_TRUE(op.GetSolution(s)) << c.name;
            EXPECT_EQ(s.parts.size(), 2u) << c.name << " " << again;
        }
    }
}

TEST(Subnester, CancelKeepsTheEarlierSolution)
{
    Boxes boxes({{10 * kMm, 10 * kMm, 10 * kMm}, {5 * kMm, 5 * kMm, 5 * kMm}});
    Op op;
    boxes.AddTo(op, 0);
    op.SetParams(Iterations(Op::Box, 3));
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution before;
    ASSERT_TRUE(op.GetSolution(before));
    op.SetProgressDelegate(std::make_shared<TrevTest::CancellingDelegate>(true));
    EXPECT_EQ(op.Operate(), 5);
    Op::Solution after;
    ASSERT_TRUE(op.GetSolution(after));
    ASSERT_EQ(after.parts.size(), before.parts.size());
    EXPECT_EQ(after.boundingBox[1], before.boundingBox[1]);
    EXPECT_EQ(after.packingDensity, before.packingDensity);
}

TEST(Subnester, ControllersStopOnCountOrCancel)
{
    for (bool cancelled : {false, true})
    {
        TrevSDK::Common::IncrementalProgressReporter r(std::make_shared<TrevTest::CancellingDelegate>(cancelled), "Subnesting", 4, true);
        Op::NesterProgressControllerIterationsBased c(2, r);
        EXPECT_EQ(c.IsCanceled(), cancelled);
        c.SolutionUpdated();
        EXPECT_EQ(c.IsCanceled(), cancelled);
        c.SolutionUpdated();
        EXPECT_TRUE(c.IsCanceled());

        NesterImpl::Nester nester;
        Op::NesterProgressControllerTimeBased t(r, 0, 1, nester);
        EXPECT_EQ(t.IsCanceled(), cancelled); // parts not all handled yet: only a cancel stops
    }
}

// The timed controller counts processor time, so these waits are on the process's own work, not on the
// clock of the wall: each check holds however slow or loaded the machine is.
TEST(Subnester, TheTimedControllerStopsOnceEveryPartIsHandledAndNothingImprovedForTheLimit)
{
    auto const delegate = std::make_shared<WatchingDelegate>();
    unsigned long long const max = 1000000;
    TrevSDK::Common::IncrementalProgressReporter r(delegate, "Subnesting", max, true);
    while (delegate->info == nullptr) // the first update shown; from then on the value can be read
        r = 0;
    auto const shown = [&] { return delegate->info->GetValue(); };
    NesterImpl::Nester nester; // no solution yet: no part placed, none without a place

    {
        // A part not handled yet: the run goes on and shows nothing, however long nothing improves.
        Op::NesterProgressControllerTimeBased t(r, 0, 1, nester);
        std::clock_t const start = std::clock();
        t.SolutionUpdated();
        WorkFor(start, 0.01);
        EXPECT_FALSE(t.IsCanceled());
        EXPECT_EQ(shown(), 0u);
    }
    {
        // Every part handled (there are none), a limit of 1 s.
        Op::NesterProgressControllerTimeBased t(r, 1, 0, nester);
        t.SolutionUpdated();
        std::clock_t const before = std::clock();
        t.SolutionUpdated(); // the mark: idle time counts from here
        std::clock_t const after = std::clock();
        WorkFor(after, 0.1);
        EXPECT_FALSE(t.IsCanceled());
        unsigned long long const part = shown(); // the idle time over the limit
        EXPECT_GE(part, 0.1 * static_cast<double>(max) - 1.0);
        EXPECT_LE(part, ProcessorSecondsSince(before) * static_cast<double>(max));

        // An improvement shows the idle time it ended, and starts the idle time again.
        WorkFor(after, 0.3);
        t.SolutionUpdated();
        std::clock_t const mark = std::clock();
        unsigned long long const longest = shown();
        EXPECT_GE(longest, 0.3 * static_cast<double>(max) - 1.0);
        WorkFor(mark, 0.01); // a shorter idle time leaves the progress at the longest
        EXPECT_FALSE(t.IsCanceled());
        EXPECT_EQ(shown(), longest);
        WorkFor(mark, 0.8); // more than the limit since the first mark, less since the improvement
        bool const stopped = t.IsCanceled();
        EXPECT_TRUE(!stopped || ProcessorSecondsSince(mark) > 1.0);

        WorkFor(mark, 1.0);
        EXPECT_TRUE(t.IsCanceled());
        EXPECT_EQ(shown(), max);
        t.SolutionUpdated(); // an improvement after the stop does not undo it
        EXPECT_TRUE(t.IsCanceled());
    }
    {
        // With a limit of 100 s, 0.05 s of idle time is 1/2000 of the progress.
        Op::NesterProgressControllerTimeBased t(r, 100, 0, nester);
        t.SolutionUpdated();
        std::clock_t const before = std::clock();
        t.SolutionUpdated();
        WorkFor(std::clock(), 0.05);
        EXPECT_FALSE(t.IsCanceled());
        EXPECT_GE(shown(), 0.05 / 100.0 * static_cast<double>(max) - 1.0);
        EXPECT_LE(shown(), ProcessorSecondsSince(before) / 100.0 * static_cast<double>(max));
    }
}
