#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "common/memory/MSharedMemoryBlockPool.h"

/// A standard allocator that takes large arrays from runs of the process-wide
/// shared block pool, so that the big scratch arrays of repeated operations
/// reuse the same memory instead of asking the system for fresh pages each
/// time. Small and very large arrays come from the ordinary heap.
template <typename T> class MSharedRunAllocator
{
public:
    using value_type = T;

    /// Arrays from this size up to the longest run go into runs.
    static constexpr std::size_t MinRunBytes = 16 * MSharedMemoryBlockPool::BlockSize;

    MSharedRunAllocator() noexcept = default;
    template <typename U> MSharedRunAllocator(const MSharedRunAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (_InRun(n))
            return static_cast<T*>(MMemoryPool::GetGlobalSharedMemoryBlockPool().AllocateRun(_Blocks(n)));
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (_InRun(n))
            MMemoryPool::GetGlobalSharedMemoryBlockPool().DeAllocateRun(p, _Blocks(n));
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <typename U> bool operator==(const MSharedRunAllocator<U>&) const noexcept { return true; }

private:
    static constexpr std::size_t _maxRunBytes =
        MSharedMemoryBlockPool::MaxRunBlocks * MSharedMemoryBlockPool::BlockSize;

    static bool _InRun(std::size_t n)
    {
        return alignof(T) <= MSharedMemoryBlockPool::BlockSize && n <= _maxRunBytes / sizeof(T) &&
               n * sizeof(T) >= MinRunBytes;
    }
    static std::size_t _Blocks(std::size_t n)
    {
        return (n * sizeof(T) + MSharedMemoryBlockPool::BlockSize - 1) / MSharedMemoryBlockPool::BlockSize;
    }
};
