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
    // The blocks not handed out, the next one to hand out last. A list apart from the blocks, so that
    // neither handing out nor taking back touches their memory; it has room for every block of the
    // chunks, so taking back never allocates.
    std::vector<void*> freeBlocks;
    std::vector<void*> chunks;
    std::size_t inUse = 0;
    // Returned runs by size class (class c holds runs of 2^c blocks).
    static constexpr std::size_t RunClasses = std::bit_width(MaxRunBlocks);
    std::array<std::vector<void*>, RunClasses> freeRuns;
    std::array<std::size_t, RunClasses> runsOfClass{};
    std::vector<void*> runs;

    void Grow()
    {
        std::size_t const blocks = (chunks.size() + 1) * BlocksPerChunk;
        if (freeBlocks.capacity() < blocks)
            freeBlocks.reserve(std::max(blocks, 2 * freeBlocks.capacity()));
        if (chunks.size() == chunks.capacity())
            chunks.reserve(2 * chunks.size() + 8);
        void* chunk = std::aligned_alloc(BlockSize, BlockSize * BlocksPerChunk);
        if (!chunk)
            throw std::bad_alloc();
        chunks.push_back(chunk);
        auto* bytes = static_cast<unsigned char*>(chunk);
        for (std::size_t i = BlocksPerChunk; i-- > 0;)
            freeBlocks.push_back(bytes + i * BlockSize);
    }

    // Takes back one block (room is there for every block).
    void Push(void* block)
    {
        freeBlocks.push_back(block);
        --inUse;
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
    if (_impl->freeBlocks.empty())
        _impl->Grow();
    void* block = _impl->freeBlocks.back();
    _impl->freeBlocks.pop_back();
    ++_impl->inUse;
#if defined(__GNUC__)
    // A caller taking many blocks one after another then finds the next block at hand.
    if (!_impl->freeBlocks.empty())
        __builtin_prefetch(_impl->freeBlocks.back(), 1);
#endif
    return block;
}

void MSharedMemoryBlockPool::AllocateBlocks(void** blocks, std::size_t n)
{
    std::lock_guard lock(_impl->mutex);
    while (_impl->freeBlocks.size() < n)
        _impl->Grow();
    std::vector<void*>& free = _impl->freeBlocks;
    for (std::size_t i = 0; i < n; ++i)
    {
        blocks[i] = free.back();
        free.pop_back();
    }
    _impl->inUse += n;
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
        _impl->Push(block);
        if (!next)
            break;
        block = next;
    }
}

void MSharedMemoryBlockPool::DeAllocateBlocks(void* const* blocks, std::size_t n)
{
    if (n == 0)
        return;
    std::lock_guard lock(_impl->mutex);
    for (std::size_t i = n; i-- > 0;)
        _impl->Push(blocks[i]);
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

    // Chunks whose blocks are all free.
    std::vector<void*>& chunks = _impl->chunks;
    std::vector<void*>& free = _impl->freeBlocks;
    if (chunks.empty() || free.empty())
        return released;
    std::sort(chunks.begin(), chunks.end(), std::less<void*>());
    auto chunkOf = [&chunks](void* block) {
        // Every free block lies in a chunk: the last one starting at or before it.
        auto it = std::upper_bound(chunks.begin(), chunks.end(), block, std::less<void*>());
        return std::size_t(it - chunks.begin()) - 1;
    };
    std::vector<std::size_t> freeInChunk(chunks.size(), 0);
    for (void* block : free)
        ++freeInChunk[chunkOf(block)];

    // The blocks of wholly free chunks leave the list; the others keep their order.
    free.erase(std::remove_if(free.begin(), free.end(),
                              [&](void* block) { return freeInChunk[chunkOf(block)] == BlocksPerChunk; }),
               free.end());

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
