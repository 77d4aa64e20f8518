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
} // namespace
