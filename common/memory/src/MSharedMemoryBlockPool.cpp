#include "common/memory/MSharedMemoryBlockPool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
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
    // Returned runs by size class (class c holds runs of 2^c blocks).
    static constexpr std::size_t RunClasses = std::bit_width(MaxRunBlocks);
    std::array<std::vector<void*>, RunClasses> freeRuns;
    std::array<std::size_t, RunClasses> runsOfClass{};
    std::vector<void*> runs;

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

MSharedMemoryBlockPool::MSharedMemoryBlockPool() : _impl(std::make_unique<Impl>()) {}

MSharedMemoryBlockPool::~MSharedMemoryBlockPool()
{
    for (void* chunk : _impl->chunks)
        std::free(chunk);
    for (void* run : _impl->runs)
        std::free(run);
}

void* MSharedMemoryBlockPool::Allocate()
{
    std::lock_guard lock(_impl->mutex);
    if (!_impl->freeList)
        _impl->Grow();
    void* block = _impl->freeList;
    _impl->freeList = NextOf(block);
    ++_impl->inUse;
#if defined(__GNUC__)
    // A caller taking many blocks one after another then finds the next block's link at hand.
    if (_impl->freeList)
        __builtin_prefetch(_impl->freeList, 1);
#endif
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

namespace
{
void ReserveOneMore(std::vector<void*>& v)
{
    if (v.size() == v.capacity())
        v.reserve(2 * v.size() + 8);
}

std::size_t RunClass(std::size_t count)
{
    if (count > MSharedMemoryBlockPool::MaxRunBlocks)
        throw std::invalid_argument("block run too long");
    return std::size_t(std::bit_width(std::bit_ceil(count == 0 ? std::size_t(1) : count)) - 1);
}
} // namespace

void* MSharedMemoryBlockPool::AllocateRun(std::size_t count)
{
    const std::size_t c = RunClass(count);
    const std::size_t blocks = std::size_t(1) << c;
    std::lock_guard lock(_impl->mutex);
    std::vector<void*>& free = _impl->freeRuns[c];
    void* run;
    if (!free.empty())
    {
        run = free.back();
        free.pop_back();
    }
    else
    {
        // Room in the lists first, so a failure leaves nothing behind; the
        // free list of a class can then hold every run of that class.
        ReserveOneMore(_impl->runs);
        const std::size_t ofClass = _impl->runsOfClass[c] + 1;
        if (free.capacity() < ofClass)
            free.reserve(std::max(ofClass, 2 * free.capacity()));
        run = std::aligned_alloc(BlockSize, BlockSize * blocks);
        if (!run)
            throw std::bad_alloc();
        _impl->runsOfClass[c] = ofClass;
        _impl->runs.push_back(run);
    }
    _impl->inUse += blocks;
    return run;
}

void MSharedMemoryBlockPool::DeAllocateRun(void* run, std::size_t count)
{
    if (!run)
        return;
    const std::size_t c = RunClass(count);
    std::lock_guard lock(_impl->mutex);
    // Never throws: AllocateRun() made room for every run of this class.
    _impl->freeRuns[c].push_back(run);
    _impl->inUse -= std::size_t(1) << c;
}

std::size_t MSharedMemoryBlockPool::ReleaseUnused()
{
    std::lock_guard lock(_impl->mutex);
    std::size_t released = 0;

    // Idle runs.
    std::vector<void*> idle;
    for (std::size_t c = 0; c < Impl::RunClasses; ++c)
    {
        for (void* run : _impl->freeRuns[c])
            idle.push_back(run);
        released += _impl->freeRuns[c].size() << c;
        _impl->runsOfClass[c] -= _impl->freeRuns[c].size();
        _impl->freeRuns[c].clear();
    }
    if (!idle.empty())
    {
        std::sort(idle.begin(), idle.end());
        auto kept = std::remove_if(_impl->runs.begin(), _impl->runs.end(), [&idle](void* run) {
            return std::binary_search(idle.begin(), idle.end(), run);
        });
        _impl->runs.erase(kept, _impl->runs.end());
        for (void* run : idle)
            std::free(run);
    }

    // Chunks whose blocks are all on the free list.
    std::vector<void*>& chunks = _impl->chunks;
    if (chunks.empty() || !_impl->freeList)
        return released;
    std::sort(chunks.begin(), chunks.end(), std::less<void*>());
    auto chunkOf = [&chunks](void* block) {
        // Every free block lies in a chunk: the last one starting at or before it.
        auto it = std::upper_bound(chunks.begin(), chunks.end(), block, std::less<void*>());
        return std::size_t(it - chunks.begin()) - 1;
    };
    std::vector<std::size_t> freeInChunk(chunks.size(), 0);
    for (void* block = _impl->freeList; block; block = NextOf(block))
        ++freeInChunk[chunkOf(block)];

    // Unlink the blocks of wholly free chunks, keeping the order of the others.
    void* head = nullptr;
    void** tail = &head;
    for (void* block = _impl->freeList; block;)
    {
        void* next = NextOf(block);
        if (freeInChunk[chunkOf(block)] != BlocksPerChunk)
        {
            *tail = block;
            tail = &NextOf(block);
        }
        block = next;
    }
    *tail = nullptr;
    _impl->freeList = head;

    std::size_t kept = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i)
    {
        if (freeInChunk[i] == BlocksPerChunk)
        {
            std::free(chunks[i]);
            released += BlocksPerChunk;
        }
        else
            chunks[kept++] = chunks[i];
    }
    chunks.resize(kept);
    return released;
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
