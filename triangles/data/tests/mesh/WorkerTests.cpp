// The worker threads of large mesh steps follow the process-wide thread settings, and a large point
// list sorts to the same order with one thread and with several.
#include "common/threads/Manager.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

using TrevSDK::Common::Threads::Manager;
using TrevSDK::Triangles::Data::RunOnWorkers;
using TrevSDK::Triangles::Data::WorkerThreadCount;

namespace
{
// Sets the thread settings for a scope and puts the initial ones back (several threads, no limit).
class ThreadSettings
{
public:
    ThreadSettings(bool mode, unsigned long maximum)
    {
        Manager::SetThreadMode(true);
        Manager::SetMaximumNumberOfThreads(maximum);
        Manager::SetThreadMode(mode);
    }
    ~ThreadSettings()
    {
        Manager::SetThreadMode(true);
        Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    }
};
} // namespace

TEST(MeshWorkers, CountFollowsTheThreadSettings)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(set), &set));
    auto const cores = static_cast<unsigned int>(CPU_COUNT(&set));
    {
        ThreadSettings off(false, 8);
        EXPECT_EQ(1u, WorkerThreadCount(1000000, 10));
    }
    {
        ThreadSettings three(true, 3);
        EXPECT_EQ(std::min(3u, cores), WorkerThreadCount(1000000, 10));
        EXPECT_EQ(1u, WorkerThreadCount(15, 10)) << "fewer items than two threads' worth";
        EXPECT_EQ(1u, WorkerThreadCount(0, 10));
    }
    ThreadSettings unlimited(true, static_cast<unsigned long>(-1));
    EXPECT_EQ(cores, WorkerThreadCount(1000000000, 1));
}

TEST(MeshWorkers, RunsEveryShareOnceAndPassesOnAFailure)
{
    std::vector<std::atomic<int>> runs(5);
    RunOnWorkers(5, [&runs](unsigned int t) { ++runs[t]; });
    for (auto const& r : runs)
        EXPECT_EQ(1, r.load());
    EXPECT_THROW(RunOnWorkers(3,
                              [](unsigned int t) {
                                  if (t == 2)
                                      throw std::runtime_error("share 2 failed");
                              }),
                 std::runtime_error);
}

namespace
{
// The list's points in list order: coordinates, multiplicity and the number of the call that made each.
using Listed = std::vector<std::tuple<long, long, long, unsigned short, std::size_t>>;

// A list of many points in few places (so that equal keys abound, left unmerged) or of distinct places,
// sorted with the thread settings given.
Listed SortedList(bool fewPlaces, bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    std::mt19937 random(17);
    std::uniform_int_distribution<long> coordinate(0, fewPlaces ? 60 : 4000000);
    std::map<MStlPoint const*, std::size_t> made;
    for (std::size_t i = 0; i < 450000; ++i)
        made[list.AddPoint(coordinate(random), coordinate(random), coordinate(random) % 61, true)] = i;
    list.SetSortMode(1, false, false);
    Listed listed;
    for (auto it = list.Begin(); it != list.End(); ++it)
        listed.emplace_back(it->GetX(), it->GetY(), it->GetZ(), it->GetMultiplicity(), made.at(&*it));
    return listed;
}
} // namespace

TEST(MeshWorkers, LargeListSortsAlikeWithOneAndSeveralThreads)
{
    for (bool fewPlaces : {false, true})
    {
        Listed const single = SortedList(fewPlaces, false);
        ASSERT_EQ(450000u, single.size());
        EXPECT_TRUE(single == SortedList(fewPlaces, true)) << (fewPlaces ? "few places" : "distinct places");
    }
}
