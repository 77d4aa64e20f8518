/*
 * Checks the building blocks of the voxel nester one at a time, without running a search: how
 * penalties add and compare, how a secondary penalty is worked out per part or per solution, how
 * loops share out items and stop, and which orientations and moves a part gets.
 * PerformMultithreadedLoop stands for a single loop, while one WorkerThreads object serves several
 * in a row. Loop bodies may run on several threads at once, so they reach shared state through a
 * mutex or atomics.
 */
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/Nester.h"
#include "analysis/nesting/voxel/WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;
using Penalty = Nester::Penalty;

TEST(NesterPenalty, OrderAndEquality)
{
    double const nan = std::nan("");
    EXPECT_TRUE(Penalty(0, 0.5) < Penalty(1, 0.0));
    EXPECT_TRUE(Penalty(2, 1.0) < Penalty(2, 2.0));
    EXPECT_FALSE(Penalty(2, 1.0) < Penalty(2, 1.0));
    // With equal collision counts the secondary values decide, and a comparison with NaN is false:
    // neither penalty is less, and a NaN penalty does not even equal itself.
    EXPECT_FALSE(Penalty(2, nan) < Penalty(2, 1.0));
    EXPECT_FALSE(Penalty(2, 1.0) < Penalty(2, nan));
    EXPECT_FALSE(Penalty(3, 0.0) < Penalty(2, 1.0))
        << "more collisions are worse whatever the secondary value";
    EXPECT_FALSE(Penalty(2, nan) == Penalty(2, nan));
    EXPECT_TRUE(Penalty(2, 1.0) == Penalty(2, 1.0));
    Penalty p(1, 1.5);
    // Collisions and secondary values add up separately: 1 + 2 = 3 and 1.5 + 0.5 = 2.0. A double
    // holds these values exactly, so comparing with == works here.
    p += Penalty(2, 0.5);
    EXPECT_TRUE(p == Penalty(3, 2.0));
    p -= Penalty(3, 2.0);
    EXPECT_TRUE(p.IsFeasible());
    EXPECT_TRUE(p == Penalty(0, 0.0));
}

TEST(NesterPenalty, SecondaryManagers)
{
    auto const& set = GetOrientations();
    Nester::Solution s;
    s.parts.push_back({0, &set.Identity(), {1, 0, 0}});
    s.parts.push_back({3, &set.GetOrientation(2), {5, 0, 0}});
    Nester::SecondaryPenaltyCalculationManager byPart(
        Nester::PartPenaltyFunction([](std::size_t i, P const& p, Orientation const& r) {
            return static_cast<double>(i) + static_cast<double>(p.x) + 0.1 * static_cast<double>(r.GetId());
        }));
    EXPECT_DOUBLE_EQ(byPart.GetPenalty(Nester::Solution{}), 0.0);
    // Part 0 costs 0 + 1 + 0 = 1.0. Part 3, which sits at entry 1, costs 3 + 5 + 0.1 * 2 = 8.2;
    // the part index goes into the sum, not the entry's place.
    EXPECT_DOUBLE_EQ(byPart.GetPenalty(s), 1.0 + 8.2);
    EXPECT_DOUBLE_EQ(byPart.GetPenalty(s, s.parts[1]), 8.2);
    // Moving part 3 to x 7 in the identity orientation costs 3 + 7 + 0 = 10, less the 8.2 it cost
    // before.
    EXPECT_DOUBLE_EQ(byPart.GetAddedPenalty({0, 0.0}, s, 3, {5, 0, 0}, set.GetOrientation(2), {7, 0, 0}, set.Identity()),
                     10.0 - 8.2);

    Nester::SecondaryPenaltyCalculationManager bySolution(Nester::SolutionPenaltyFunction([](Nester::Solution const& x) {
        double sum = 0;
        for (auto const& e : x.parts)
            sum += static_cast<double>(e.position.x);
        return sum;
    }));
    // A function of the whole solution cannot be split by part, so asking for one part gives the
    // full sum 1 + 5 = 6. Moving part 3 to x 9 makes the sum 10, which adds 4.
    EXPECT_DOUBLE_EQ(bySolution.GetPenalty(s, s.parts[0]), 6.0);
    EXPECT_DOUBLE_EQ(bySolution.GetAddedPenalty({0, 6.0}, s, 3, {5, 0, 0}, set.Identity(), {9, 0, 0}, set.Identity()), 4.0);
    auto const m = Nester::SecondaryPenaltyCalculationManager::_GetModifiedSolution(s, 7, {9, 9, 9}, set.Identity());
    EXPECT_EQ(m.parts[1].position.x, 5); // no entry with that part: unchanged
    // Only the first entry of a part is moved.
    Nester::Solution twice = s;
    twice.parts[1].partIndex = twice.parts[0].partIndex;
    auto const first = Nester::SecondaryPenaltyCalculationManager::_GetModifiedSolution(
        twice, twice.parts[0].partIndex, {9, 9, 9}, set.Identity());
    EXPECT_EQ(first.parts[0].position.x, 9);
    EXPECT_EQ(first.parts[1].position.x, twice.parts[1].position.x);

    Nester n;
    n.SetSecondaryPenaltyCalculator(Nester::PartPenaltyFunction{}, false, true);
    EXPECT_EQ(n.GetSecondaryPenaltyManager(), nullptr); // an empty function counts as none
    n.SetSecondaryPenaltyCalculator(Nester::SolutionPenaltyFunction([](Nester::Solution const&) { return 1.0; }), false, true);
    EXPECT_NE(n.GetSecondaryPenaltyManager(), nullptr);
}

TEST(MultithreadedLoop, OrderStopAndErrors)
{
    std::vector<std::size_t> seen;
    PerformMultithreadedLoop(1, 5, [&](std::size_t i, std::size_t t) {
        EXPECT_EQ(t, 0u);
        seen.push_back(i);
        // The item that answers false has itself been run: item 2 is seen, items 3 and 4 are not.
        return i < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));

    std::atomic<int> calls{0};
    PerformMultithreadedLoop(4, 0, [&](std::size_t, std::size_t) { return ++calls, true; });
    // Zero threads run nothing here, whereas WorkerThreads serves 0 as one thread.
    PerformMultithreadedLoop(0, 10, [&](std::size_t, std::size_t) { return ++calls, true; });
    EXPECT_EQ(calls.load(), 0);

    std::mutex lock;
    std::set<std::size_t> all;
    PerformMultithreadedLoop(4, 1000, [&](std::size_t i, std::size_t t) {
        EXPECT_LT(t, 4u);
        std::lock_guard<std::mutex> g(lock);
        // insert answers false for an item handed out twice; together with the size of 1000 below
        // this shows that each item ran once.
        EXPECT_TRUE(all.insert(i).second);
        return true;
    });
    EXPECT_EQ(all.size(), 1000u);

    // An exception on a worker stops the loop and reaches the caller after the joins. Items after the
    // throwing one wait for the throw and then take a while, so the other workers cannot run through the
    // whole range before the stop is seen, however the threads are scheduled.
    std::atomic<int> after{0};
    std::atomic<bool> thrown{false};
    EXPECT_THROW(PerformMultithreadedLoop(4, 100000,
                                          [&](std::size_t i, std::size_t) {
                                              if (i == 10)
                                              {
                                                  // Set before the throw, since nothing after it runs
                                                  // and the items past 10 would otherwise spin for
                                                  // ever.
                                                  thrown = true;
                                                  throw std::runtime_error("boom");
                                              }
                                              if (i > 10)
                                              {
                                                  while (!thrown)
                                                      std::this_thread::yield();
                                                  // At 20 ms an item, three other workers would need
                                                  // over six seconds to finish 1000 items, so the
                                                  // bound below leaves ample time for the stop to be
                                                  // seen.
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                              }
                                              ++after;
                                              return true;
                                          }),
                 std::runtime_error);
    EXPECT_LT(after.load(), 1000);
}

TEST(Nester, ConfigurationAndRecords)
{
    Nester n;
    auto const& steps = n.GetNeighbourSteps();
    // Of the 26 neighbours in a 3 x 3 x 3 block the 8 corners are left out, which leaves 18. The
    // steps run with z fastest and x slowest: (-1,-1,0), (-1,0,-1), (-1,0,0) and so on to (1,1,0).
    ASSERT_EQ(steps.size(), 18u);
    EXPECT_EQ(steps.front().x, -1);
    EXPECT_EQ(steps.front().y, -1);
    EXPECT_EQ(steps.front().z, 0);
    EXPECT_EQ(steps[2].x, -1);
    EXPECT_EQ(steps[2].y, 0);
    EXPECT_EQ(steps[2].z, 0);
    EXPECT_EQ(steps.back().x, 1);
    EXPECT_EQ(steps.back().y, 1);

    EXPECT_EQ(n.AddPart(std::make_shared<Nester::InputPart>()), 0u);
    EXPECT_EQ(n.AddPart(std::make_shared<Nester::InputPart>()), 1u);

    struct Row { int restriction; std::vector<unsigned long> ids; };
    // The ids are compared in sequence, so the order of the orientations counts as well. Values 6
    // and 9 allow none.
    std::vector<Row> const rows{{1, {0, 8, 1, 9, 2, 10, 3, 11}}, {2, {0, 1, 2, 3}}, {3, {0, 2, 8, 10}},
                                {4, {0, 2}}, {5, {0}}, {6, {}}, {9, {}}};
    for (auto const& r : rows)
    {
        std::vector<unsigned long> got;
        for (auto const* o : Nester::_GetAllowedOrientations(static_cast<Nester::InputPart::FreedomRestrictions>(r.restriction)))
            got.push_back(o->GetId());
        EXPECT_EQ(got, r.ids) << r.restriction;
    }
    EXPECT_EQ(Nester::_GetAllowedOrientations(Nester::InputPart::AnyOrientation).size(), 24u);

    n.SetMaxNumThreads(-1);
    EXPECT_GE(n._GetThreadCount(), 1u);
    n.SetMaxNumThreads(0);
    EXPECT_EQ(n._GetThreadCount(), 0u);

    Nester::Solution s;
    s.height = 7;
    s.parts.push_back({2, &GetOrientations().GetOrientation(5), {1, -2, 3}});
    // Height, number of parts, then a line per part with its index, orientation id and position;
    // the last line ends in a newline too.
    EXPECT_EQ(s._DebugSerialize(), L"7\n1\n2 5 (1,-2,3)\n");
}

TEST(Nester, PartDataFitsAndDeltas)
{
    // A 6 x 2 x 1 bar in a 10 x 10 x 4 box container: lying flat it fits at height 1; standing on end
    // (6 high) it fits no height and is left out.
    Nester n;
    n.SetContainer(std::make_shared<BoxContainer>(P{10, 10, 4}));
    VoxelObject bar;
    // The upper bounds are exclusive, which makes 6 x 2 x 1 = 12 cells. The parts below hold a
    // plain pointer to the bar, so it has to stay alive while they are used.
    bar.AddVoxels(M3DBoundingBox<long>(0, 6, 0, 2, 0, 1));
    Nester::InputPart part;
    part.voxelObject = &bar;
    Nester::PartData const data(n, part);
    std::set<unsigned long> ids;
    for (auto const& [o, h] : data.allowedOrientations)
    {
        ids.insert(o->GetId());
        auto const b = o->ApplyTo(bar.GetBoundingBox());
        EXPECT_EQ(h, static_cast<int>(b[5] - b[4])) << o->GetId();
        EXPECT_LE(b[5] - b[4], 4);
    }
    EXPECT_TRUE(ids.count(0));
    EXPECT_FALSE(ids.count(4)); // x becomes vertical: 6 high
    // Each axis is vertical in 8 of the 24 orientations; the 8 with x vertical drop out, leaving 8
    // of height 1 and 8 of height 2.
    EXPECT_EQ(data.allowedOrientations.size(), 16u); // 8 with x horizontal and the 6-cell axis lying + 8 with y up
    // There is one delta object per neighbour step, in the order of the steps: 9 is (0,0,1) and 15
    // is (1,0,0). It holds the cells that the part enters with the step and did not fill before.
    ASSERT_EQ(data.deltaObjects.size(), 18u);
    EXPECT_EQ(data.deltaObjects[15].GetVolume(), 2);  // step (1, 0, 0): one new column of 2 cells
    EXPECT_EQ(data.deltaObjects[9].GetVolume(), 12);  // step (0, 0, 1): the whole bar one layer up

    Nester::InputPart fixed;
    fixed.voxelObject = &bar;
    fixed.freedomRestrictions = Nester::InputPart::Fixed;
    Nester::PartData const none(n, fixed);
    EXPECT_TRUE(none.allowedOrientations.empty());
    EXPECT_TRUE(none.deltaObjects.empty());
}

TEST(WorkerThreads, LoopsAfterLoopsOnTheSameThreads)
{
    for (std::size_t threads : {std::size_t(0), std::size_t(1), std::size_t(4)})
    {
        WorkerThreads workers(threads);
        std::size_t const n = std::max<std::size_t>(1, threads);
        EXPECT_EQ(workers.GetThreadCount(), n);
        for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(500)})
        {
            std::mutex lock;
            std::multiset<std::size_t> seen;
            workers.Run(count, [&](std::size_t i, std::size_t t) {
                EXPECT_LT(t, n);
                std::lock_guard<std::mutex> g(lock);
                seen.insert(i);
                return true;
            });
            ASSERT_EQ(seen.size(), count) << threads;
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(seen.count(i), 1u) << threads << " " << i;
        }
        // A false answer stops the loop; an exception reaches the caller; the threads serve the next loop.
        std::atomic<int> calls{0};
        workers.Run(100000, [&](std::size_t i, std::size_t) { return ++calls, i < 3; });
        EXPECT_LT(calls.load(), 100000);
        // Items 0 to 2 answer true, so the loop needs at least a fourth call to get a false
        // answer.
        EXPECT_GE(calls.load(), 4);
        EXPECT_THROW(workers.Run(100000,
                                 [&](std::size_t i, std::size_t) {
                                     if (i == 10)
                                         throw std::runtime_error("boom");
                                     return true;
                                 }),
                     std::runtime_error);
        // The loop after an exception must run in full: neither the error nor the stop may carry
        // over to it.
        calls = 0;
        workers.Run(10, [&](std::size_t, std::size_t) { return ++calls, true; });
        EXPECT_EQ(calls.load(), 10);
    }
}
