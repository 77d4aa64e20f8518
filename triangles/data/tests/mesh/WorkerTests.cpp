// The worker threads of large mesh steps follow the process-wide thread settings, and a large point
// list sorts to the same order, its extremes and a large mesh's shells come out alike with one thread and
// with several.
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/mesh/MStlTriangleList.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include "testsupport/ThreadSettings.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <unordered_map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using TrevSDK::Triangles::Data::MeshWorkerGroup;
using TrevSDK::Triangles::Data::MeshWorkerScope;
using TrevSDK::Triangles::Data::RunOnWorkers;
using TrevSDK::Triangles::Data::WorkerThreadCount;
using TrevTest::ThreadSettings;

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

TEST(MeshWorkerGroup, KeepsItsThreadsAndRunsEveryShareOnce)
{
    MeshWorkerGroup group;
    std::vector<std::thread::id> first(4);
    for (int round = 0; round < 50; ++round)
    {
        unsigned int const count = round % 2 == 0 ? 4 : 3; // fewer shares leave a thread idle
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> ids(count);
        group.Run(count, [&](unsigned int t) {
            ++runs[t];
            ids[t] = std::this_thread::get_id();
        });
        for (auto const& r : runs)
            ASSERT_EQ(1, r.load()) << "round " << round;
        EXPECT_EQ(std::this_thread::get_id(), ids[0]) << "share 0 runs on the caller";
        if (round == 0)
            first = ids;
        for (unsigned int t = 1; t < count; ++t)
        {
            EXPECT_NE(ids[0], ids[t]);
            EXPECT_EQ(first[t], ids[t]) << "share " << t << " on the thread of the first round";
        }
    }
}

TEST(MeshWorkerGroup, PassesOnAFailureAndGoesOn)
{
    MeshWorkerGroup group;
    for (unsigned int failing : {0u, 1u, 2u})
    {
        std::atomic<int> runs{0};
        EXPECT_THROW(group.Run(3,
                               [&](unsigned int t) {
                                   ++runs;
                                   if (t == failing)
                                       throw std::runtime_error("share failed");
                               }),
                     std::runtime_error);
        EXPECT_EQ(3, runs.load()) << "every share ran although share " << failing << " failed";
    }
    std::atomic<int> runs{0};
    group.Run(3, [&](unsigned int) { ++runs; });
    EXPECT_EQ(3, runs.load());
}

TEST(MeshWorkerScope, RunOnWorkersKeepsTheGroupsThreadsAndStepsWithinAShareStartTheirOwn)
{
    MeshWorkerGroup group;
    std::vector<std::thread::id> first;
    {
        MeshWorkerScope const scope(group);
        for (int round = 0; round < 20; ++round)
        {
            // Each share starts a step of its own, as a neighbour search within a shell split does.
            std::vector<std::thread::id> ids(3);
            std::vector<std::atomic<int>> inner(3 * 4);
            RunOnWorkers(3, [&](unsigned int t) {
                ids[t] = std::this_thread::get_id();
                RunOnWorkers(4, [&](unsigned int u) { ++inner[4 * t + u]; });
            });
            for (auto const& r : inner)
                ASSERT_EQ(1, r.load()) << "round " << round;
            EXPECT_EQ(std::this_thread::get_id(), ids[0]) << "share 0 runs on the caller";
            if (round == 0)
                first = ids;
            EXPECT_EQ(first, ids) << "the shares run on the group's threads, round " << round;
        }
        for (unsigned int failing : {0u, 2u})
            EXPECT_THROW(RunOnWorkers(3,
                                      [&](unsigned int t) {
                                          if (t == failing)
                                              throw std::runtime_error("share failed");
                                      }),
                         std::runtime_error);
        std::atomic<int> runs{0};
        RunOnWorkers(3, [&](unsigned int) { ++runs; });
        EXPECT_EQ(3, runs.load()) << "the scope's group goes on after a failure";
    }
    // Without the scope the shares run on threads started for the step.
    std::vector<std::thread::id> ids(3);
    RunOnWorkers(3, [&](unsigned int t) { ids[t] = std::this_thread::get_id(); });
    EXPECT_NE(first[1], ids[1]);
    EXPECT_NE(first[2], ids[2]);
}

TEST(MeshWorkerGroup, StartRunsBesideTheCallerAndWaitPassesOnAFailure)
{
    MeshWorkerGroup group;
    group.Wait(); // nothing started: returns at once
    for (int round = 0; round < 20; ++round)
    {
        std::thread::id ran;
        std::atomic<bool> release{false};
        group.Start([&] {
            while (!release)
                std::this_thread::yield();
            ran = std::this_thread::get_id();
        });
        // The task waits for the caller, so it must run on another thread.
        std::atomic<int> shares{0};
        group.Run(3, [&](unsigned int) { ++shares; }); // Run's threads are not the task's
        EXPECT_EQ(3, shares.load());
        release = true;
        group.Wait();
        EXPECT_NE(std::this_thread::get_id(), ran);
    }
    group.Start([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(group.Wait(), std::runtime_error);
    group.Wait(); // the failure was passed on once
    std::atomic<bool> done{false};
    {
        MeshWorkerGroup ending;
        ending.Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
        });
    }
    EXPECT_TRUE(done.load()) << "the group waits for its task before it ends";
}

namespace
{
// The list's points in list order: coordinates, multiplicity and the number of the call that made each.
using Listed = std::vector<std::tuple<long, long, long, unsigned short, std::size_t>>;

// How the points of a sorted list are made: the largest coordinate (60: few places, so that equal keys
// abound, left unmerged), whether they spread below zero as well, the sort mode, whether points made and
// removed again leave free slots in the pool, and whether the list was sorted in the other mode before.
struct ListCase
{
    char const* name;
    long largest;
    bool negative;
    MStlPointSortMode mode;
    bool removedPoints;
    bool sortedBefore;
};

// A list of many points made as the case says, sorted with the thread settings given.
Listed SortedList(ListCase const& c, bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    std::mt19937 random(17);
    std::uniform_int_distribution<long> coordinate(c.negative ? -c.largest : 0, c.largest);
    // Found by address only: a hash table keeps the 450,000 entries of each run cheap under the sanitizers.
    std::unordered_map<MStlPoint const*, std::size_t> made;
    made.reserve(450000);
    for (std::size_t i = 0; i < 450000; ++i)
    {
        long const x = coordinate(random), y = coordinate(random), z = coordinate(random);
        made[list.AddPoint(x, y, c.largest == 60 ? z % 61 : z, true)] = i;
    }
    if (c.removedPoints)
    {
        SLIST_ELEMENT<MStlPoint>* tail = list.GetLastPoint();
        unsigned long const before = list.GetNumberOfPoints();
        for (long k = 0; k < 5000; ++k)
            list.AddPoint(-k, k, 1, true);
        while (list.GetNumberOfPoints() > before)
            list.RemovePointAfter(MStlIteratorStlPoint(tail));
    }
    if (c.sortedBefore)
        list.SetSortMode(c.mode == 1 ? 2 : 1, false, false);
    list.SetSortMode(c.mode, false, false);
    Listed listed;
    for (auto it = list.Begin(); it != list.End(); ++it)
        listed.emplace_back(it->GetX(), it->GetY(), it->GetZ(), it->GetMultiplicity(), made.at(&*it));
    return listed;
}
} // namespace

TEST(MeshWorkers, LargeListSortsAlikeWithOneAndSeveralThreads)
{
    // Three spans of 2^20 fit into 64 bits together with any multiplicity, three of 2^22 do not.
    constexpr long Packing = 1000000, Wider = 4000000, Wide = 1L << 40;
    ListCase const cases[] = {
        {"distinct places", Packing, false, 1, false, false},
        {"few places", 60, false, 1, false, false},
        {"distinct places below zero too", Packing, true, 1, false, false},
        {"spans not fitting into 64 bits", Wider, false, 1, false, false},
        {"wide spans", Wide, true, 1, false, false},
        {"sort mode 2", Packing, true, 2, false, false},
        {"sort mode 2, spans not fitting", Wider, true, 2, false, false},
        {"few places, sort mode 2", 60, false, 2, false, false},
        {"free slots among the points", Packing, false, 1, true, false},
        {"sorted in the other mode before", Packing, true, 1, false, true},
        {"few places sorted before", 60, false, 1, false, true},
    };
    for (ListCase const& c : cases)
    {
        Listed const single = SortedList(c, false);
        ASSERT_EQ(450000u, single.size()) << c.name;
        EXPECT_TRUE(std::is_sorted(single.begin(), single.end(), [&c](auto const& l, auto const& r) {
            auto key = [&c](auto const& p) {
                auto const& [x, y, z, m, made] = p;
                return c.mode == 1 ? std::make_tuple(z, x, y, m) : std::make_tuple(x, y, z, m);
            };
            return key(l) < key(r);
        })) << c.name;
        EXPECT_TRUE(single == SortedList(c, true)) << c.name;
    }
}

namespace
{
// A grid of triangles in two surfaces over points made in a shuffled order, and a fan, with the
// neighbour arrays switched on again while the point list is sorted: the point order and every array
// (as triangle numbers), and how often the sort ran.
struct NeighbourImage
{
    std::vector<std::tuple<long, long, long>> points;
    std::vector<std::vector<std::size_t>> arrays;
    int sorts = 0;
    bool operator==(NeighbourImage const&) const = default;
};

// With removedPoints, points made and removed again leave free slots among the pool's points.
NeighbourImage RebuiltNeighbours(bool threaded, bool removedPoints = false)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    mesh.SetKeepNeighbourInfo(false);
    MStlPointList& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    constexpr long Side = 500;
    std::vector<long> order(Side * Side);
    for (long i = 0; i < Side * Side; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::vector<MStlPoint*> at(order.size());
    for (long i : order)
        at[static_cast<std::size_t>(i)] = list.AddPoint(i % Side * 100, i / Side * 100, (i * 7) % 13, true);
    MStlSurface* second = mesh.AddNewSurface();
    std::map<DLIST_ELEMENT<MStlTriangle> const*, std::size_t> number;
    for (long y = 0; y + 1 < Side; ++y)
        for (long x = 0; x + 1 < Side; ++x)
        {
            auto p = [&](long dx, long dy) { return at[static_cast<std::size_t>((y + dy) * Side + x + dx)]; };
            MStlSurface* surface = (x + y) % 3 == 0 ? second : mesh.GetMainSurface();
            number[mesh.AddTriangle(p(0, 0), p(1, 0), p(1, 1), surface)] = number.size();
            number[mesh.AddTriangle(p(0, 0), p(1, 1), p(0, 1), surface)] = number.size();
        }
    // A finely tessellated apex: one point in 20,000 triangles.
    MStlPoint* apex = list.AddPoint(-100, -100, 50, true);
    for (std::size_t i = 0; i + 1 < 20001; ++i)
        number[mesh.AddTriangle(apex, at[i], at[i + 1], second)] = number.size();
    if (removedPoints)
    {
        unsigned long const before = list.GetNumberOfPoints();
        SLIST_ELEMENT<MStlPoint>* tail = list.GetLastPoint();
        for (long k = 0; k < 3000; ++k)
            list.AddPoint(-1000 - k, 0, 0, true);
        while (list.GetNumberOfPoints() > before)
            list.RemovePointAfter(MStlIteratorStlPoint(tail));
    }
    NeighbourImage image;
    mesh.SetKeepNeighbourInfo(true, [&] {
        ++image.sorts;
        list.SetSortMode(1, false, false);
    });
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        image.points.emplace_back(it->GetX(), it->GetY(), it->GetZ());
        std::vector<std::size_t> entries;
        EXPECT_EQ(it->GetNumTriangles(), it->GetNeighbourCapacity());
        for (std::uint32_t i = 0; i < it->GetNumTriangles(); ++i)
            entries.push_back(number.at(it->GetNeighbour(i)));
        image.arrays.push_back(std::move(entries));
    }
    // Already on, and switching off: the step runs once all the same.
    mesh.SetKeepNeighbourInfo(true, [&] { ++image.sorts; });
    mesh.SetKeepNeighbourInfo(false, [&] { ++image.sorts; });
    return image;
}
} // namespace

TEST(MeshWorkers, NeighbourArraysBuiltWhileTheListSortsAlikeWithOneAndSeveralThreads)
{
    NeighbourImage const single = RebuiltNeighbours(false);
    ASSERT_EQ(250001u, single.points.size());
    EXPECT_EQ(3, single.sorts);
    EXPECT_TRUE(std::is_sorted(single.points.begin(), single.points.end(),
                               [](auto const& a, auto const& b) {
                                   return std::tie(std::get<2>(a), std::get<0>(a), std::get<1>(a)) <
                                          std::tie(std::get<2>(b), std::get<0>(b), std::get<1>(b));
                               }));
    EXPECT_TRUE(single == RebuiltNeighbours(true));
    // Free slots in the point pool are passed over when the arrays' fill is ended.
    EXPECT_TRUE(single == RebuiltNeighbours(false, true));
    EXPECT_TRUE(single == RebuiltNeighbours(true, true));
}

namespace
{
// Whether every point of the list holds exactly the triangles that use it in its array.
bool ArraysMatchTheTriangles(MStlBase const& mesh)
{
    std::map<MStlPoint const*, std::multiset<DLIST_ELEMENT<MStlTriangle> const*>> users;
    mesh.ForEachTriangle([&users](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
            users[node->element.GetPoint(k)].insert(node);
    });
    MStlPointList const& list = const_cast<MStlBase&>(mesh).GetPointList();
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        std::multiset<DLIST_ELEMENT<MStlTriangle> const*> held;
        for (std::uint32_t i = 0; i < it->GetNumTriangles(); ++i)
            held.insert(it->GetNeighbour(i));
        auto const found = users.find(&*it);
        if (held != (found != users.end() ? found->second : decltype(held){}))
            return false;
    }
    return true;
}
// A Side x Side grid of points (unsorted, neighbour information off) placed by `place(i)`, each cell cut
// into two triangles; returns the points by grid index and appends the triangles to `made`.
template <class Place>
std::vector<MStlPoint*> AddGridMesh(MStlBase& mesh, long side, Place const& place,
                                    std::vector<DLIST_ELEMENT<MStlTriangle>*>& made)
{
    mesh.SetKeepNeighbourInfo(false);
    MStlPointList& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    std::vector<MStlPoint*> at;
    for (long i = 0; i < side * side; ++i)
    {
        auto const [x, y, z] = place(i);
        at.push_back(list.AddPoint(x, y, z, true));
    }
    for (long y = 0; y + 1 < side; ++y)
        for (long x = 0; x + 1 < side; ++x)
        {
            auto p = [&](long dx, long dy) { return at[static_cast<std::size_t>((y + dy) * side + x + dx)]; };
            made.push_back(mesh.AddTriangle(p(0, 0), p(1, 0), p(1, 1), nullptr));
            made.push_back(mesh.AddTriangle(p(0, 0), p(1, 1), p(0, 1), nullptr));
        }
    return at;
}
} // namespace

// The arrays made when the neighbour information is switched on come from one block of the mesh: they
// shrink, grow, move with compacted points, go with detached points and are made again as arrays of
// their own would be.
TEST(MeshWorkers, NeighbourArraysFromOneBlockFollowEdits)
{
    for (bool threaded : {false, true})
    {
        ThreadSettings settings(threaded, 4);
        MStlBase mesh;
        constexpr long Side = 460;
        std::vector<DLIST_ELEMENT<MStlTriangle>*> made;
        std::vector<MStlPoint*> const at = AddGridMesh(
            mesh, Side, [](long i) { return std::tuple<long, long, long>(i % Side * 100, i / Side * 100, 0); }, made);
        MStlPointList& list = mesh.GetPointList();
        mesh.SetKeepNeighbourInfo(true);
        ASSERT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
        EXPECT_TRUE(at[Side + 1]->_HasLentNeighbourArray()) << threaded;
        // Shrinking to nothing and growing past the block's room.
        for (std::size_t i = 0; i < 3000; ++i)
            mesh.RemoveTriangle(made[i]);
        MStlPoint* apex = list.AddPoint(-100, -100, 7, true);
        for (std::size_t i = 0; i + 1 < 400; ++i)
            mesh.AddTriangle(apex, at[static_cast<std::size_t>(Side * 200) + i],
                             at[static_cast<std::size_t>(Side * 200) + i + 1], nullptr);
        MStlPoint* grown = at[static_cast<std::size_t>(Side * 300 + 5)];
        for (long k = 0; k < 20; ++k)
            mesh.AddTriangle(grown, list.AddPoint(-1000 - k, k, 3, true), list.AddPoint(-1000 - k, k, 4, true),
                             nullptr);
        EXPECT_FALSE(grown->_HasLentNeighbourArray()) << threaded;
        EXPECT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
        // A point taken off the list with its array, then put back once the blocks are gone.
        MStlPointContainer& container = list.GetContainer();
        SLIST_ELEMENT<MStlPoint>* before = container.GetHead();
        while (before->next != nullptr && !before->next->element._HasLentNeighbourArray())
            before = before->next;
        SLIST_ELEMENT<MStlPoint>* detached = before->next;
        ASSERT_NE(nullptr, detached) << threaded;
        container._RemovePointAfter(before, false);
        mesh.SetKeepNeighbourInfo(false);
        EXPECT_FALSE(detached->element.HasNeighbourArray()) << threaded;
        container._AddPointElement(detached, false);
        mesh.SetKeepNeighbourInfo(true);
        EXPECT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
        // Compacting the pools moves the points with their arrays and makes them anew.
        mesh.OptimiseMemory();
        EXPECT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
        for (std::size_t i = 3000; i < 6000; ++i)
            mesh.RemoveTriangle(made[i]);
        EXPECT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
    }
}

// What the step run beside the arrays throws is passed on once the arrays are done: every point then holds
// its triangles and is marked touched, with one thread and with several, and the list is sorted as far as
// the step went.
TEST(MeshWorkers, NeighbourArraysDoneWhenTheStepBesideThemFails)
{
    for (bool threaded : {false, true})
    {
        ThreadSettings settings(threaded, 4);
        MStlBase mesh;
        constexpr long Side = 460;
        std::vector<DLIST_ELEMENT<MStlTriangle>*> made;
        AddGridMesh(
            mesh, Side,
            [](long i) { return std::tuple<long, long, long>((Side - 1 - i % Side) * 100, i / Side * 100, i % 7); },
            made);
        MStlPointList& list = mesh.GetPointList();
        for (auto it = list.Begin(); it != list.End(); ++it)
            it->SetTouched(false);
        EXPECT_THROW(mesh.SetKeepNeighbourInfo(true,
                                               [&] {
                                                   list.SetSortMode(2, false, false);
                                                   throw std::runtime_error("step failed");
                                               }),
                     std::runtime_error)
            << threaded;
        EXPECT_TRUE(mesh.GetKeepNeighbourInfo()) << threaded;
        EXPECT_TRUE(ArraysMatchTheTriangles(mesh)) << threaded;
        std::size_t touched = 0;
        std::vector<std::tuple<long, long, long>> places;
        for (auto it = list.Begin(); it != list.End(); ++it)
        {
            touched += it->IsTouched() ? 1 : 0;
            places.emplace_back(it->GetX(), it->GetY(), it->GetZ());
        }
        EXPECT_EQ(static_cast<std::size_t>(Side * Side), places.size()) << threaded;
        EXPECT_EQ(places.size(), touched) << threaded;
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << threaded;
    }
}

namespace
{
// A pool's free nodes in free-list order: each node's pool slot and mask index.
template <class Pool> std::vector<std::pair<unsigned long, unsigned long>> FreeNodes(Pool const& pool)
{
    std::map<typename Pool::Node const*, unsigned long> slotOf;
    for (unsigned long i = 0; i < pool.GetNumSlots(); ++i)
        slotOf[pool.GetSlot(i)] = i;
    std::vector<std::pair<unsigned long, unsigned long>> nodes;
    for (auto* node = pool.GetFreeList()->GetHead(); node != nullptr; node = node->next)
        nodes.emplace_back(slotOf.at(node), node->element.GetMaskIndex());
    return nodes;
}

// The free triangle nodes after a large reservation, in free-list order: each node's pool slot and mask
// index.
std::vector<std::pair<unsigned long, unsigned long>> ReservedNodes(bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(1, 0, 0, false), mesh.AddPoint(0, 1, 0, false),
                     static_cast<MStlSurface*>(nullptr));
    mesh.SetTriangleBufferSize(150001);
    return FreeNodes(mesh.GetMemoryPool().GetTrianglePool());
}
} // namespace

TEST(MeshWorkers, TriangleBufferMadeBySeveralThreadsHandsOutNodesAsOneThread)
{
    auto const single = ReservedNodes(false);
    // The first block's other 999 nodes, then 150 new blocks.
    ASSERT_EQ(999u + 150000u, single.size());
    for (std::size_t k = 0; k < single.size(); ++k)
        ASSERT_EQ(k + 1, single[k].first);
    EXPECT_TRUE(single == ReservedNodes(true));
}

namespace
{
// The free point nodes after 150 blocks are added at once with the thread settings given, or one at a
// time, in free-list order: each node's pool slot and mask index.
std::vector<std::pair<unsigned long, unsigned long>> AddedPointNodes(bool threaded, bool atOnce)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    mesh.AddPoint(0, 0, 0, false);
    MStlPointElementPool& pool = mesh.GetMemoryPool().GetPointPool();
    if (atOnce)
        pool._AllocateExtraPools(150);
    else
        for (int k = 0; k < 150; ++k)
            pool._AllocateExtraPool();
    return FreeNodes(pool);
}
} // namespace

TEST(MeshWorkers, PointBlocksMadeBySeveralThreadsHandOutNodesAsOneBlockAtATime)
{
    auto const single = AddedPointNodes(false, false);
    // The first block's other 999 nodes, then 150 new blocks.
    ASSERT_EQ(999u + 150000u, single.size());
    for (std::size_t k = 0; k < single.size(); ++k)
        ASSERT_EQ(k + 1, single[k].first);
    for (bool threaded : {false, true})
        EXPECT_TRUE(single == AddedPointNodes(threaded, true)) << threaded;
}

namespace
{
// The mesh's extremes over a large sorted point list, worked out with the thread settings given.
std::array<long, 6> ExtremesOf(MStlBase& mesh, bool threaded)
{
    ThreadSettings settings(threaded, 4);
    mesh.UpdateExtremes(true);
    return {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(), mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
}
} // namespace

TEST(MeshWorkers, ExtremesOfALargeListAlikeWithOneAndSeveralThreads)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    std::mt19937 random(23);
    std::uniform_int_distribution<long> coordinate(-3000000, 3000000);
    std::array<long, 6> expected = {3000001, -3000001, 3000001, -3000001, 3000001, -3000001};
    auto add = [&](long x, long y, long z) {
        list.AddPoint(x, y, z, true);
        long const v[3] = {x, y, z};
        for (int a = 0; a < 3; ++a)
        {
            expected[2 * a] = std::min(expected[2 * a], v[a]);
            expected[2 * a + 1] = std::max(expected[2 * a + 1], v[a]);
        }
    };
    for (std::size_t i = 0; i < 450000; ++i)
        add(coordinate(random), coordinate(random), coordinate(random));
    // Points beyond all others, at both ends of the sorted list and in its middle.
    add(-4000000, 5, 0);
    add(7, 4100000, -4200000);
    add(4300000, -4400000, 4500000);
    list.SetSortMode(1, false, false);
    EXPECT_EQ(expected, ExtremesOf(mesh, false));
    EXPECT_EQ(expected, ExtremesOf(mesh, true));
}

namespace
{
// Two grids of triangles, one with square patches of flipped triangles, split into shells and then into
// super shells with the thread settings given: every shell's and super shell's count, surface, volume, open
// edges and triangles (as triangle numbers), and the triangles' volumes handed back.
struct ShellImage
{
    std::vector<std::tuple<std::uint64_t, double, double, std::uint64_t, std::vector<std::size_t>>> shells;
    std::vector<std::tuple<std::uint64_t, double, double, std::vector<std::size_t>>> supers;
    std::vector<double> volumes;
    bool operator==(ShellImage const&) const = default;
};

ShellImage SplitShells(bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    constexpr long Side = 300;
    std::map<MStlTriangle const*, std::size_t> number;
    for (long grid = 0; grid < 2; ++grid)
    {
        std::vector<MStlPoint*> at;
        for (long i = 0; i < Side * Side; ++i)
            at.push_back(list.AddPoint(i % Side * 100, i / Side * 100, grid * 50000 + (i * 7) % 13, true));
        for (long y = 0; y + 1 < Side; ++y)
            for (long x = 0; x + 1 < Side; ++x)
            {
                auto p = [&](long dx, long dy) {
                    return at[static_cast<std::size_t>((y + dy) * Side + x + dx)];
                };
                bool const flipped = grid == 1 && x % 60 < 10 && y % 70 < 12;
                auto* a = flipped ? mesh.AddTriangle(p(0, 0), p(1, 1), p(1, 0), mesh.GetMainSurface())
                                  : mesh.AddTriangle(p(0, 0), p(1, 0), p(1, 1), mesh.GetMainSurface());
                auto* b = flipped ? mesh.AddTriangle(p(0, 0), p(0, 1), p(1, 1), mesh.GetMainSurface())
                                  : mesh.AddTriangle(p(0, 0), p(1, 1), p(0, 1), mesh.GetMainSurface());
                number[&a->element] = number.size();
                number[&b->element] = number.size();
            }
    }
    auto trianglesOf = [&](MMTriangleCollection const* c) {
        std::vector<std::size_t> triangles;
        for (auto it = c->BeginTriangle(); !it.AtEnd(); ++it)
            triangles.push_back(number.at(*it));
        return triangles;
    };
    ShellImage image;
    MStlShellManager* manager = MStlShellManager::GetDependency(&mesh, true);
    std::vector<MMShell*> shells;
    manager->GetShells(shells);
    for (MMShell* s : shells)
        image.shells.emplace_back(s->GetNumberTriangles(), s->GetSurface(), s->GetVolume(),
                                  s->GetNumOpenEdges(), trianglesOf(s));
    std::map<int, int> map;
    for (std::size_t i = 0; i < shells.size(); ++i)
        map[static_cast<int>(i)] = static_cast<int>(i % 3);
    manager->m_keep_collections = true;
    manager->GotoSuperShells(map, &image.volumes);
    manager->GetShells(shells);
    for (MMShell* s : shells)
        image.supers.emplace_back(s->GetNumberTriangles(), s->GetSurface(), s->GetVolume(), trianglesOf(s));
    manager->m_keep_collections = false;
    return image;
}
} // namespace

TEST(MeshWorkers, ShellsAndSuperShellsAlikeWithOneAndSeveralThreads)
{
    ShellImage const single = SplitShells(false);
    // The plain grid, the flipped grid's rest and its 5 x 5 patches.
    ASSERT_EQ(27u, single.shells.size());
    ASSERT_EQ(3u, single.supers.size());
    EXPECT_EQ(2u * 2 * 299 * 299, single.volumes.size());
    EXPECT_TRUE(single == SplitShells(true));
}

namespace
{
// Boxes of different sizes whose triangles are added in turn, the first triangle of every box, then the
// second of every box and so on, so that every shell's triangles lie spread over the whole mesh; with
// `openEvery` n above 0, every n-th box lacks its sixth triangle. Each shell's count, surface, volume, open
// edges and triangles (as triangle numbers), largest surface first.
using BoxShells =
    std::vector<std::tuple<std::uint64_t, double, double, std::uint64_t, std::vector<std::size_t>>>;

BoxShells SplitInterleavedBoxes(bool threaded, int boxes, int openEvery)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    std::vector<std::array<MStlPoint*, 8>> corners;
    for (int b = 0; b < boxes; ++b)
    {
        // Apart by more than the largest side, so that no two boxes share a corner.
        long const spacing = 2000 + 3L * boxes;
        long const x0 = spacing * (b % 60), y0 = spacing * (b / 60), side = 1000 + 3L * b;
        std::array<MStlPoint*, 8> p{};
        for (int i = 0; i < 8; ++i)
            p[i] = mesh.AddPoint(x0 + (i & 1 ? side : 0), y0 + (i & 2 ? side : 0), i & 4 ? side : 0, true);
        corners.push_back(p);
    }
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::map<MStlTriangle const*, std::size_t> number;
    for (int t = 0; t < 12; ++t)
        for (int b = 0; b < boxes; ++b)
        {
            if (openEvery > 0 && b % openEvery == openEvery - 1 && t == 5)
                continue;
            auto const& f = faces[t / 2];
            auto const& p = corners[static_cast<std::size_t>(b)];
            auto* n = t % 2 == 0 ? mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]], mesh.GetMainSurface())
                                 : mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]], mesh.GetMainSurface());
            number[&n->element] = number.size();
        }
    mesh.RecalculateNormals(false);
    BoxShells image;
    std::vector<MMShell*> shells;
    MStlShellManager::GetDependency(&mesh, true)->GetShells(shells);
    for (MMShell* s : shells)
    {
        std::vector<std::size_t> triangles;
        for (auto it = s->BeginTriangle(); !it.AtEnd(); ++it)
            triangles.push_back(number.at(*it));
        image.emplace_back(s->GetNumberTriangles(), s->GetSurface(), s->GetVolume(), s->GetNumOpenEdges(),
                           triangles);
    }
    return image;
}
} // namespace

TEST(MeshWorkers, ShellsOfInterleavedBoxesAlikeWithOneAndSeveralThreads)
{
    // A mesh of closed shells only, one where some shells are open, and closed shells of more triangles
    // than the split measures at a time, so that every shell adds up measures of several rounds.
    for (auto const& [boxes, openEvery] : {std::pair{3000, 0}, std::pair{3000, 3}, std::pair{22000, 0}})
    {
        SCOPED_TRACE(std::to_string(boxes) + " boxes, open every " + std::to_string(openEvery));
        BoxShells const single = SplitInterleavedBoxes(false, boxes, openEvery);
        // Largest surface first.
        ASSERT_EQ(single.size(), std::size_t(boxes));
        std::set<std::size_t> found;
        for (std::size_t i = 0; i < single.size(); ++i)
        {
            auto const& [count, surface, volume, openEdges, triangles] = single[i];
            // In mesh order, one triangle from each round: the first one is the box's number.
            ASSERT_FALSE(triangles.empty());
            std::size_t const b = triangles.front();
            SCOPED_TRACE("box " + std::to_string(b));
            ASSERT_LT(b, std::size_t(boxes));
            EXPECT_TRUE(found.insert(b).second);
            EXPECT_EQ(triangles.size(), count);
            EXPECT_TRUE(std::is_sorted(triangles.begin(), triangles.end()));
            bool const open = openEvery > 0 && b % openEvery == std::size_t(openEvery - 1);
            double const side = 1000 + 3.0 * double(b);
            EXPECT_EQ(count, open ? 11u : 12u);
            EXPECT_EQ(openEdges, open ? 3u : 0u);
            EXPECT_NEAR(surface, 6 * side * side - (open ? side * side / 2 : 0), 1e-9 * side * side);
            if (!open)
            {
                EXPECT_NEAR(volume, side * side * side, 1e-9 * side * side * side);
            }
            if (i > 0)
            {
                EXPECT_GE(std::get<1>(single[i - 1]), surface);
            }
        }
        EXPECT_TRUE(single == SplitInterleavedBoxes(true, boxes, openEvery));
    }
}

namespace
{
// What the bad-edge count and the border traces make of a large damaged mesh with the thread settings
// given: the counts, and every contour of the bad-edge border and of each surface's border as its points'
// numbers, closed or not.
struct BorderImage
{
    unsigned long badEdges = 0, badEdgeContours = 0;
    std::vector<std::pair<bool, std::vector<std::size_t>>> badEdgeBorder;
    std::vector<std::vector<std::pair<bool, std::vector<std::size_t>>>> surfaceBorders;
    bool operator==(BorderImage const&) const = default;
};

using Contours = std::vector<std::pair<bool, std::vector<std::size_t>>>;

// Every contour of the border as its points' numbers, closed or not.
Contours ContoursOf(MStlSurfaceBorder& border, std::map<MStlPoint const*, std::size_t> const& number)
{
    Contours contours;
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<std::size_t> points;
        auto* b = c->GetFirstPoint();
        for (unsigned long k = 0; k < c->GetNumPoints() && b != nullptr; ++k, b = b->GetNext())
            points.push_back(number.at(b->GetStlPoint()));
        contours.emplace_back(c->IsClosed(), std::move(points));
    }
    return contours;
}

// The two damaged grids of TraceBorders, the upper rows of the first on a second surface unless every
// triangle goes to the first; each point's number in `number`.
void AddDamagedGrids(MStlBase& mesh, std::map<MStlPoint const*, std::size_t>& number, bool oneSurface);

BorderImage TraceBorders(bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    std::map<MStlPoint const*, std::size_t> number;
    AddDamagedGrids(mesh, number, false);
    auto contoursOf = [&](MStlSurfaceBorder& border) { return ContoursOf(border, number); };
    BorderImage image;
    image.badEdges = mesh.GetProperties().GetNumBadEdges();
    image.badEdgeContours = mesh.GetProperties().GetNumBadEdgeContours();
    image.badEdgeBorder = contoursOf(*mesh.GetBorderBadEdges(true));
    mesh.ValidateSurfaceBorders(false);
    mesh.UpdateSurfaceBorders(false);
    for (unsigned long s = 0; s < mesh.GetNumSurfaces(); ++s)
        image.surfaceBorders.push_back(contoursOf(mesh.GetSurface(s)->GetBorder()));
    return image;
}

void AddDamagedGrids(MStlBase& mesh, std::map<MStlPoint const*, std::size_t>& number, bool oneSurface)
{
    MStlPointList& list = mesh.GetPointList();
    MStlSurface* first = mesh.GetMainFeature()->AddNewSurface();
    MStlSurface* second = oneSurface ? first : mesh.GetMainFeature()->AddNewSurface();
    constexpr long Side = 260;
    for (long grid = 0; grid < 2; ++grid)
    {
        std::vector<MStlPoint*> at;
        for (long i = 0; i < Side * Side; ++i)
        {
            at.push_back(list.AddPoint(i % Side * 100, i / Side * 100, grid * 50000 + (i * 7) % 13, true));
            number.emplace(at.back(), number.size());
        }
        for (long y = 0; y + 1 < Side; ++y)
            for (long x = 0; x + 1 < Side; ++x)
            {
                auto p = [&](long dx, long dy) {
                    return at[static_cast<std::size_t>((y + dy) * Side + x + dx)];
                };
                // Holes of one cell, patches facing the other way, and the upper rows of the first grid
                // on a surface of their own: open edges, edges running the same way, and edges whose
                // neighbour lies on another surface.
                if (x % 33 == 5 && y % 31 == 7)
                    continue;
                bool const flipped = grid == 1 && x % 40 < 6 && y % 50 < 8;
                MStlSurface* surface = grid == 0 && y >= 200 ? second : first;
                if (flipped)
                {
                    mesh.AddTriangle(p(0, 0), p(1, 1), p(1, 0), surface);
                    mesh.AddTriangle(p(0, 0), p(0, 1), p(1, 1), surface);
                }
                else
                {
                    mesh.AddTriangle(p(0, 0), p(1, 0), p(1, 1), surface);
                    mesh.AddTriangle(p(0, 0), p(1, 1), p(0, 1), surface);
                }
                // A fin on a few edges of the first grid: edges of three triangles.
                if (grid == 0 && x % 90 == 20 && y % 90 == 20)
                {
                    MStlPoint* tip = list.AddPoint(x * 100 + 50, y * 100, 5000, true);
                    number.emplace(tip, number.size());
                    mesh.AddTriangle(p(1, 0), p(0, 0), tip, surface);
                }
            }
    }
    // With one surface, doubled triangles (one and the same triangle both ways round) apart from the grids
    // too: shells of two triangles that share every edge.
    for (long k = 0; oneSurface && k < 40; ++k)
    {
        MStlPoint* c[3] = {list.AddPoint(k * 1000, -5000, 0, true),
                           list.AddPoint(k * 1000 + 500, -5000, 0, true),
                           list.AddPoint(k * 1000, -4500, 300, true)};
        for (MStlPoint* p : c)
            number.emplace(p, number.size());
        mesh.AddTriangle(c[0], c[1], c[2], first);
        mesh.AddTriangle(c[2], c[1], c[0], first);
    }
    mesh.SetKeepNeighbourInfo(true);
}
} // namespace

TEST(MeshWorkers, BadEdgesAndBordersAlikeWithOneAndSeveralThreads)
{
    BorderImage const single = TraceBorders(false);
    ASSERT_GT(single.badEdges, 0u);
    ASSERT_GT(single.badEdgeContours, 1u);
    ASSERT_GT(single.badEdgeBorder.size(), 1u);
    ASSERT_EQ(2u, single.surfaceBorders.size());
    EXPECT_GT(single.surfaceBorders[0].size(), 1u);
    EXPECT_FALSE(single.surfaceBorders[1].empty());
    EXPECT_TRUE(single == TraceBorders(true));
}

namespace
{
// What the shell consensus's shells and surface border, and the bad-edge traces after it, make of the damaged
// grids on one surface: each shell's count, surface, volume and open edges, the contours, and every
// triangle's status byte in mesh order after each step.
struct WholeSurfaceImage
{
    std::vector<std::tuple<std::uint64_t, double, double, std::uint64_t>> shells;
    Contours surfaceBorder;
    std::vector<unsigned char> afterConsensus;
    std::vector<Contours> traces;
    std::vector<std::vector<unsigned char>> afterTraces;
    bool operator==(WholeSurfaceImage const&) const = default;
};

WholeSurfaceImage TakeWholeSurface(bool threaded)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    std::map<MStlPoint const*, std::size_t> number;
    AddDamagedGrids(mesh, number, true);
    mesh.RecalculateNormals(false);
    auto statuses = [&] {
        std::vector<unsigned char> all;
        mesh.ForEachTriangle(
            [&](DLIST_ELEMENT<MStlTriangle>* node) { all.push_back(node->element.GetStatus()); });
        return all;
    };
    WholeSurfaceImage image;
    MStlSurfaceStitcher consensus;
    consensus.SetStl(&mesh);
    consensus.SetMode(MStlSurfaceStitcher::ShellConsensus, true);
    consensus.SetTolerances(150, 5, 30.0, 1);
    consensus.AddFeature(mesh.GetMainFeature());
    consensus.Operate(nullptr);
    std::vector<MMShell*> shells;
    MStlShellManager::GetDependency(&mesh, true)->GetShells(shells);
    for (MMShell* s : shells)
        image.shells.emplace_back(s->GetNumberTriangles(), s->GetSurface(), s->GetVolume(),
                                  s->GetNumOpenEdges());
    image.surfaceBorder = ContoursOf(mesh.GetMainSurface()->GetBorder(), number);
    image.afterConsensus = statuses();
    // A trace reusing verdicts after the surface border's recalculation, then after triangles turned round.
    mesh.GetMainFeature()->SetBadEdgesReusingVerdicts(true);
    mesh.GetMainSurface()->GetBorder().Recalculate();
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            std::size_t k = 0;
            mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                if (k++ % 997 == 3)
                    node->element.Invert(0);
            });
        }
        image.traces.push_back(ContoursOf(*mesh.GetBorderBadEdges(true), number));
        image.afterTraces.push_back(statuses());
    }
    mesh.GetMainFeature()->SetBadEdgesReusingVerdicts(false);
    return image;
}
} // namespace

TEST(MeshWorkers, WholeSurfaceShellsBordersAndTracesAlikeWithOneAndSeveralThreads)
{
    WholeSurfaceImage const single = TakeWholeSurface(false);
    // The grids' shells and the doubled triangles' pairs.
    ASSERT_GT(single.shells.size(), 40u);
    ASSERT_GT(single.surfaceBorder.size(), 1u);
    ASSERT_EQ(2u, single.traces.size());
    EXPECT_GT(single.traces[0].size(), 1u);
    EXPECT_NE(single.traces[0], single.traces[1]);
    EXPECT_TRUE(single == TakeWholeSurface(true));
}

namespace
{
// The normals of a large grid with collapsed triangles spread through it, recalculated with and without
// their removal under the thread settings given: every normal in mesh order, and the count left.
std::pair<std::vector<std::array<float, 3>>, unsigned long> Normals(bool threaded, bool remove)
{
    ThreadSettings settings(threaded, 4);
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    constexpr long Side = 300;
    std::vector<MStlPoint*> at;
    for (long i = 0; i < Side * Side; ++i)
        at.push_back(list.AddPoint(i % Side * 100, i / Side * 100, (i * 7) % 13, true));
    for (long y = 0; y + 1 < Side; ++y)
        for (long x = 0; x + 1 < Side; ++x)
        {
            auto p = [&](long dx, long dy) { return at[static_cast<std::size_t>((y + dy) * Side + x + dx)]; };
            mesh.AddTriangle(p(0, 0), p(1, 0), p(1, 1), mesh.GetMainSurface());
            mesh.AddTriangle(p(0, 0), p(1, 1), p(0, 1), mesh.GetMainSurface());
            // A sliver on a line through the cell's corner, its middle point on the line too.
            if (x % 37 == 3 && y % 29 == 11)
            {
                MStlPoint* a = list.AddPoint(x * 100 + 10, y * 100 + 10, 100, true);
                MStlPoint* b = list.AddPoint(x * 100 + 20, y * 100 + 20, 200, true);
                MStlPoint* c = list.AddPoint(x * 100 + 30, y * 100 + 30, 300, true);
                mesh.AddTriangle(a, b, c, mesh.GetMainSurface());
            }
        }
    mesh.RecalculateNormals(remove);
    std::vector<std::array<float, 3>> normals;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        float const* f = node->element.GetNormal();
        normals.push_back({f[0], f[1], f[2]});
    });
    return {normals, mesh.GetNumTriangles()};
}
} // namespace

TEST(MeshWorkers, NormalsAndCollapsedTrianglesAlikeWithOneAndSeveralThreads)
{
    constexpr unsigned long Cells = 2ul * 299 * 299;
    for (bool remove : {false, true})
    {
        SCOPED_TRACE(remove ? "removing collapsed triangles" : "normals only");
        auto const single = Normals(false, remove);
        if (remove)
            EXPECT_EQ(Cells, single.second);
        else
            EXPECT_GT(single.second, Cells);
        EXPECT_EQ(single.second, single.first.size());
        EXPECT_TRUE(single == Normals(true, remove));
    }
}
