#include "common/memory/MSharedMemoryBlockPool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace
{
// Blocks are carved from larger chunks so that allocation stays cheap.
constexpr std::size_t BlocksPerChunk = 64;

void*& NextOf(void* block)
{
    return *static_cast<void**>(block);
}
} // namespace

struct MSharedMemoryBlockPool::Impl
{
    std::mutex mutex;
    void* freeList = nullptr;
    std::vector<void*> chunks;
    std::size_t inUse = 0;

    void Grow()
    {
        void* chunk = std::aligned_alloc(alignof(std::max_align_t), BlockSize * BlocksPerChunk);
        if (!chunk)
            throw std::bad_alloc();
        chunks.push_back(chunk);
        auto* bytes = static_cast<unsigned char*>(chunk);
        for (std::size_t i = BlocksPerChunk; i-- > 0;)
        {
            void* block = bytes + i * BlockSize;
            NextOf(block) = freeList;
            freeList = block;
        }
    }
};

MSharedMemoryBlockPool::MSharedMemoryBlockPool() : _impl(std::make_unique<Impl>())
{
}

MSharedMemoryBlockPool::~MSharedMemoryBlockPool()
{
    for (void* chunk : _impl->chunks)
        std::free(chunk);
}

void* MSharedMemoryBlockPool::Allocate()
{
    std::lock_guard lock(_impl->mutex);
    if (!_impl->freeList)
        _impl->Grow();
    void* block = _impl->freeList;
    _impl->freeList = NextOf(block);
    ++_impl->inUse;
    return block;
}

void MSharedMemoryBlockPool::DeAllocateBlock(void* first, void* last)
{
    if (!first)
        return;
    std::lock_guard lock(_impl->mutex);
    void* block = first;
    for (;;)
    {
        void* next = block == last ? nullptr : NextOf(block);
        NextOf(block) = _impl->freeList;
        _impl->freeList = block;
        --_impl->inUse;
        if (!next)
            break;
        block = next;
    }
}

std::size_t MSharedMemoryBlockPool::BlocksInUse() const
{
    std::lock_guard lock(_impl->mutex);
    return _impl->inUse;
}

MSharedMemoryBlockPool& MMemoryPool::GetGlobalSharedMemoryBlockPool()
{
    static MSharedMemoryBlockPool pool;
    return pool;
}
