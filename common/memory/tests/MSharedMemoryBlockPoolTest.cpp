#include "common/memory/MSharedMemoryBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
void* ChainBlocks(const std::vector<void*>& blocks)
{
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        *static_cast<void**>(blocks[i]) = blocks[i + 1];
    return blocks.front();
}
} // namespace

TEST(MSharedMemoryBlockPool, BlocksAreDistinctWritableAndReused)
{
    MSharedMemoryBlockPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i)
    {
        void* b = pool.Allocate();
        std::memset(b, i & 0xff, MSharedMemoryBlockPool::BlockSize);
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.BlocksInUse(), 200u);

    pool.DeAllocateBlock(ChainBlocks(blocks), blocks.back());
    EXPECT_EQ(pool.BlocksInUse(), 0u);

    std::set<void*> again;
    for (int i = 0; i < 200; ++i)
        again.insert(pool.Allocate());
    EXPECT_EQ(again, std::set<void*>(blocks.begin(), blocks.end()));
}

TEST(MSharedMemoryBlockPool, ChainOfOneAndNullChain)
{
    MSharedMemoryBlockPool pool;
    void* b = pool.Allocate();
    pool.DeAllocateBlock(nullptr, nullptr);
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    pool.DeAllocateBlock(b, b);
    EXPECT_EQ(pool.BlocksInUse(), 0u);
}

TEST(MSharedMemoryBlockPool, ThreadsAllocateAndReturnTogether)
{
    auto& pool = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const std::size_t before = pool.BlocksInUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&pool] {
            for (int round = 0; round < 100; ++round)
            {
                std::vector<void*> mine;
                for (int i = 0; i < 20; ++i)
                    mine.push_back(pool.Allocate());
                void* run = pool.AllocateRun(std::size_t(1) << (round % 5));
                static_cast<unsigned char*>(run)[0] = 1;
                pool.DeAllocateBlock(ChainBlocks(mine), mine.back());
                pool.DeAllocateRun(run, std::size_t(1) << (round % 5));
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(pool.BlocksInUse(), before);
}

TEST(MSharedMemoryBlockPool, RunsAreAlignedRoundedAndReused)
{
    MSharedMemoryBlockPool pool;
    struct Case
    {
        std::size_t asked, held;
    };
    for (const Case c : {Case{1, 1}, Case{3, 4}, Case{16, 16}, Case{17, 32},
                         Case{MSharedMemoryBlockPool::MaxRunBlocks, MSharedMemoryBlockPool::MaxRunBlocks}})
    {
        void* run = pool.AllocateRun(c.asked);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(run) % MSharedMemoryBlockPool::BlockSize, 0u) << c.asked;
        EXPECT_EQ(pool.BlocksInUse(), c.held) << c.asked;
        // The whole run is usable.
        std::memset(run, 0x5a, c.held * MSharedMemoryBlockPool::BlockSize);
        pool.DeAllocateRun(run, c.asked);
        EXPECT_EQ(pool.BlocksInUse(), 0u);
        // A run of the same size class comes back.
        void* again = pool.AllocateRun(c.held);
        EXPECT_EQ(again, run) << c.asked;
        pool.DeAllocateRun(again, c.held);
    }
    pool.DeAllocateRun(nullptr, 4);
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    EXPECT_THROW(pool.AllocateRun(MSharedMemoryBlockPool::MaxRunBlocks + 1), std::invalid_argument);
    EXPECT_EQ(pool.BlocksInUse(), 0u);
}

TEST(MSharedMemoryBlockPool, RunsAndBlocksAreApart)
{
    MSharedMemoryBlockPool pool;
    std::vector<unsigned char*> runs;
    for (int i = 0; i < 20; ++i)
        runs.push_back(static_cast<unsigned char*>(pool.AllocateRun(2)));
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(pool.Allocate());
    for (void* b : blocks)
        for (unsigned char* r : runs)
            EXPECT_FALSE(b >= r && b < r + 2 * MSharedMemoryBlockPool::BlockSize);
    EXPECT_EQ(pool.BlocksInUse(), 140u);
    for (unsigned char* r : runs)
        pool.DeAllocateRun(r, 2);
    pool.DeAllocateBlock(ChainBlocks(blocks), blocks.back());
    EXPECT_EQ(pool.BlocksInUse(), 0u);
}

TEST(MSharedMemoryBlockPool, ReleaseUnusedGivesBackIdleChunksAndRunsOnly)
{
    MSharedMemoryBlockPool pool;
    EXPECT_EQ(pool.ReleaseUnused(), 0u);

    // Two chunks of blocks; one block of the first stays handed out.
    std::vector<void*> blocks;
    for (int i = 0; i < 128; ++i)
        blocks.push_back(pool.Allocate());
    void* kept = blocks.front();
    std::vector<void*> returned(blocks.begin() + 1, blocks.end());
    pool.DeAllocateBlock(ChainBlocks(returned), returned.back());

    void* busyRun = pool.AllocateRun(8);
    void* idleRun = pool.AllocateRun(4);
    pool.DeAllocateRun(idleRun, 4);
    ASSERT_EQ(pool.BlocksInUse(), 9u);

    // The idle run and the wholly idle second chunk go; the first chunk stays.
    EXPECT_EQ(pool.ReleaseUnused(), 4u + 64u);
    EXPECT_EQ(pool.BlocksInUse(), 9u);
    EXPECT_EQ(pool.ReleaseUnused(), 0u);
    std::memset(kept, 0x11, MSharedMemoryBlockPool::BlockSize);
    std::memset(busyRun, 0x22, 8 * MSharedMemoryBlockPool::BlockSize);

    // The 63 free blocks of the first chunk are handed out again before the pool grows.
    std::set<void*> again;
    for (int i = 0; i < 63; ++i)
        again.insert(pool.Allocate());
    EXPECT_EQ(again, std::set<void*>(blocks.begin() + 1, blocks.begin() + 64));
    void* runAgain = pool.AllocateRun(4);
    ASSERT_NE(runAgain, nullptr);
    std::memset(runAgain, 0x33, 4 * MSharedMemoryBlockPool::BlockSize);
    EXPECT_EQ(pool.BlocksInUse(), 1u + 63u + 8u + 4u);
}

// Blocks handed out and taken back many at once: whole numbers of chunks and more, in the order given
// (so that a store's neighbouring blocks come back as neighbours), their memory left as it was, and
// mixed with single blocks and chains; ReleaseUnused sees them as any other free blocks.
TEST(MSharedMemoryBlockPool, BlocksInBulkKeepTheirOrderAndTheirMemory)
{
    MSharedMemoryBlockPool pool;
    std::vector<void*> blocks(150);
    pool.AllocateBlocks(blocks.data(), blocks.size());
    EXPECT_EQ(pool.BlocksInUse(), 150u);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % MSharedMemoryBlockPool::BlockSize, 0u) << i;
        std::memset(blocks[i], int(i & 0x7f), MSharedMemoryBlockPool::BlockSize);
    }

    pool.DeAllocateBlocks(blocks.data(), blocks.size());
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    pool.DeAllocateBlocks(nullptr, 0);
    std::vector<void*> again(150);
    pool.AllocateBlocks(again.data(), again.size());
    EXPECT_EQ(again, blocks);
    for (std::size_t i = 0; i < again.size(); ++i)
    {
        auto const* bytes = static_cast<unsigned char const*>(again[i]);
        ASSERT_EQ(bytes[0], i & 0x7f) << i;
        ASSERT_EQ(bytes[MSharedMemoryBlockPool::BlockSize - 1], i & 0x7f) << i;
    }

    // Single blocks come from the same list: the first block given back in bulk comes out first.
    pool.DeAllocateBlocks(again.data() + 10, 5);
    EXPECT_EQ(pool.Allocate(), again[10]);
    EXPECT_EQ(pool.Allocate(), again[11]);
    pool.DeAllocateBlock(again[11], again[11]);
    void* const single[] = {again[10]};
    pool.DeAllocateBlocks(single, 1);
    EXPECT_EQ(pool.BlocksInUse(), 145u);

    // All back: the three chunks are idle (150 blocks took three of 64).
    std::vector<void*> rest;
    for (std::size_t i = 0; i < again.size(); ++i)
        if (i < 10 || i >= 15)
            rest.push_back(again[i]);
    pool.DeAllocateBlocks(rest.data(), rest.size());
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    EXPECT_EQ(pool.ReleaseUnused(), 3u * 64u);
    std::vector<void*> fresh(3);
    pool.AllocateBlocks(fresh.data(), fresh.size());
    std::memset(fresh[2], 0x44, MSharedMemoryBlockPool::BlockSize);
    EXPECT_EQ(pool.BlocksInUse(), 3u);
}

// Blocks of the process-wide pool taken on some threads and given back on others, in chains of lengths
// around the threads' cache runs: no block is handed out twice while it is held, and every block is
// back once the threads end.
TEST(MSharedMemoryBlockPool, ProcessWidePoolKeepsHeldBlocksApartAcrossThreads)
{
    auto& pool = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const std::size_t before = pool.BlocksInUse();
    const std::vector<std::size_t> lengths = {1, 2, 15, 16, 17, 31, 32, 33, 48, 100, 1};
    constexpr std::size_t numThreads = 6;
    // What each thread gives back at the start of a round (another's chains) and what it keeps at its end.
    std::vector<std::vector<std::vector<void*>>> handedIn(numThreads), taken(numThreads);
    std::vector<std::size_t> wrong(numThreads, 0);
    for (int round = 0; round < 4; ++round)
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < numThreads; ++t)
            threads.emplace_back([&, t] {
                // The chains another thread took in the round before go back here, between new ones.
                std::vector<std::vector<void*>> handed = std::move(handedIn[t]);
                std::vector<std::vector<void*>> mine;
                for (std::size_t k = 0; k < lengths.size(); ++k)
                {
                    mine.emplace_back();
                    for (std::size_t i = 0; i < lengths[k]; ++i)
                    {
                        void* block = pool.Allocate();
                        std::memset(block, int(1 + t), MSharedMemoryBlockPool::BlockSize);
                        mine.back().push_back(block);
                    }
                    if (k < handed.size())
                        pool.DeAllocateBlock(ChainBlocks(handed[k]), handed[k].back());
                }
                for (std::size_t k = lengths.size(); k < handed.size(); ++k)
                    pool.DeAllocateBlock(ChainBlocks(handed[k]), handed[k].back());
                for (auto const& chain : mine)
                    for (void* block : chain)
                    {
                        auto const* bytes = static_cast<unsigned char const*>(block);
                        if (bytes[0] != 1 + t || bytes[MSharedMemoryBlockPool::BlockSize - 1] != 1 + t)
                            ++wrong[t];
                    }
                taken[t] = std::move(mine);
            });
        for (auto& thread : threads)
            thread.join();
        std::set<void*> held;
        std::size_t count = 0;
        for (auto const& chains : taken)
            for (auto const& chain : chains)
                for (void* block : chain)
                {
                    held.insert(block);
                    ++count;
                }
        EXPECT_EQ(held.size(), count);
        EXPECT_EQ(pool.BlocksInUse(), before + count);
        for (std::size_t t = 0; t < numThreads; ++t)
            handedIn[t] = std::move(taken[(t + 1) % numThreads]);
    }
    for (auto const& chains : handedIn)
        for (auto const& chain : chains)
            pool.DeAllocateBlock(ChainBlocks(chain), chain.back());
    for (std::size_t t = 0; t < numThreads; ++t)
        EXPECT_EQ(wrong[t], 0u) << "thread " << t;
    EXPECT_EQ(pool.BlocksInUse(), before);
}
