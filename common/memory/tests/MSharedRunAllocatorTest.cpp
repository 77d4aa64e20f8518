#include "common/memory/MSharedRunAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

TEST(MSharedRunAllocator, LargeArraysLiveInRunsAndGiveThemBack)
{
    auto& pool = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    const std::size_t before = pool.BlocksInUse();
    {
        std::vector<uint64_t, MSharedRunAllocator<uint64_t>> v(100);
        EXPECT_EQ(pool.BlocksInUse(), before); // small: from the heap
        std::iota(v.begin(), v.end(), 0u);
        // Growing past the threshold moves the values into a run.
        v.resize(1 << 16);
        EXPECT_GT(pool.BlocksInUse(), before);
        for (uint64_t i = 0; i < 100; ++i)
            ASSERT_EQ(v[i], i);
        EXPECT_EQ(v[1000], 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % MSharedMemoryBlockPool::BlockSize, 0u);
    }
    EXPECT_EQ(pool.BlocksInUse(), before);
    {
        // Longer than the longest run: from the heap again.
        const std::size_t huge = MSharedMemoryBlockPool::MaxRunBlocks * MSharedMemoryBlockPool::BlockSize + 8;
        std::vector<unsigned char, MSharedRunAllocator<unsigned char>> v(huge);
        EXPECT_EQ(pool.BlocksInUse(), before);
    }
}
