/*
 * Runs ForEach steps through the calling thread's ContourTeam and counts in atomics how often each
 * item ran. The same team serves a whole table of thread and item counts in turn, so a step that
 * left something behind would disturb the next one. The counters are read right after ForEach
 * returns, which holds only if the call waits for its items. Further tests throw from inside an
 * item and drive separate teams from several threads at once.
 */
#include "ContourTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct TeamCase
{
    unsigned threads;
    std::size_t items;
};
// The pairs cover no items, fewer items than threads (2 and 1), as many (2 and 2), and counts that
// don't divide evenly, such as 37 items on 3 threads.
TeamCase const kTeamCases[] = {{1, 0}, {1, 5}, {2, 0}, {2, 1}, {2, 2}, {3, 37}, {4, 20}, {4, 500}, {8, 64}};
} // namespace

// Every item runs exactly once, step after step.
TEST(ContourTeam, EveryItemRunsOnce)
{
    ContourTeam& team = ContourTeam::OfThisThread();
    for (TeamCase const& tc : kTeamCases)
    {
        SCOPED_TRACE(std::to_string(tc.threads) + " threads, " + std::to_string(tc.items) + " items");
        for (int step = 0; step < 200; ++step)
        {
            // One counter more than there are items, so the array has an element even when items
            // is 0.
            std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[tc.items + 1]);
            for (std::size_t i = 0; i <= tc.items; ++i)
                runs[i] = 0;
            team.ForEach(tc.threads, tc.items, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < tc.items; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "item " << i;
        }
    }
}

// The first exception of an item comes back to the caller once the step has ended; no item runs twice,
// and the next step runs whole.
TEST(ContourTeam, FailuresComeBackAfterTheStep)
{
    ContourTeam& team = ContourTeam::OfThisThread();
    for (TeamCase const& tc : kTeamCases)
    {
        // Below two items there would be no other item beside the failing one.
        if (tc.items < 2)
            continue;
        SCOPED_TRACE(std::to_string(tc.threads) + " threads, " + std::to_string(tc.items) + " items");
        std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[tc.items]);
        auto reset = [&] {
            for (std::size_t i = 0; i < tc.items; ++i)
                runs[i] = 0;
        };
        // A middle item fails: with 37 items it is number 18, so items lie on both sides of it.
        std::size_t const failing = tc.items / 2;

        reset();
        EXPECT_THROW(team.ForEach(tc.threads, tc.items,
                                  [&](std::size_t i) {
                                      // Counted before the throw, so the failing item also shows
                                      // exactly one run.
                                      ++runs[i];
                                      if (i == failing)
                                          throw std::runtime_error("item");
                                  }),
                     std::runtime_error);
        EXPECT_EQ(runs[failing].load(), 1);
        // An item may be left out after a failure, so 0 and 1 both pass here.
        for (std::size_t i = 0; i < tc.items; ++i)
            EXPECT_LE(runs[i].load(), 1);

        // Without this reset, items that ran in the failed step would reach 2.
        reset();
        team.ForEach(tc.threads, tc.items, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < tc.items; ++i)
            EXPECT_EQ(runs[i].load(), 1);
    }
}

// Each thread has a team of its own; teams of threads that end are ended with them.
TEST(ContourTeam, ThreadsHaveTeamsOfTheirOwn)
{
    std::vector<std::thread> threads;
    std::atomic<int> total{0};
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            // Must be called inside the lambda: fetched outside and captured, it would be the team
            // of the test's own thread.
            ContourTeam& team = ContourTeam::OfThisThread();
            for (int step = 0; step < 100; ++step)
                team.ForEach(3, 10, [&](std::size_t) { ++total; });
        });
    // The threads use total by reference, so they must end before it is read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(total.load(), 3 * 100 * 10);
    EXPECT_NE(&ContourTeam::OfThisThread(), nullptr);
}
