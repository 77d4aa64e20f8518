#include "analysis/nesting/MUserOperatorNesterForCorvane.h"

#include "BoxPartsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using Op = MUserOperatorNesterForCorvane;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
constexpr long kMm = 10000;
P const kOrigin{-30 * kMm, 20 * kMm, 5 * kMm};
P const kSize{100 * kMm, 100 * kMm, 100 * kMm};

using NestTest::Gap;
using NestTest::Translation;

// Box meshes [0, size], each first placed far from the volume.
struct Parts : NestTest::BoxMeshes
{
    using BoxMeshes::BoxMeshes;
    Op::InputPart Part(std::size_t i, int interval, Op::EFreedomRestrictions r = Op::AnyOrientation) const
    {
        Op::InputPart p;
        p.mesh = meshes[i].get();
        p.transform = Translation(500.0 * kMm + static_cast<double>(i) * 200.0 * kMm, -300.0 * kMm, 40.0 * kMm);
        p.interval = interval;
        p.freedomRestrictions = r;
        return p;
    }
    std::array<double, 6> Placed(std::size_t i, MMTransformMatrix const& t) const
    {
        return Bounds(i, [&](MMPoint3d<double> const& q) { return t(q, false); });
    }
};

Op::StopConditions Time(double seconds)
{
    Op::StopConditions s;
    s.timeLimit = seconds;
    return s;
}

// Stops once every part is placed or parked inside the volume's height. The processor-time limit only
// ends a run that stalls: as the only criterion it can end a slow (sanitizer) run before the last part.
Op::StopConditions AllHandled()
{
    Op::StopConditions s = Time(60.0);
    s.heightTarget = kSize.z;
    return s;
}

// Every placed part inside the volume, every pair at least `gap` apart.
void ExpectInsideAndApart(Parts const& parts, Op::Solution const& s, double gap)
{
    std::vector<std::array<double, 6>> placed;
    for (auto const& info : s.parts)
    {
        if (!info.isPlaced)
            continue;
        auto const b = parts.Placed(info.partIndex, info.transform);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_GE(b[2 * a], static_cast<double>(kOrigin[a]) - 1.0) << info.partIndex;
            EXPECT_LE(b[2 * a + 1], static_cast<double>(kOrigin[a] + kSize[a]) + 1.0) << info.partIndex;
        }
        placed.push_back(b);
    }
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_GE(Gap(placed[a], placed[b]), gap - 1.0);
}
} // namespace

TEST(CorvaneNester, BadInputIsRefused)
{
    Parts parts({{10 * kMm, 10 * kMm, 10 * kMm}});
    struct Case
    {
        char const* name;
        bool container, nesting, stop, part;
        unsigned int mode;
        int interval;
        int layer; // 0: no alignment
        bool criterion;
        int code;
    } const cases[] = {
        {"no container", false, true, true, true, 0, 100000, 0, true, 2},
        {"no nesting parameters", true, false, true, true, 0, 100000, 0, true, 2},
        {"no stop conditions", true, true, false, true, 0, 100000, 0, true, 2},
        {"no part", true, true, true, false, 0, 100000, 0, true, 2},
        {"nester without a criterion", true, true, true, true, 0, 100000, 0, false, 2},
        {"mode above 9", true, true, true, true, 10, 100000, 0, true, 2},
        {"layer thickness 0", true, true, true, true, 0, 100000, -1, true, 2},
        {"negative interval", true, true, true, true, 0, -4, 0, true, 2},
        {"interval 1: no voxel size", true, true, true, true, 0, 1, 0, true, 1},
    };
    for (auto const& c : cases)
    {
        Op op;
        if (c.container)
            op.SetContainerParams(c.layer == 0 ? Op::ContainerParams(kSize, kOrigin)
                                               : Op::ContainerParams(kSize, kOrigin, c.layer < 0 ? 0 : c.layer));
        if (c.nesting)
            op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(c.mode), false, true));
        if (c.stop)
            op.SetStopConditions(c.criterion ? Time(0.1) : Op::StopConditions());
        if (c.part)
            op.AddPart(parts.Part(0, c.interval));
        EXPECT_EQ(op.Operate(), c.code) << c.name;
        EXPECT_EQ(op.GetLastSolution(), nullptr) << c.name;
    }
}

TEST(CorvaneNester, VoxelSizeFollowsIntervalsAndEvenDistributionCap)
{
    Parts parts({{10 * kMm, 10 * kMm, 10 * kMm}});
    struct Case
    {
        P dims;
        int interval;
        unsigned int mode;
        int voxel;
    } const cases[] = {
        {kSize, 100000, 0, 50000},
        {kSize, 100000, 1, 50000},
        {{1000000, 2000000, 3000000}, 1000, 9, 10000},
        {{1000000, 2000000, 3000000}, 1000, 0, 500},
        {kSize, 1, 0, 0},
    };
    for (auto const& c : cases)
    {
        std::vector<Op::InputPart> input{parts.Part(0, c.interval), parts.Part(0, c.interval + 6)};
        EXPECT_EQ(Op::_ChooseVoxelSize(input, Op::ContainerParams(c.dims, kOrigin), static_cast<Op::ENestingMode>(c.mode)), c.voxel)
            << c.mode << " " << c.interval;
    }
    // The even-distribution modes accept stop conditions without a criterion.
    Op op;
    op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
    op.SetNestingParams(Op::NestingParams(Op::DistributeEvenly, false, false));
    op.SetStopConditions(Op::StopConditions());
    op.AddPart(parts.Part(0, 100000));
    EXPECT_EQ(op.Operate(), 0);
}

TEST(CorvaneNester, FloorModesPlaceApartAndAlignRepeatably)
{
    Parts parts({{10 * kMm, 10 * kMm, 10 * kMm}, {12 * kMm, 8 * kMm, 6 * kMm}, {7 * kMm, 7 * kMm, 15 * kMm}, {5 * kMm, 9 * kMm, 4 * kMm}});
    long const layer = 3000;
    Op op;
    for (std::size_t i = 0; i < parts.sizes.size(); ++i)
        op.AddPart(parts.Part(i, 20000));
    op.SetContainerParams(Op::ContainerParams(kSize, kOrigin, static_cast<int>(layer)));
    // The floor modes know no height target: a run ends once the processor-time limit passed without a part
    // placed or the height lowered. One placement takes up to half a second in an unoptimised build; the
    // limit is several times that, so that the run ends with every part placed.
    op.SetStopConditions(Time(2.0));
    for (unsigned int mode : {2u, 8u, 9u})
    {
        op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(mode), false, true));
        int height = -1;
        for (int run = 0; run < 2; ++run)
        {
            ASSERT_EQ(op.Operate(), 0) << mode;
            Op::Solution const& s = *op.GetLastSolution();
            ASSERT_EQ(s.parts.size(), parts.sizes.size()) << mode;
            // Each run starts from the stored values: alignment does not pile up in the intervals.
            if (run == 1 && mode != 9)
            {
                EXPECT_EQ(s.height, height) << mode;
            }
            height = s.height;
            ExpectInsideAndApart(parts, s, 2.0 * kMm);
            for (auto const& info : s.parts)
            {
                EXPECT_TRUE(info.isPlaced) << mode;
                EXPECT_FALSE(info.possiblyInterlocked) << mode << " " << info.partIndex;
                double const zmin = parts.Placed(info.partIndex, info.transform)[4] - static_cast<double>(kOrigin.z);
                double const onLayer = std::round(zmin / static_cast<double>(layer)) * static_cast<double>(layer);
                EXPECT_NEAR(zmin, onLayer, 2.0) << mode << " " << info.partIndex;
            }
        }
    }
    op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(2), false, false));
    ASSERT_EQ(op.Operate(), 0);
    for (auto const& info : op.GetLastSolution()->parts)
        EXPECT_TRUE(info.possiblyInterlocked) << "unchecked part " << info.partIndex;
}

// Each floor mode moves its own walls in, so a lone part ends against the walls that stay: the x-min wall
// of mode 2 pushes it towards x max, the x-max wall of mode 4 towards x min, and so on.
TEST(CorvaneNester, EachFloorModePushesALonePartAwayFromItsMovingWalls)
{
    Parts parts({{20 * kMm, 20 * kMm, 20 * kMm}});
    struct Case
    {
        unsigned int mode;
        int x, y; // +1: towards the maximum, -1: towards the minimum, 0: not looked at
    } const cases[] = {{2, +1, 0}, {3, 0, +1}, {4, -1, 0}, {5, 0, -1}, {6, +1, +1}, {7, -1, -1}};
    for (auto const& c : cases)
    {
        Op op;
        op.AddPart(parts.Part(0, 100000));
        op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
        op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(c.mode), false, false));
        op.SetStopConditions(Time(2.0));
        ASSERT_EQ(op.Operate(), 0) << c.mode;
        Op::Solution const& s = *op.GetLastSolution();
        ASSERT_EQ(s.parts.size(), 1u) << c.mode;
        ASSERT_TRUE(s.parts[0].isPlaced) << c.mode;
        auto const b = parts.Placed(0, s.parts[0].transform);
        int const sides[2] = {c.x, c.y};
        for (int a = 0; a < 2; ++a)
        {
            double const middle = static_cast<double>(kOrigin[a]) + 0.5 * static_cast<double>(kSize[a]);
            double const centre = 0.5 * (b[2 * a] + b[2 * a + 1]);
            if (sides[a] > 0)
                EXPECT_GT(centre, middle + 20.0 * kMm) << "mode " << c.mode << " axis " << a;
            if (sides[a] < 0)
                EXPECT_LT(centre, middle - 20.0 * kMm) << "mode " << c.mode << " axis " << a;
        }
        EXPECT_NEAR(b[4], static_cast<double>(kOrigin.z), 5.0 * kMm) << "on the floor, mode " << c.mode;
    }
}

// In the floor modes the volume is lowered to the tallest part, counting every extent of a part that may
// turn. With all four walls moving in (mode 8) the smallest footprint wins: a lying bar stands up.
TEST(CorvaneNester, AllWallsMovingLetAFreelyTurningBarStandUp)
{
    Parts parts({{30 * kMm, 10 * kMm, 5 * kMm}});
    Op op;
    op.AddPart(parts.Part(0, 20000));
    op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
    op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(8), false, false));
    op.SetStopConditions(Time(2.0));
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution const& s = *op.GetLastSolution();
    ASSERT_EQ(s.parts.size(), 1u);
    ASSERT_TRUE(s.parts[0].isPlaced);
    auto const b = parts.Placed(0, s.parts[0].transform);
    EXPECT_NEAR(b[5] - b[4], 30.0 * kMm, 1.0) << "standing";
    EXPECT_NEAR(b[4], static_cast<double>(kOrigin.z), 5.0 * kMm) << "on the floor";
}

// The even distribution in 3-D spreads parts through the height; only mode 9 keeps them on the floor.
TEST(CorvaneNester, EvenDistributionInThreeDimensionsLeavesTheFloor)
{
    Parts parts(
        {{10 * kMm, 10 * kMm, 10 * kMm}, {10 * kMm, 10 * kMm, 10 * kMm}, {10 * kMm, 10 * kMm, 10 * kMm}});
    for (unsigned int mode : {1u, 9u})
    {
        Op op;
        for (std::size_t i = 0; i < parts.sizes.size(); ++i)
            op.AddPart(parts.Part(i, 100000));
        op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
        op.SetNestingParams(Op::NestingParams(static_cast<Op::ENestingMode>(mode), false, false));
        op.SetStopConditions(Time(2.0));
        ASSERT_EQ(op.Operate(), 0) << mode;
        double highest = -1e300;
        for (auto const& info : op.GetLastSolution()->parts)
        {
            ASSERT_TRUE(info.isPlaced) << mode;
            highest = std::max(highest, parts.Placed(info.partIndex, info.transform)[4] -
                                            static_cast<double>(kOrigin.z));
        }
        if (mode == 1)
            EXPECT_GT(highest, 20.0 * kMm);
        else
            EXPECT_LT(highest, 5.0 * kMm);
    }
}

TEST(CorvaneNester, PartWithoutPlaceIsParkedAndFixedPartStays)
{
    Parts parts({{150 * kMm, 10 * kMm, 10 * kMm}, {10 * kMm, 10 * kMm, 10 * kMm}, {20 * kMm, 20 * kMm, 5 * kMm}});
    Op op;
    op.AddPart(parts.Part(0, 20000, static_cast<Op::EFreedomRestrictions>(5))); // cannot turn: too long
    op.AddPart(parts.Part(1, 20000));
    Op::InputPart fixed = parts.Part(2, 20000, Op::Fixed);
    fixed.transform = Translation(static_cast<double>(kOrigin.x + 40 * kMm), static_cast<double>(kOrigin.y + 40 * kMm),
                                  static_cast<double>(kOrigin.z));
    op.AddPart(fixed);
    op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
    op.SetNestingParams(Op::NestingParams());
    op.SetStopConditions(AllHandled());
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution const& s = *op.GetLastSolution();
    ASSERT_EQ(s.parts.size(), 3u);
    EXPECT_TRUE(s.parts.back().partIndex == 0 && !s.parts.back().isPlaced);
    EXPECT_TRUE(s.parts.back().possiblyInterlocked);
    auto const parked = parts.Placed(0, s.parts.back().transform);
    EXPECT_NEAR(parked[1], static_cast<double>(kOrigin.x - 50 * kMm), 1.0);
    EXPECT_NEAR(parked[2], -300.0 * kMm, 1.0); // only x moves
    ExpectInsideAndApart(parts, s, 2.0 * kMm);
    for (auto const& info : s.parts)
        if (info.partIndex == 2)
        {
            auto const b = parts.Placed(2, info.transform);
            EXPECT_EQ(b[0], static_cast<double>(kOrigin.x + 40 * kMm));
            EXPECT_EQ(b[4], static_cast<double>(kOrigin.z));
        }
}

// Starting from the current places, parts that already sit free inside the volume keep their place (they
// are added first, where they are); a part that sticks out of the volume is placed anew inside it.
TEST(CorvaneNester, StartingFromTheCurrentPlacesKeepsThePartsThatSitFree)
{
    // Part 1 is the largest: added first without the priorities, it would take the corner where part 0 sits.
    Parts parts(
        {{10 * kMm, 10 * kMm, 10 * kMm}, {20 * kMm, 20 * kMm, 20 * kMm}, {20 * kMm, 20 * kMm, 10 * kMm}});
    auto at = [&](std::size_t i, long x, long y, long z) {
        Op::InputPart p = parts.Part(i, 20000);
        p.transform = Translation(static_cast<double>(kOrigin.x + x), static_cast<double>(kOrigin.y + y),
                                  static_cast<double>(kOrigin.z + z));
        return p;
    };
    std::vector<Op::InputPart> const input{at(0, 3 * kMm, 3 * kMm, 3 * kMm),
                                           at(1, -5 * kMm, 50 * kMm, 5 * kMm),
                                           at(2, 60 * kMm, 50 * kMm, 5 * kMm)};
    Op op;
    for (auto const& p : input)
        op.AddPart(p);
    op.SetContainerParams(Op::ContainerParams(kSize, kOrigin));
    op.SetNestingParams(Op::NestingParams(Op::NestInBox, true, false));
    op.SetStopConditions(AllHandled());
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution const& s = *op.GetLastSolution();
    ASSERT_EQ(s.parts.size(), 3u);
    for (auto const& info : s.parts)
    {
        ASSERT_TRUE(info.isPlaced) << info.partIndex;
        auto const placed = parts.Placed(info.partIndex, info.transform);
        auto const before = parts.Placed(info.partIndex, input[info.partIndex].transform);
        if (info.partIndex == 1)
        {
            EXPECT_GE(placed[0], static_cast<double>(kOrigin.x)) << "moved into the volume";
            continue;
        }
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(placed[std::size_t(k)], before[std::size_t(k)], 1.0 * kMm)
                << info.partIndex << " " << k;
    }
    ExpectInsideAndApart(parts, s, 2.0 * kMm);
}

TEST(CorvaneNester, ControllerStopsOnEachCriterionAndStaysStopped)
{
    NesterImpl::Nester nester; // never run: its solution is empty, height 0
    auto container = std::make_shared<NesterImpl::BoxContainer>(P{10, 10, 10});
    struct Case
    {
        char const* name;
        boost::optional<int> height;
        boost::optional<double> density, time;
        std::size_t parts;
        bool stops;
    } const cases[] = {
        {"height reached, every part handled", 0, boost::none, boost::none, 0, true},
        {"height reached, a part not handled", 0, boost::none, boost::none, 1, false},
        {"density above the target", boost::none, -1.0, boost::none, 1, true},
        {"density not above the target", boost::none, 0.0, boost::none, 1, false},
        {"time limit passed", boost::none, boost::none, 0.0, 1, true},
        {"time limit ahead", boost::none, boost::none, 1000.0, 1, false},
    };
    for (auto const& c : cases)
    {
        Op::StopConditions stop;
        stop.heightTarget = c.height;
        stop.densityTarget = c.density;
        stop.timeLimit = c.time;
        Op::NesterProgressController controller(nester, stop, container, {1.0}, 10000, c.parts);
        controller.SolutionUpdated();
        for (std::clock_t const t = std::clock(); std::clock() == t;) // let processor time pass
        {
        }
        EXPECT_EQ(controller.IsCanceled(), c.stops) << c.name;
        EXPECT_EQ(controller.GetDensity(), 0.0) << c.name;
        if (c.stops)
        {
            EXPECT_TRUE(controller.IsCanceled()) << c.name << " stays stopped";
        }
    }
}

TEST(CorvaneNester, ControllerDensityIsThePlacedVolumeOverTheBoxInCubicMillimetres)
{
    // Eight cubes of 2 voxels fill a 4 x 4 box to height 4. With 2 mm voxels the box at that height holds
    // 64 voxels of 8 mm^3 = 512 mm^3, and each cube of 4 mm holds 64 mm^3: the fill is exactly 1.
    NesterImpl::Nester nester;
    nester.SetMaxNumThreads(1);
    auto container = std::make_shared<NesterImpl::BoxContainer>(P{4, 4, 30});
    nester.SetContainer(container);
    NesterImpl::VoxelObject cube;
    cube.AddVoxels(M3DBoundingBox<long>(0, 2, 0, 2, 0, 2));
    for (int i = 0; i < 8; ++i)
    {
        auto part = std::make_shared<NesterImpl::Nester::InputPart>();
        part->voxelObject = &cube;
        part->freedomRestrictions = NesterImpl::Nester::InputPart::UprightQuarterTurns;
        nester.AddPart(part);
    }
    ASSERT_EQ(nester.Operate(), 0);
    ASSERT_EQ(nester.GetSolution().height, 4);
    Op::StopConditions stop;
    stop.densityTarget = 0.99;
    Op::NesterProgressController controller(nester, stop, container, std::vector<double>(8, 64.0), 20000, 8);
    controller.SolutionUpdated();
    EXPECT_DOUBLE_EQ(controller.GetDensity(), 1.0);
    EXPECT_TRUE(controller.IsCanceled());
}
