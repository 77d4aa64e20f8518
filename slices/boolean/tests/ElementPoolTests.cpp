// The element pool: elements that keep their values across many blocks,
// slot reuse and swapping.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "slices/boolean/M2dGraph.h"

namespace
{
struct Payload
{
    uint64_t a = 7;
    uint64_t b = 9;
    char pad[88] = {};
};

// Enough elements to fill thousands of blocks.
TEST(ElementPool, ElementsKeepTheirValuesAcrossManyBlocks)
{
    constexpr size_t count = 200000;
    MElementPool<Payload, 46> pool;
    std::vector<Payload*> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        Payload* p = pool.Allocate();
        ASSERT_EQ(p->a, 7u); // default-constructed
        p->a = i;
        p->b = ~uint64_t(i);
        items.push_back(p);
    }
    EXPECT_EQ(pool.GetLiveCount(), count);
    EXPECT_EQ(std::set<Payload*>(items.begin(), items.end()).size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(items[i]->a, i);
        ASSERT_EQ(items[i]->b, ~uint64_t(i));
    }
}

TEST(ElementPool, ReleasedSlotsAreReusedBeforeNewOnes)
{
    MElementPool<Payload, 4> pool;
    std::vector<Payload*> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(pool.Allocate());
    pool.Release(items[3]);
    pool.Release(items[8]);
    EXPECT_EQ(pool.GetLiveCount(), 8u);
    const std::set<Payload*> freed{items[3], items[8]};
    Payload* x = pool.Allocate();
    Payload* y = pool.Allocate();
    EXPECT_TRUE(freed.count(x) && freed.count(y) && x != y);
    EXPECT_EQ(x->a, 7u); // constructed again
    EXPECT_EQ(pool.GetLiveCount(), 10u);
}

// A reused slot holds the old element's values: both ways of constructing
// must write every member's initial value again, graph points included.
TEST(ElementPool, ReusedSlotsGetTheInitialValuesAgain)
{
    MElementPool<Payload, 4> pool;
    for (const bool byDefault : {false, true})
    {
        Payload* p = pool.Allocate();
        p->a = 1;
        p->b = 2;
        p->pad[0] = 'x';
        pool.Release(p);
        Payload* q = byDefault ? pool.AllocateDefault() : pool.Allocate();
        ASSERT_EQ(q, p);
        EXPECT_EQ(q->a, 7u);
        EXPECT_EQ(q->b, 9u);
        EXPECT_EQ(q->pad[0], 0);
        pool.Release(q);
    }
    MElementPool<M2dGraphPoint, 4> points;
    M2dGraphPoint* p = points.AllocateDefault();
    p->x = p->y = 5;
    p->xNumerator = p->yNumerator = 3;
    p->denominator = 4;
    p->listIndex = p->maskIndex = 6;
    p->visited = p->side = 1;
    p->lines.push_back(nullptr);
    points.Release(p);
    M2dGraphPoint* q = points.AllocateDefault();
    ASSERT_EQ(q, p);
    EXPECT_EQ(q->x, 0);
    EXPECT_EQ(q->y, 0);
    EXPECT_EQ(q->xNumerator, 0u);
    EXPECT_EQ(q->yNumerator, 0u);
    EXPECT_EQ(q->denominator, 1u);
    EXPECT_EQ(q->listIndex, 0u);
    EXPECT_EQ(q->maskIndex, 0u);
    EXPECT_EQ(q->visited, 0);
    EXPECT_EQ(q->side, 0);
    EXPECT_TRUE(q->lines.empty());
    EXPECT_FALSE(q->lines.IsOnHeap());
    points.Release(q);
}

TEST(ElementPool, SwapExchangesTheElements)
{
    MElementPool<Payload, 4> a, b;
    Payload* p = a.Allocate();
    p->a = 42;
    a.Swap(b);
    EXPECT_EQ(a.GetLiveCount(), 0u);
    EXPECT_EQ(b.GetLiveCount(), 1u);
    // b now hands out after p and can give p back.
    Payload* q = b.Allocate();
    EXPECT_NE(q, p);
    b.Release(p);
    EXPECT_EQ(b.Allocate(), p);
    EXPECT_EQ(a.Allocate()->a, 7u);
}
} // namespace

namespace
{
TEST(ElementPool, GivesItsMemoryBackWhenItDies)
{
    auto& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const size_t before = shared.BlocksInUse();
    {
        MElementPool<Payload, 46> pool;
        for (int i = 0; i < 50000; ++i)
            pool.Allocate();
        EXPECT_GT(shared.BlocksInUse(), before);
    }
    EXPECT_EQ(shared.BlocksInUse(), before);
}
// Taking every element back at once keeps the longest run only: the
// elements handed out afterwards are distinct and fresh, the other runs'
// blocks went back to the shared pool, and the last run's go with the pool.
TEST(ElementPool, ReleaseAllKeepsTheLongestRun)
{
    auto& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const size_t before = shared.BlocksInUse();
    {
        MElementPool<Payload, 46> pool;
        for (int round = 0; round < 3; ++round)
        {
            const size_t count = round == 1 ? 20 : 5000;
            std::set<Payload*> items;
            for (size_t i = 0; i < count; ++i)
            {
                Payload* p = pool.Allocate();
                ASSERT_EQ(p->a, 7u);
                p->a = i;
                items.insert(p);
            }
            EXPECT_EQ(items.size(), count);
            EXPECT_EQ(pool.GetLiveCount(), count);
            const size_t inUse = shared.BlocksInUse();
            pool.ReleaseAll();
            EXPECT_EQ(pool.GetLiveCount(), 0u);
            EXPECT_LE(shared.BlocksInUse(), inUse);
            EXPECT_GT(shared.BlocksInUse(), before);
        }
    }
    EXPECT_EQ(shared.BlocksInUse(), before);
}
} // namespace

namespace
{
// Runs taken at once lie side by side, their unused tail goes back, and no
// run is handed out while given-back slots wait; an empty pool starts over.
TEST(ElementPool, RunsLieSideBySideAndAnEmptyPoolStartsOver)
{
    using Pool = MElementPool<Payload, 8>;
    Pool pool;
    Payload* first = pool.Allocate();
    Pool::Slot* run = pool.TakeRun(5);
    ASSERT_NE(run, nullptr);
    std::vector<Payload*> made;
    for (int k = 0; k < 3; ++k)
        made.push_back(Pool::MakeDefault(run + k));
    pool.GiveBackRunTail(2);
    EXPECT_EQ(pool.GetLiveCount(), 4u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(made[k]->a, 7u);
        EXPECT_EQ(reinterpret_cast<char*>(made[k]) - reinterpret_cast<char*>(made[0]),
                  k * long(sizeof(Pool::Slot)));
    }
    // The given-back tail is the next slot handed out.
    Payload* next = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<char*>(next), reinterpret_cast<char*>(made[0]) + 3 * sizeof(Pool::Slot));
    // Too long for the run, or a released slot waiting: no run.
    EXPECT_EQ(pool.TakeRun(1000000), nullptr);
    pool.Release(next);
    EXPECT_EQ(pool.TakeRun(1), nullptr);
    // With live elements a restart changes nothing.
    pool.RestartWhenEmpty();
    EXPECT_EQ(pool.Allocate(), next);
    for (Payload* p : made)
        pool.Release(p);
    pool.Release(next);
    pool.Release(first);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    // Every element gone: the slots are handed out from the run's start again, side by side.
    pool.RestartWhenEmpty();
    Pool::Slot* again = pool.TakeRun(3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(again), reinterpret_cast<char*>(first));
    EXPECT_EQ(pool.GetLiveCount(), 3u);
}

// After many runs, starting over keeps the newest run and gives the others back.
TEST(ElementPool, StartingOverGivesTheOlderRunsBack)
{
    auto& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const size_t before = shared.BlocksInUse();
    MElementPool<Payload, 46> pool;
    std::vector<Payload*> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back(pool.Allocate());
    const size_t grown = shared.BlocksInUse();
    for (Payload* p : items)
        pool.Release(p);
    pool.RestartWhenEmpty();
    EXPECT_LT(shared.BlocksInUse(), grown);
    EXPECT_GT(shared.BlocksInUse(), before);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(pool.Allocate()->a, 7u);
    EXPECT_EQ(pool.GetLiveCount(), 2000u);
}
} // namespace
