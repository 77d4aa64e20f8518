#include "analysis/nesting/voxel/Nester.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;
using Cell = std::tuple<long, long, long>;

namespace
{
VoxelObject Cube(long m)
{
    VoxelObject o;
    o.AddVoxels(M3DBoundingBox<long>(0, m, 0, m, 0, m));
    return o;
}

// Every placed cell, failing when two parts share one or a part leaves the container box.
std::set<Cell> CheckSolution(Nester::OutputSolution const& s, std::vector<VoxelObject const*> const& objects,
                             M3DBoundingBox<long> const& box)
{
    std::set<Cell> cells;
    for (auto const& e : s.parts)
        for (auto const& b : *objects[e.partIndex])
        {
            auto const t = e.orientation->ApplyTo(b);
            for (long x = t[0]; x < t[1]; ++x)
                for (long y = t[2]; y < t[3]; ++y)
                    for (long z = t[4]; z < t[5]; ++z)
                    {
                        Cell const c{x + e.position.x, y + e.position.y, z + e.position.z};
                        EXPECT_TRUE(cells.insert(c).second) << "shared cell";
                        EXPECT_GE(std::get<0>(c), box[0]);
                        EXPECT_LT(std::get<0>(c), box[1]);
                        EXPECT_GE(std::get<1>(c), box[2]);
                        EXPECT_LT(std::get<1>(c), box[3]);
                        EXPECT_GE(std::get<2>(c), box[4]);
                        EXPECT_LT(std::get<2>(c), box[5]);
                    }
        }
    return cells;
}

struct Cancel : Nester::ProgressController
{
    bool cancel = false;
    int updates = 0;
    void SolutionUpdated() override { ++updates; }
    bool IsCanceled() override { return cancel; }
};

// Counts how often the search asks whether to stop, and never stops it.
struct Polls : Nester::ProgressController
{
    int polls = 0;
    int stopAfter = INT_MAX; ///< cancels the run from this many polls on
    void SolutionUpdated() override {}
    bool IsCanceled() override { return ++polls > stopAfter; }
};

// Sets the nester to search on one thread in a box of `size` cells with `params`, over the objects as parts
// in this order, each with its priority; returns the Polls that counts the nester's questions.
std::shared_ptr<Polls> SetUpPolledNester(Nester& nester, P size, Nester::MParams const& params,
                                         std::vector<std::pair<VoxelObject const*, int>> const& parts)
{
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(size));
    nester.SetParams(params);
    auto controller = std::make_shared<Polls>();
    nester.SetProgressController(controller);
    for (auto const& [object, priority] : parts)
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = object;
        part->priority = priority;
        nester.AddPart(part);
    }
    return controller;
}
} // namespace

TEST(VoxelNester, CubesStackToTheExpectedHeight)
{
    // k cubes of side m in a box n * m wide need ceil(k / n^2) * m layers.
    struct Case
    {
        int k;
        long m;
        long n;
    };
    for (Case const c : {Case{8, 2, 2}, Case{5, 2, 2}, Case{3, 3, 1}})
    {
        SCOPED_TRACE(c.k);
        Nester nester;
        nester.SetMaxNumThreads(2);
        auto container = std::make_shared<BoxContainer>(P{c.n * c.m, c.n * c.m, 30});
        nester.SetContainer(container);
        VoxelObject const cube = Cube(c.m);
        std::vector<VoxelObject const*> objects;
        for (int i = 0; i < c.k; ++i)
        {
            auto part = std::make_shared<Nester::InputPart>();
            part->voxelObject = &cube;
            part->freedomRestrictions = Nester::InputPart::UprightQuarterTurns;
            EXPECT_EQ(nester.AddPart(part), static_cast<std::size_t>(i));
            objects.push_back(&cube);
        }
        ASSERT_EQ(nester.Operate(), 0);
        auto const s = nester.GetSolution();
        EXPECT_TRUE(s.notPlacedParts.empty());
        EXPECT_EQ(s.parts.size(), static_cast<std::size_t>(c.k));
        long const layers = (c.k + c.n * c.n - 1) / (c.n * c.n);
        EXPECT_EQ(s.height, layers * c.m);
        CheckSolution(s, objects, M3DBoundingBox<long>(0, c.n * c.m, 0, c.n * c.m, 0, s.height));
        for (auto const& e : s.parts)
            EXPECT_LE(e.orientation->GetId(), 3u); // never upside down
    }
}

TEST(VoxelNester, FixedPartsTooLargePartsAndCallbacks)
{
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
    VoxelObject const small = Cube(2);
    VoxelObject const huge = Cube(7);
    std::vector<VoxelObject const*> objects;
    auto add = [&](VoxelObject const& o, Nester::InputPart::FreedomRestrictions r, P pos = {}) {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &o;
        part->freedomRestrictions = r;
        part->position = pos;
        objects.push_back(&o);
        return nester.AddPart(part);
    };
    add(small, Nester::InputPart::IdentityOnly);
    std::size_t const fixedA = add(small, Nester::InputPart::Fixed, {0, 0, 0});
    std::size_t const fixedB = add(small, Nester::InputPart::Fixed, {1, 1, 0}); // overlaps A
    std::size_t const tooBig = add(huge, Nester::InputPart::AnyOrientation);
    add(small, static_cast<Nester::InputPart::FreedomRestrictions>(9)); // no orientation at all
    std::vector<std::vector<std::size_t>> reports;
    nester.SetOnFixedPartsIntersect([&](std::vector<std::size_t> const& v) { reports.push_back(v); });
    ASSERT_EQ(nester.Operate(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<std::size_t>{fixedA, fixedB}));
    auto const s = nester.GetSolution();
    ASSERT_EQ(s.parts.size(), 3u);
    EXPECT_EQ(s.parts[0].partIndex, fixedA);
    EXPECT_EQ(s.parts[1].partIndex, fixedB);
    EXPECT_EQ(s.parts[1].position.x, 1);
    EXPECT_EQ(s.parts[1].orientation->GetId(), 0u);
    EXPECT_EQ(s.parts[2].partIndex, 0u);
    EXPECT_EQ(s.parts[2].orientation->GetId(), 0u);
    EXPECT_EQ(s.notPlacedParts, (std::vector<std::size_t>{tooBig, 4}));
    // The placed part avoids both fixed parts.
    auto const p = s.parts[2].position;
    EXPECT_FALSE(p.x < 3 && p.y < 3 && p.z < 2);

    // A callback that was set must be callable.
    Nester unready;
    unready.SetMaxNumThreads(1);
    unready.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
    auto fixed = std::make_shared<Nester::InputPart>();
    fixed->voxelObject = &small;
    fixed->freedomRestrictions = Nester::InputPart::Fixed;
    unready.AddPart(fixed);
    unready.SetOnFixedPartsIntersect({});
    EXPECT_THROW(unready.Operate(), std::bad_function_call);
}

// Fixed parts that stick out through the far side of any axis, or lie wholly beyond it (where the grids
// hold nothing of them), are reported; the one inside that nothing overlaps is not.
TEST(VoxelNester, FixedPartsOutThroughOrBeyondAFarWallAreReported)
{
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
    VoxelObject const small = Cube(2);
    std::vector<std::size_t> expected;
    for (P const pos :
         {P{5, 0, 0}, P{0, 5, 0}, P{0, 0, 5}, P{20, 0, 0}, P{0, 20, 0}, P{0, 0, 20}, P{2, 2, 2}})
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &small;
        part->freedomRestrictions = Nester::InputPart::Fixed;
        part->position = pos;
        std::size_t const index = nester.AddPart(part);
        if (pos.x >= 5 || pos.y >= 5 || pos.z >= 5)
            expected.push_back(index);
    }
    std::vector<std::vector<std::size_t>> reports;
    nester.SetOnFixedPartsIntersect([&](std::vector<std::size_t> const& v) { reports.push_back(v); });
    ASSERT_EQ(nester.Operate(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], expected);
}

TEST(VoxelNester, NoThreadsCancelAndInitialPlacement)
{
    VoxelObject const cube = Cube(2);
    {
        Nester nester;
        nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &cube;
        nester.AddPart(part);
        nester.SetMaxNumThreads(0);
        EXPECT_EQ(nester.Operate(), 1);
        EXPECT_TRUE(nester.GetSolution().parts.empty());
    }
    {
        Nester nester;
        nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
        auto controller = std::make_shared<Cancel>();
        controller->cancel = true;
        nester.SetProgressController(controller);
        for (int i = 0; i < 3; ++i)
        {
            auto part = std::make_shared<Nester::InputPart>();
            part->voxelObject = &cube;
            nester.AddPart(part);
        }
        EXPECT_EQ(nester.Operate(), 0);
        EXPECT_TRUE(nester.GetSolution().parts.empty());
    }
    {
        Nester nester;
        nester.SetMaxNumThreads(1);
        nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &cube;
        part->useInitialPlacement = true;
        part->position = {3, 4, 0};
        part->orientation = &GetOrientations().GetOrientation(0);
        part->freedomRestrictions = Nester::InputPart::IdentityOnly;
        nester.AddPart(part);
        EXPECT_EQ(nester.Operate(), 0);
        auto const s = nester.GetSolution();
        ASSERT_EQ(s.parts.size(), 1u);
        EXPECT_EQ(s.parts[0].position.x, 3);
        EXPECT_EQ(s.parts[0].position.y, 4);
        EXPECT_EQ(s.parts[0].position.z, 0);
        EXPECT_EQ(s.height, 2);
        // A second run starts again from fresh grids and gives the same result.
        EXPECT_EQ(nester.Operate(), 0);
        EXPECT_EQ(nester.GetSolution().parts.at(0).position.x, 3);
        EXPECT_EQ(nester.GetGrids().size(), 1u);
    }
}

TEST(VoxelNester, CancelDuringAddingListsLaterPartsInAddingOrder)
{
    // Equal priority and volume: parts are added in descending index order; a cancel after the first part
    // leaves the others unplaced in that order.
    struct CancelAfterFirst : Nester::ProgressController
    {
        int updates = 0;
        void SolutionUpdated() override { ++updates; }
        bool IsCanceled() override { return updates >= 1; }
    };
    VoxelObject const cube = Cube(2);
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{10, 10, 10}));
    nester.SetProgressController(std::make_shared<CancelAfterFirst>());
    for (int i = 0; i < 4; ++i)
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &cube;
        nester.AddPart(part);
    }
    EXPECT_EQ(nester.Operate(), 0);
    auto const s = nester.GetSolution();
    ASSERT_EQ(s.parts.size(), 1u);
    EXPECT_EQ(s.parts[0].partIndex, 3u);
    EXPECT_EQ(s.notPlacedParts, (std::vector<std::size_t>{2, 1, 0}));
}

TEST(VoxelNester, APartLargerThanTheRoomLeftIsRefusedWithoutRepair)
{
    // A 5-cube fills most of a 6-cube container. A second 5-cube needs more cells than are left and is
    // refused at once; a 4-cube would fit the cells left but not their shape, so the repair is tried
    // (the controller is polled on every repair pass).
    struct Case
    {
        long second;
        bool repaired;
    };
    for (Case const c : {Case{5, false}, Case{4, true}})
    {
        VoxelObject const first = Cube(5);
        VoxelObject const second = Cube(c.second);
        Nester nester;
        nester.SetMaxNumThreads(1);
        nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
        nester.SetParams({false, true, 6, false}); // two attempts, no height steps
        auto controller = std::make_shared<Polls>();
        nester.SetProgressController(controller);
        for (VoxelObject const* o : {&first, &second})
        {
            auto part = std::make_shared<Nester::InputPart>();
            part->voxelObject = o;
            part->priority = o == &first ? 1 : 0;
            nester.AddPart(part);
        }
        EXPECT_EQ(nester.Operate(), 0);
        auto const s = nester.GetSolution();
        ASSERT_EQ(s.parts.size(), 1u) << c.second;
        EXPECT_EQ(s.notPlacedParts, (std::vector<std::size_t>{1})) << c.second;
        if (c.repaired)
        {
            EXPECT_GT(controller->polls, 10) << c.second;
        }
        else
        {
            EXPECT_LT(controller->polls, 8) << c.second;
        }
    }
}

TEST(VoxelNester, AHeightStepAimsAboutFivePercentLowerButAtLeastOneLayerAndNotBelowTheBound)
{
    struct Row
    {
        int height, lowest, target;
    };
    for (Row const r : {Row{100, 0, 95}, Row{21, 0, 19}, Row{20, 0, 19}, Row{10, 0, 9}, Row{7, 0, 6},
                        Row{1, 0, 0}, Row{100, 97, 97}, Row{21, 20, 20}, Row{7, 6, 6}})
        EXPECT_EQ(Nester::_OperateMinimizeHeight_CalcNewHeightWeWillTryReaching(r.height, r.lowest), r.target)
            << r.height << " " << r.lowest;
}

TEST(VoxelNester, TheMinimalHeightKeepsTheHeightStepsFromStarting)
{
    // A 1 x 1 x 40 bar starts standing (its initial placement) in a 50-cube container: the adding leaves
    // the height at 40. A height step lays it down and the height falls to 1, unless the minimal height
    // leaves no step below the height reached.
    VoxelObject bar;
    bar.AddVoxels(M3DBoundingBox<long>(0, 1, 0, 1, 0, 40));
    struct Row
    {
        int minimalHeight, height;
    };
    for (Row const r : {Row{0, 1}, Row{39, 1}, Row{40, 40}, Row{50, 40}, Row{60, 40}})
    {
        Nester nester;
        nester.SetMaxNumThreads(1);
        nester.SetContainer(std::make_shared<BoxContainer>(P{50, 50, 50}));
        Nester::MParams params;
        params.minimalHeight = r.minimalHeight;
        nester.SetParams(params);
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &bar;
        part->useInitialPlacement = true;
        nester.AddPart(part);
        std::vector<int> heights;
        struct Heights : Nester::ProgressController
        {
            Nester* nester = nullptr;
            std::vector<int>* seen = nullptr;
            void SolutionUpdated() override { seen->push_back(nester->GetSolution().height); }
            bool IsCanceled() override { return false; }
        };
        auto controller = std::make_shared<Heights>();
        controller->nester = &nester;
        controller->seen = &heights;
        nester.SetProgressController(controller);
        ASSERT_EQ(nester.Operate(), 0);
        auto const s = nester.GetSolution();
        ASSERT_EQ(s.parts.size(), 1u);
        EXPECT_EQ(s.height, r.height) << r.minimalHeight;
        ASSERT_GE(heights.size(), 2u);
        EXPECT_EQ(heights[1], 40) << "the height after adding, " << r.minimalHeight;
        auto const b = s.parts[0].orientation->ApplyTo(bar.GetBoundingBox());
        EXPECT_EQ(b[5] - b[4], r.height) << r.minimalHeight;
    }
}

TEST(VoxelNester, ThoroughAddingMakesFifteenAttemptsWithGrowingRepairsInsteadOfTwo)
{
    // A 4-cube beside a 5-cube in a 6-cube container fits the cells left but not their shape: every
    // attempt fails after its repair. Each attempt polls once and each repair pass once more; the repair
    // budgets grow by 5 from 5, so 2 attempts poll at least 2 + 5 + 10 times and 15 at least 15 + 600.
    // A third run leaves the choice at its default, thorough.
    int counted[3] = {};
    for (int const run : {0, 1, 2})
    {
        bool const thorough = run == 1;
        VoxelObject const first = Cube(5);
        VoxelObject const second = Cube(4);
        Nester nester;
        Nester::MParams params;
        if (run < 2)
            params.thoroughPartAdding = thorough;
        params.minimalHeight = 6; // no height steps
        auto const controller = SetUpPolledNester(nester, P{6, 6, 6}, params, {{&first, 1}, {&second, 0}});
        int const before = controller->polls;
        EXPECT_EQ(nester.Operate(), 0);
        EXPECT_EQ(nester.GetSolution().notPlacedParts, (std::vector<std::size_t>{1})) << run;
        counted[run] = controller->polls - before;
    }
    EXPECT_EQ(counted[2], counted[1]) << "the default";
    EXPECT_GE(counted[0], 17);
    EXPECT_LT(counted[0], 615);
    EXPECT_GE(counted[1], 615);
    // Every other poll is alike in both runs: they differ by 13 attempts and their repair budgets, 15 to 75
    // (585 passes).
    EXPECT_EQ(counted[1] - counted[0], 13 + 585);
}

TEST(VoxelNester, AFailingHeightStepMakesTwoAttemptsWithGrowingRepairs)
{
    // Two 4-cubes on a 6 x 6 floor can only stand one on the other: 8 high, where no lower height fits.
    // The step towards 7 fails: each attempt polls once, once more for height 7, and once per repair pass
    // of its budget (5, then 10), so 2 attempts poll 7 + 12 = 19 times more than a run with no height step.
    // The parameters are left at their defaults; a run that went on attempting is cancelled at 1000 polls.
    // The same holds when the height phase weighs a secondary penalty (one that is 0 everywhere, not
    // weighed while adding): at the lowest possible height it makes no step either.
    for (bool const withSecondary : {false, true})
    {
        SCOPED_TRACE(withSecondary);
        int counted[2] = {};
        for (int const minimalHeight : {8, 0})
        {
            VoxelObject const first = Cube(4);
            VoxelObject const second = Cube(4);
            Nester nester;
            Nester::MParams params;
            params.minimalHeight = minimalHeight;
            auto const controller =
                SetUpPolledNester(nester, P{6, 6, 10}, params, {{&first, 0}, {&second, 0}});
            controller->stopAfter = 1000;
            if (withSecondary)
                nester.SetSecondaryPenaltyCalculator(
                    Nester::SolutionPenaltyFunction([](Nester::Solution const&) { return 0.0; }), true,
                    false);
            EXPECT_EQ(nester.Operate(), 0);
            EXPECT_LT(controller->polls, 1000) << minimalHeight;
            EXPECT_EQ(nester.GetSolution().height, 8) << minimalHeight;
            EXPECT_TRUE(nester.GetSolution().notPlacedParts.empty()) << minimalHeight;
            counted[minimalHeight == 0 ? 1 : 0] = controller->polls;
        }
        EXPECT_EQ(counted[1] - counted[0], 19);
    }
}

namespace
{
// Ten cuboids of 2 to 4 by 2 by 1 to 2 cells.
std::vector<VoxelObject> TenCuboids()
{
    std::vector<VoxelObject> objects;
    for (long i = 0; i < 10; ++i)
    {
        VoxelObject o;
        o.AddVoxels(M3DBoundingBox<long>(0, 2 + i % 3, 0, 2, 0, 1 + i % 2));
        objects.push_back(o);
    }
    return objects;
}

// One free part for each object, in their order.
void AddParts(Nester& nester, std::vector<VoxelObject> const& objects)
{
    for (auto const& o : objects)
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &o;
        nester.AddPart(part);
    }
}

// The objects' parts in a 9-cube container, searched on one thread.
void SetUpCuboidNester(Nester& nester, std::vector<VoxelObject> const& objects)
{
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{9, 9, 9}));
    AddParts(nester, objects);
}

// Every part moved onto part 0's place.
void Crowd(Nester::Solution& s)
{
    for (auto& e : s.parts)
        e.position = s.parts[0].position;
}

// The engine the heuristic gives its candidate: seeded with the next draw plus 42, never with 0.
Nester::Engine CandidateEngine(Nester::Engine& rule)
{
    unsigned long const v = (rule() + 42) % 2147483647UL;
    return Nester::Engine(static_cast<unsigned int>(v == 0 ? 1 : v));
}

// The two steps the heuristic takes for a candidate: a bad part moved at random, then the local
// optimisation with a budget of 5 repairs.
Nester::Penalty MoveAndOptimize(Nester& nester, Nester::Solution& s, VoxelGrid& grid, Nester::Engine& engine,
                                std::vector<std::size_t> const& bad)
{
    nester._PositionToRandomAndRotateBadPart(s, grid, engine, bad);
    return nester._LocalOptimization(s, grid, engine, 5);
}

// The heuristic's one candidate for a seed, worked out step by step from a solution and its bad parts:
// the candidate's engine takes the heuristic's first draw, moves a bad part and optimises, and its next
// draw decides whether a tied candidate replaces the solution. `rule` is the heuristic's engine after
// that first draw.
struct StatedCandidate
{
    Nester::Solution solution;
    Nester::Penalty penalty;
    bool takenOnTie;
    Nester::Engine rule;
};

StatedCandidate WorkOutCandidate(Nester& nester, Nester::Solution const& start, VoxelGrid& grid,
                                 std::vector<std::size_t> const& bad, unsigned seed)
{
    Nester::Engine rule(seed);
    Nester::Engine candidateEngine = CandidateEngine(rule);
    Nester::Solution candidate = start;
    Nester::Penalty const penalty = MoveAndOptimize(nester, candidate, grid, candidateEngine, bad);
    bool const takenOnTie = candidateEngine() % 10 <= 6;
    return {std::move(candidate), penalty, takenOnTie, rule};
}

// Every part of both solutions at the same place and in the same orientation.
void ExpectSamePlaces(Nester::Solution const& a, Nester::Solution const& b, unsigned seed)
{
    ASSERT_EQ(a.parts.size(), b.parts.size()) << seed;
    for (std::size_t k = 0; k < a.parts.size(); ++k)
    {
        EXPECT_EQ(a.parts[k].position, b.parts[k].position) << seed << " " << k;
        EXPECT_EQ(a.parts[k].orientation, b.parts[k].orientation) << seed << " " << k;
    }
}

// One cube nested in a fixed 6 x 6 x 8 box, the parts kept on the floor or not; `s` is the search's
// solution, which holds the cube.
void NestLoneCube(Nester& nester, VoxelObject const& cube, bool keepOnFloor, Nester::Solution& s)
{
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<FixedBoxContainer>(P{6, 6, 8}));
    nester.SetParams({false, false, 0, keepOnFloor});
    auto part = std::make_shared<Nester::InputPart>();
    part->voxelObject = &cube;
    nester.AddPart(part);
    ASSERT_EQ(nester.Operate(), 0);
    s = nester.GetBestSolution();
    ASSERT_EQ(s.parts.size(), 1u);
}

void ExpectSamePenalty(Nester::Penalty const& a, Nester::Penalty const& b, unsigned seed)
{
    EXPECT_EQ(a.collisions, b.collisions) << seed;
    EXPECT_EQ(a.secondary, b.secondary) << seed;
}
} // namespace

TEST(VoxelNester, MovingABadPartAndOptimizingInOneGoMatchesTheTwoSteps)
{
    // Ten cuboids in a 9-cube container; the solution is then crowded (every part moved onto part 0's
    // place), and the random move plus local optimisation run both ways from equal engines.
    std::vector<VoxelObject> const objects = TenCuboids();
    Nester nester;
    SetUpCuboidNester(nester, objects);
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution crowded = nester.GetBestSolution();
    ASSERT_EQ(crowded.parts.size(), objects.size());
    Crowd(crowded);
    VoxelGrid& grid = *nester.GetGrids()[0];
    std::wstring const empty = grid._DebugSerialize();
    std::vector<std::size_t> bad;
    nester._GetBadParts(crowded, grid, bad);
    ASSERT_FALSE(bad.empty());
    for (unsigned seed = 1; seed < 40; ++seed)
    {
        Nester::Engine a(seed), b(seed), c(seed);
        Nester::Solution sa = crowded, sb = crowded, sc = crowded;
        auto const& chosen = seed % 2 ? bad : std::vector<std::size_t>{};
        Nester::Penalty const pa = MoveAndOptimize(nester, sa, grid, a, chosen);
        Nester::Penalty const pb = nester._MoveBadPartAndOptimize(sb, grid, b, chosen, 5);
        EXPECT_EQ(grid._DebugSerialize(), empty) << seed;
        // Third way: from a grid that already holds the crowded solution, which it holds again afterwards.
        int baseCollisions = 0;
        for (auto const& e : crowded.parts)
            baseCollisions += grid.PutVoxelObjectTrim(objects[e.partIndex], e.position, *e.orientation);
        std::wstring const holding = grid._DebugSerialize();
        Nester::Penalty const pc =
            nester._MoveBadPartAndOptimizeOnBase(sc, crowded, baseCollisions, grid, c, chosen, 5);
        EXPECT_EQ(grid._DebugSerialize(), holding) << seed;
        for (auto const& e : crowded.parts)
            grid.RemoveVoxelObjectTrim(objects[e.partIndex], e.position, *e.orientation);
        for (auto const& [p, s, e] : {std::tuple(pb, &sb, &b), std::tuple(pc, &sc, &c)})
        {
            ExpectSamePenalty(pa, p, seed);
            ExpectSamePlaces(sa, *s, seed);
        }
        auto const next = a();
        EXPECT_EQ(next, b()) << seed; // the same number of draws
        EXPECT_EQ(next, c()) << seed;
        EXPECT_EQ(grid._DebugSerialize(), empty) << seed;
    }
}

namespace
{
// One-cell-thick slabs of 2-4 by 1-4 cells, more than a 12 x 11 floor takes.
std::vector<VoxelObject> FloorSlabs()
{
    std::vector<VoxelObject> objects;
    for (long i = 0; i < 24; ++i)
    {
        VoxelObject o;
        o.AddVoxels(M3DBoundingBox<long>(0, 2 + i % 3, 0, 1 + i % 4, 0, 1));
        objects.push_back(o);
    }
    return objects;
}

// The application's way: parts kept on the floor, upright quarter turns, drawn towards a sweet spot.
void SetUpSweetSpotNester(Nester& nester, std::vector<VoxelObject> const& objects, int threads)
{
    nester.SetMaxNumThreads(threads);
    nester.SetContainer(std::make_shared<BoxContainer>(P{12, 11, 1}));
    nester.SetParams({false, true, 0, true});
    for (auto const& o : objects)
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &o;
        part->freedomRestrictions = Nester::InputPart::UprightQuarterTurns;
        nester.AddPart(part);
    }
    nester.SetSecondaryPenaltyCalculator(
        Nester::PartPenaltyFunction([&objects](std::size_t k, P const& p, Orientation const& r) {
            auto const b = r.ApplyTo(objects[k].GetBoundingBox());
            double const dx = static_cast<double>((b[0] + b[1]) / 2 + p.x - 4);
            double const dy = static_cast<double>((b[2] + b[3]) / 2 + p.y - 5);
            return dx * dx + dy * dy;
        }),
        false, true);
}
} // namespace

// With one candidate, the heuristic seeds it with its engine's draw plus 42, moves a bad part and optimises
// locally; a better candidate replaces the solution, an equal one does so 7 times in 10 (its own next draw).
TEST(VoxelNester, TheHeuristicsCandidateFollowsItsStatedSeed)
{
    std::vector<VoxelObject> const objects = TenCuboids();
    Nester nester;
    SetUpCuboidNester(nester, objects);
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution crowded = nester.GetBestSolution();
    Crowd(crowded);
    VoxelGrid& grid = *nester.GetGrids()[0];
    std::vector<std::size_t> bad;
    Nester::Penalty const best = nester._GetBadParts(crowded, grid, bad);
    ASSERT_FALSE(bad.empty());
    int better = 0;
    // Seeds 1 to 10, and one whose first draw, 2^31 - 43, makes the candidate's seed 0, which becomes 1.
    std::vector<unsigned> seeds(10);
    std::iota(seeds.begin(), seeds.end(), 1u);
    seeds.push_back(1811999108u);
    ASSERT_EQ(Nester::Engine(seeds.back())(), 2147483605u);
    for (unsigned const seed : seeds)
    {
        Nester::Engine engine(seed);
        StatedCandidate candidate = WorkOutCandidate(nester, crowded, grid, bad, seed);
        bool const improves = candidate.penalty < best;
        bool const taken = improves || (candidate.penalty == best && candidate.takenOnTie);

        Nester::Solution s = crowded;
        EXPECT_EQ(nester._Heuristic(s, engine, 1), improves) << seed;
        EXPECT_EQ(engine(), candidate.rule()) << seed << ": one draw for the candidate's seed";
        Nester::Solution const& expected = taken ? candidate.solution : crowded;
        ExpectSamePlaces(s, expected, seed);
        better += improves ? 1 : 0;
    }
    EXPECT_GT(better, 0);
}

TEST(VoxelNester, TheThreadCountDoesNotChangeTheSolution)
{
    auto const objects = FloorSlabs();
    std::wstring first;
    for (int threads : {1, 2, 3, 8})
    {
        Nester nester;
        SetUpSweetSpotNester(nester, objects, threads);
        ASSERT_EQ(nester.Operate(), 0);
        auto const s = nester.GetSolution();
        Nester::Solution placed;
        placed.parts = s.parts;
        placed.height = s.height;
        std::wstring const text = placed._DebugSerialize();
        if (first.empty())
            first = text;
        EXPECT_EQ(text, first) << threads << " threads";
    }
}

TEST(VoxelNester, SkippingSettledPartsKeepsTheCandidatesResults)
{
    // Footprint slabs packed towards a sweet spot on a one-layer floor, as the application's search runs:
    // a candidate that skips the parts settled in its base must end where the one trying every part ends,
    // with the same draws, and leave the grid holding the base.
    auto const objects = FloorSlabs();
    Nester nester;
    SetUpSweetSpotNester(nester, objects, 1);
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution const base = nester.GetBestSolution();
    ASSERT_GT(base.parts.size(), 10u);
    VoxelGrid& grid = *nester.GetGrids()[0];
    std::wstring const empty = grid._DebugSerialize();
    auto const settled = nester._GetSettledParts(base, grid);
    ASSERT_EQ(settled.size(), base.parts.size());
    EXPECT_EQ(grid._DebugSerialize(), empty);
    std::size_t still = 0;
    for (auto const& p : settled)
        still += p.settled ? 1 : 0;
    EXPECT_GT(still, base.parts.size() / 2);
    std::vector<std::size_t> bad;
    nester._GetBadParts(base, grid, bad);
    int baseCollisions = 0;
    for (auto const& e : base.parts)
        baseCollisions += grid.PutVoxelObjectTrim(objects[e.partIndex], e.position, *e.orientation);
    std::wstring const holding = grid._DebugSerialize();
    for (unsigned seed = 1; seed < 200; ++seed)
    {
        Nester::Engine a(seed), b(seed);
        Nester::Solution sa = base, sb = base;
        Nester::Penalty const pa =
            nester._MoveBadPartAndOptimizeOnBase(sa, base, baseCollisions, grid, a, bad, 5);
        EXPECT_EQ(grid._DebugSerialize(), holding) << seed;
        Nester::Penalty const pb =
            nester._MoveBadPartAndOptimizeOnBase(sb, base, baseCollisions, grid, b, bad, 5, &settled);
        EXPECT_EQ(grid._DebugSerialize(), holding) << seed;
        ExpectSamePenalty(pa, pb, seed);
        ExpectSamePlaces(sa, sb, seed);
        EXPECT_EQ(a(), b()) << seed; // the same number of draws
    }
    for (auto const& e : base.parts)
        grid.RemoveVoxelObjectTrim(objects[e.partIndex], e.position, *e.orientation);
    // The local optimisation of a solution that differs from the base in one or two moved parts, given the
    // base's settled parts or not.
    Nester::HeuristicBase kept{base, settled};
    for (unsigned seed = 1; seed < 200; ++seed)
    {
        Nester::Engine a(seed);
        Nester::Solution sa = base;
        for (unsigned moves = 0; moves < 1 + seed % 2; ++moves)
            nester._PositionToRandomAndRotateBadPart(sa, grid, a, bad);
        Nester::Engine b = a;
        Nester::Solution sb = sa;
        Nester::Penalty const pa = nester._LocalOptimization(sa, grid, a, 5, &kept);
        Nester::Penalty const pb = nester._LocalOptimization(sb, grid, b, 5);
        EXPECT_EQ(grid._DebugSerialize(), empty) << seed;
        ExpectSamePenalty(pa, pb, seed);
        for (std::size_t k = 0; k < sa.parts.size(); ++k)
            EXPECT_EQ(sa.parts[k].position, sb.parts[k].position) << seed << " " << k;
        EXPECT_EQ(a(), b()) << seed;
        // The settled parts of the result, found afresh or carried over from the base where it is unchanged.
        auto const fresh = nester._GetSettledParts(sa, grid);
        auto const carried = nester._GetSettledParts(sa, grid, &kept);
        EXPECT_EQ(grid._DebugSerialize(), empty) << seed;
        ASSERT_EQ(fresh.size(), carried.size());
        for (std::size_t k = 0; k < fresh.size(); ++k)
        {
            EXPECT_EQ(fresh[k].settled, carried[k].settled) << seed << " " << k;
            EXPECT_EQ(fresh[k].penalty, carried[k].penalty) << seed << " " << k;
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(fresh[k].reads[c], carried[k].reads[c]) << seed << " " << k;
        }
    }
    // A secondary penalty of the whole solution settles nothing.
    nester.SetSecondaryPenaltyCalculator(
        Nester::SolutionPenaltyFunction([](Nester::Solution const&) { return 1.0; }), false, true);
    EXPECT_TRUE(nester._GetSettledParts(base, grid).empty());
}

// One cube in a box, lifted after the search: without collisions and without a secondary penalty it only
// sinks, layer by layer, back to the floor; kept on the floor it stays where it is.
TEST(VoxelNester, AFreePartOnlySinksAndAPartKeptOnTheFloorStays)
{
    VoxelObject const cube = Cube(2);
    for (bool keepOnFloor : {false, true})
    {
        SCOPED_TRACE(keepOnFloor);
        Nester nester;
        Nester::Solution s;
        ASSERT_NO_FATAL_FAILURE(NestLoneCube(nester, cube, keepOnFloor, s));
        P const floor = s.parts[0].position;
        s.parts[0].position.z += 3;
        VoxelGrid& grid = *nester.GetGrids()[0];
        std::wstring const empty = grid._DebugSerialize();
        Nester::Engine engine(7);
        Nester::Penalty const p = nester._LocalOptimization(s, grid, engine, 5);
        EXPECT_EQ(p.collisions, 0);
        EXPECT_EQ(p.secondary, 0.0);
        P const expected{floor.x, floor.y, keepOnFloor ? floor.z + 3 : floor.z};
        EXPECT_EQ(s.parts[0].position, expected);
        EXPECT_EQ(grid._DebugSerialize(), empty);

        // Nothing to improve: the heuristic answers false and draws nothing.
        Nester::Engine before(11), heuristic(11);
        EXPECT_FALSE(nester._Heuristic(s, heuristic, 4));
        EXPECT_EQ(s.parts[0].position, expected);
        EXPECT_EQ(heuristic(), before());
    }
}

// A random position takes one draw per axis; with the parts kept on the floor its z is the floor's, though
// the z draw is still made.
TEST(VoxelNester, RandomPositionsDrawOncePerAxisAndKeepTheFloor)
{
    VoxelObject const cube = Cube(2);
    for (bool keepOnFloor : {false, true})
    {
        SCOPED_TRACE(keepOnFloor);
        Nester nester;
        Nester::Solution s;
        ASSERT_NO_FATAL_FAILURE(NestLoneCube(nester, cube, keepOnFloor, s));
        long const floor = s.parts[0].position.z; // the part rests on the floor
        // Kept on the floor, the grids have no border cells below the floor and above the top.
        EXPECT_EQ(nester.GetGrids()[0]->GetBorder(), (P{10, 10, keepOnFloor ? 0 : 10}));
        Nester::Engine engine(5), count(5);
        std::set<long> heights;
        for (int i = 0; i < 20; ++i)
        {
            heights.insert(nester._GetRandomPosition(0, *s.parts[0].orientation, engine, s.height).z);
            for (int d = 0; d < 3; ++d)
                count();
            EXPECT_EQ(engine(), count()) << "three draws a position";
        }
        if (keepOnFloor)
        {
            EXPECT_EQ(heights, std::set<long>{floor});
        }
        else
        {
            EXPECT_GT(heights.size(), 1u);
        }
    }
}

// The part to reposition: any part 3 times in 10 (first draw mod 10 at most 2), else one of the colliding
// ones; then turned 7 times in 10 (third draw mod 10 at most 6), which takes one draw more.
TEST(VoxelNester, ABadPartIsPickedAndTurnedByTheStatedDraws)
{
    VoxelObject const cube = Cube(2);
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<FixedBoxContainer>(P{12, 12, 8}));
    for (int i = 0; i < 3; ++i)
    {
        auto part = std::make_shared<Nester::InputPart>();
        part->voxelObject = &cube;
        nester.AddPart(part);
    }
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution const placed = nester.GetBestSolution();
    ASSERT_EQ(placed.parts.size(), 3u);
    std::vector<std::size_t> const bad{1};
    std::set<std::size_t> picked;
    int turned = 0;
    for (unsigned int seed = 1; seed <= 200; ++seed)
    {
        Nester::Solution s = placed;
        Nester::Engine engine(seed), rule(seed);
        unsigned long const first = rule(), second = rule(), third = rule();
        std::size_t const expected = first % 10 <= 2 ? second % 3 : bad[second % bad.size()];
        bool const turns = third % 10 <= 6;
        if (turns)
            rule(); // the orientation's draw
        EXPECT_EQ(nester._PickBadPart(s, engine, bad), expected) << seed;
        EXPECT_EQ(engine(), rule()) << seed << ": the draws made";
        picked.insert(expected);
        turned += turns ? 1 : 0;
    }
    EXPECT_EQ(picked.size(), 3u) << "each part picked at times";
    EXPECT_GT(turned, 0);
    EXPECT_LT(turned, 200);
}

TEST(VoxelNester, AnEmptySolutionOptimisesToNothingWithoutADraw)
{
    VoxelObject const cube = Cube(2);
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{6, 6, 6}));
    auto part = std::make_shared<Nester::InputPart>();
    part->voxelObject = &cube;
    nester.AddPart(part);
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution none;
    Nester::Engine engine(5), reference(5);
    Nester::Penalty const p = nester._LocalOptimization(none, *nester.GetGrids()[0], engine, 5);
    EXPECT_EQ(p.collisions, 0);
    EXPECT_EQ(p.secondary, 0.0);
    EXPECT_EQ(engine(), reference());
    EXPECT_FALSE(nester._Heuristic(none, engine, 3));
    EXPECT_EQ(engine(), reference());
}

TEST(VoxelNester, ATiedCandidateIsTakenSevenTimesInTen)
{
    // Three unit cubes in a box of two cells: one cell always holds two of them, so every candidate ties
    // with the solution, and the candidate's own draw alone decides whether it replaces it.
    std::vector<VoxelObject> objects(3, Cube(1));
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<BoxContainer>(P{2, 1, 1}));
    AddParts(nester, objects);
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution tied = nester.GetBestSolution();
    ASSERT_EQ(tied.parts.size(), 2u);
    std::vector<bool> placed(objects.size(), false);
    for (auto const& e : tied.parts)
        placed[e.partIndex] = true;
    for (std::size_t k = 0; k < objects.size(); ++k)
        if (!placed[k])
        {
            tied.parts.push_back(tied.parts[0]);
            tied.parts.back().partIndex = k;
        }
    VoxelGrid& grid = *nester.GetGrids()[0];
    std::vector<std::size_t> bad;
    Nester::Penalty const best = nester._GetBadParts(tied, grid, bad);
    ASSERT_FALSE(bad.empty());
    int taken = 0;
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        Nester::Engine engine(seed);
        StatedCandidate const candidate = WorkOutCandidate(nester, tied, grid, bad, seed);
        ASSERT_EQ(candidate.penalty, best) << seed;
        bool const take = candidate.takenOnTie;

        Nester::Solution s = tied;
        EXPECT_FALSE(nester._Heuristic(s, engine, 1)) << seed;
        Nester::Solution const& expected = take ? candidate.solution : tied;
        ExpectSamePlaces(s, expected, seed);
        taken += take ? 1 : 0;
    }
    // Both outcomes occur among the seeds.
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 40);
}

TEST(VoxelNester, AnEqualSlideStepIsTakenFiveTimesInTen)
{
    // A one-cell part inside a fixed block of 7 cubed cells, in a shell that two fixed copies cover twice:
    // every step within the block keeps the part's one collision (an equal step), every step into the
    // shell adds one (refused at once). The local optimisation is replayed by the stated rule on a second
    // engine: 17 draws shuffle the 18 steps of each pass, each equal step draws once and is taken when that
    // draw mod 10 is below 5, a refused step ends the slide, and a pass without a move ends the passes.
    VoxelObject const unit = Cube(1);
    VoxelObject block;
    block.AddVoxels(M3DBoundingBox<long>(5, 12, 5, 12, 5, 12));
    VoxelObject shell;
    for (auto const& b :
         {M3DBoundingBox<long>(4, 13, 4, 13, 4, 5), M3DBoundingBox<long>(4, 13, 4, 13, 12, 13),
          M3DBoundingBox<long>(4, 13, 4, 5, 5, 12), M3DBoundingBox<long>(4, 13, 12, 13, 5, 12),
          M3DBoundingBox<long>(4, 5, 5, 12, 5, 12), M3DBoundingBox<long>(12, 13, 5, 12, 5, 12)})
        shell.AddVoxels(b);
    Nester nester;
    nester.SetMaxNumThreads(1);
    nester.SetContainer(std::make_shared<FixedBoxContainer>(P{20, 20, 20}));
    auto part = std::make_shared<Nester::InputPart>();
    part->voxelObject = &unit;
    nester.AddPart(part);
    for (VoxelObject const* o : {&block, &shell, &shell})
    {
        auto fixed = std::make_shared<Nester::InputPart>();
        fixed->voxelObject = o;
        fixed->freedomRestrictions = Nester::InputPart::Fixed;
        nester.AddPart(fixed);
    }
    ASSERT_EQ(nester.Operate(), 0);
    Nester::Solution start = nester.GetBestSolution();
    ASSERT_EQ(start.parts.size(), 1u);
    start.parts[0].orientation = &GetOrientations().Identity();
    start.parts[0].position = {8, 8, 8};
    std::vector<P> steps;
    for (long x = -1; x <= 1; ++x)
        for (long y = -1; y <= 1; ++y)
            for (long z = -1; z <= 1; ++z)
                if (long const l = std::abs(x) + std::abs(y) + std::abs(z); l == 1 || l == 2)
                    steps.push_back({x, y, z});
    ASSERT_EQ(steps.size(), 18u);
    auto const inBlock = [](P const& c) {
        return c.x >= 5 && c.x < 12 && c.y >= 5 && c.y < 12 && c.z >= 5 && c.z < 12;
    };
    VoxelGrid& grid = *nester.GetGrids()[0];
    int taken = 0, refused = 0;
    for (unsigned int seed = 1; seed <= 20; ++seed)
    {
        Nester::Engine engine(seed), rule(seed);
        P c = start.parts[0].position;
        for (int pass = 0; pass < 5; ++pass)
        {
            std::vector<std::size_t> order(steps.size());
            std::iota(order.begin(), order.end(), 0);
            for (std::size_t i = 0; i + 1 < order.size(); ++i)
                std::swap(order[i], order[i + rule() % (order.size() - i)]);
            bool moved = false;
            for (std::size_t si : order)
                for (P next = c + steps[si]; inBlock(next); next = c + steps[si])
                {
                    if (rule() % 10 >= 5)
                    {
                        ++refused;
                        break;
                    }
                    ++taken;
                    c = next;
                    moved = true;
                }
            if (!moved)
                break;
        }
        Nester::Solution s = start;
        Nester::Penalty const p = nester._LocalOptimization(s, grid, engine, 5);
        EXPECT_EQ(p.collisions, 1) << seed;
        EXPECT_EQ(s.parts[0].position, c) << seed;
        EXPECT_EQ(engine(), rule()) << seed << ": the draws made";
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

namespace
{
// Records the best height at every reported improvement; never stops the run.
struct HeightTrace : Nester::ProgressController
{
    Nester* nester = nullptr;
    std::vector<int> heights;
    void SolutionUpdated() override { heights.push_back(nester->GetBestSolution().height); }
    bool IsCanceled() override { return false; }
};
} // namespace

// Three 2-cubes on a 6 x 2 floor, on one thread. The secondary penalty, weighed while adding, is the sum of
// the parts' distances in x and y, so the adding stacks them (height 4); to it is added 100 at height 4,
// 50 at height 2 and nothing at height 3. Without the secondary penalty in the height phase, the steps
// lower the height to 3 and 2 and keep them. With it, the step to 3 lowers the penalty and is kept, the
// step to 2 raises it: the layout of height 3 comes back, and the layer it takes again is freed in the
// grids, so that the layout is still feasible in them.
TEST(VoxelNester, WithTheSecondaryPenaltyAHeightStepThatMakesItWorseIsUndone)
{
    for (bool const withHeight : {true, false})
    {
        SCOPED_TRACE(withHeight);
        VoxelObject const cube = Cube(2);
        Nester nester;
        nester.SetMaxNumThreads(1);
        nester.SetContainer(std::make_shared<BoxContainer>(P{6, 2, 10}));
        auto controller = std::make_shared<HeightTrace>();
        controller->nester = &nester;
        nester.SetProgressController(controller);
        for (int i = 0; i < 3; ++i)
        {
            auto part = std::make_shared<Nester::InputPart>();
            part->voxelObject = &cube;
            nester.AddPart(part);
        }
        nester.SetSecondaryPenaltyCalculator(
            Nester::SolutionPenaltyFunction([](Nester::Solution const& s) {
                double d = s.height == 4 ? 100.0 : s.height == 2 ? 50.0 : 0.0;
                for (std::size_t a = 0; a < s.parts.size(); ++a)
                    for (std::size_t b = a + 1; b < s.parts.size(); ++b)
                        d += static_cast<double>(std::abs(s.parts[a].position.x - s.parts[b].position.x) +
                                                 std::abs(s.parts[a].position.y - s.parts[b].position.y));
                return d;
            }),
            withHeight, true);
        ASSERT_EQ(nester.Operate(), 0);
        // Heights reported: the container's 10 while adding, then 4 once added, then the steps.
        std::vector<int> const steps(std::find(controller->heights.begin(), controller->heights.end(), 4),
                                     controller->heights.end());
        EXPECT_EQ(steps, withHeight ? (std::vector<int>{4, 3, 3, 2}) : (std::vector<int>{4, 3, 2, 2}));
        auto const s = nester.GetSolution();
        EXPECT_EQ(s.height, withHeight ? 3 : 2);
        EXPECT_EQ(s.parts.size(), 3u);
        EXPECT_TRUE(nester._GetTotalPenalty(nester.GetBestSolution(), *nester.GetGrids()[0]).IsFeasible());
    }
}
