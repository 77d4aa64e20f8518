#include "common/memory/MSharedMemoryBlockPool.h"

#include <algorithm>
#include <array>
#include <atomic>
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
    // Single blocks of the process-wide pool that one thread took and has not handed out, or got back
    // and keeps for its next ones, so that threads taking and giving blocks at the same time do not wait
    // for the pool's lock at every block. They count as not in use. The cache lies on top of the free
    // list: its last block is handed out first, and what it passes to the pool (its oldest blocks when
    // it is full, all of them when its thread ends) goes to the free list's end in the cache's order, so
    // that blocks come back out in the order the pool alone would give.
    struct ThreadCache
    {
        static constexpr std::size_t Capacity = 32;
        static constexpr std::size_t Run = 16; // taken from and passed to the pool at a time
        Impl* owner = nullptr;
        std::size_t count = 0;
        bool gone = false; // the thread is ending: blocks go straight to the pool
        void* blocks[Capacity];

        ThreadCache() = default;
        ThreadCache(ThreadCache const&) = delete;
        ThreadCache& operator=(ThreadCache const&) = delete;
        ~ThreadCache()
        {
            if (owner != nullptr)
                owner->PassOldest(*this, count);
            gone = true;
        }

        void* Take()
        {
            if (count == 0)
                owner->Refill(*this);
            return blocks[--count];
        }
        void Give(void* block)
        {
            if (count == Capacity)
                owner->PassOldest(*this, Run);
            blocks[count++] = block;
        }
    };
    // The calling thread's cache, null once the thread's objects are being destroyed.
    static ThreadCache* Mine(Impl* owner)
    {
        thread_local ThreadCache cache;
        if (cache.gone)
            return nullptr;
        cache.owner = owner;
        return &cache;
    }

    // Moves the n oldest blocks of a thread's cache to the end of the free list (room is there for them).
    void PassOldest(ThreadCache& cache, std::size_t n)
    {
        {
            std::lock_guard lock(mutex);
            freeBlocks.insert(freeBlocks.end(), cache.blocks, cache.blocks + n);
        }
        std::copy(cache.blocks + n, cache.blocks + cache.count, cache.blocks);
        cache.count -= n;
    }
    // Fills an empty cache with the last blocks of the free list, in their order.
    void Refill(ThreadCache& cache)
    {
        std::lock_guard lock(mutex);
        while (freeBlocks.size() < ThreadCache::Run)
            Grow();
        auto const from = freeBlocks.end() - std::ptrdiff_t(ThreadCache::Run);
        std::copy(from, freeBlocks.end(), cache.blocks);
        freeBlocks.erase(from, freeBlocks.end());
        cache.count = ThreadCache::Run;
    }

    // True for the process-wide pool, whose threads keep caches.
    bool cached = false;
    std::mutex mutex;
    // The blocks not handed out, the next one to hand out last. A list apart from the blocks, so that
    // neither handing out nor taking back touches their memory; it has room for every block of the
    // chunks, so taking back never allocates.
    std::vector<void*> freeBlocks;
    std::vector<void*> chunks;
    std::atomic<std::size_t> inUse{0};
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
    if (Impl::ThreadCache* const cache = _impl->cached ? Impl::Mine(_impl.get()) : nullptr)
    {
        void* block = cache->Take();
        ++_impl->inUse;
#if defined(__GNUC__)
        if (cache->count > 0)
            __builtin_prefetch(cache->blocks[cache->count - 1], 1);
#endif
        return block;
    }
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
    // The calling thread's cache lies on top of the free list: it goes first, then the list.
    if (Impl::ThreadCache* const cache = _impl->cached ? Impl::Mine(_impl.get()) : nullptr)
    {
        std::lock_guard lock(_impl->mutex);
        std::size_t const fromCache = std::min(n, cache->count);
        while (_impl->freeBlocks.size() < n - fromCache)
            _impl->Grow();
        for (std::size_t i = 0; i < fromCache; ++i)
            blocks[i] = cache->blocks[--cache->count];
        std::vector<void*>& free = _impl->freeBlocks;
        for (std::size_t i = fromCache; i < n; ++i)
        {
            blocks[i] = free.back();
            free.pop_back();
        }
        _impl->inUse += n;
        return;
    }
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
    if (Impl::ThreadCache* const cache = _impl->cached ? Impl::Mine(_impl.get()) : nullptr)
    {
        void* block = first;
        for (;;)
        {
            void* next = block == last ? nullptr : NextOf(block);
            cache->Give(block);
            --_impl->inUse;
            if (!next)
                break;
            block = next;
        }
        return;
    }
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
    if (Impl::ThreadCache* const cache = _impl->cached ? Impl::Mine(_impl.get()) : nullptr)
    {
        // The first block on top, to hand out next: a few into the cache, many to the free list after the
        // whole cache.
        if (n <= Impl::ThreadCache::Capacity)
        {
            for (std::size_t i = n; i-- > 0;)
                cache->Give(blocks[i]);
            _impl->inUse -= n;
            return;
        }
        std::lock_guard lock(_impl->mutex);
        _impl->freeBlocks.insert(_impl->freeBlocks.end(), cache->blocks, cache->blocks + cache->count);
        cache->count = 0;
        for (std::size_t i = n; i-- > 0;)
            _impl->Push(blocks[i]);
        return;
    }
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
    // What this thread keeps may belong to chunks that are otherwise free.
    if (Impl::ThreadCache* const cache = _impl->cached ? Impl::Mine(_impl.get()) : nullptr)
        _impl->PassOldest(*cache, cache->count);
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
    static bool const cached = (pool._impl->cached = true);
    (void)cached;
    return pool;
}
