#pragma once

#include "common/memory/MSharedMemoryBlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

// Something that holds memory it can give back on request.
class IReleaseableMemory
{
public:
    virtual ~IReleaseableMemory() = default;
    // Gives the held memory back. With onlyWhenEmpty set, nothing happens while elements are in use.
    virtual void ReleaseMemory(bool onlyWhenEmpty) = 0;
};

// Number of elements of type P that one 4096-byte block of the shared block pool holds. Point types
// may specialise it to a smaller figure.
template <class P> struct MCyclicPoolElementsPerBlock
{
    static constexpr std::uint64_t value = MSharedMemoryBlockPool::BlockSize / sizeof(P);
};

// A pool of contour points of type P, taken in 4096-byte blocks from the process-wide shared block
// pool. P is trivially copyable and destructible and has a bool member `free`; while an element is free
// its first pointer-sized word links the pool's free list. Freed elements are collected lazily: the free
// list is rebuilt only when a whole block's worth of freed elements is scattered over the blocks. All
// blocks go back at once when the last element is freed. Not thread-safe; one thread at a time.
template <class P> class MCyclicMemoryPool : public IReleaseableMemory
{
    static_assert(std::is_trivially_destructible_v<P> && std::is_trivially_copyable_v<P>,
                  "pool elements are raw block storage");
    static_assert(sizeof(P) >= sizeof(void*), "an element must hold the free-list link");
    static_assert(MCyclicPoolElementsPerBlock<P>::value * sizeof(P) <= MSharedMemoryBlockPool::BlockSize,
                  "one block of elements must fit into one shared block");
    static_assert(alignof(P) <= alignof(std::max_align_t), "shared blocks are aligned for scalars only");

public:
    // An empty pool; no block is taken before the first Allocate.
    MCyclicMemoryPool() = default;
    // Gives every block back to the shared pool.
    ~MCyclicMemoryPool() override { _GiveBlocksBack(); }
    MCyclicMemoryPool(MCyclicMemoryPool const&) = delete;
    MCyclicMemoryPool& operator=(MCyclicMemoryPool const&) = delete;

    // Hands out one element with its free flag clear; its other fields are the caller's to set.
    // Throws std::bad_alloc when no block can be had (the live count has grown already).
    P* Allocate()
    {
        ++m_live;
        P* element;
        if (m_freeList != nullptr)
        {
            element = m_freeList;
            m_freeList = _GetLink(element);
        }
        else if (m_cursor != m_blockEnd)
            element = m_cursor++;
        else
            element = _TakeFromAnotherBlock();
        element = ::new (static_cast<void*>(element)) P();
        element->free = false;
        return element;
    }

    // Hands out up to `most` elements (at least one when `most` > 0) that lie one after another in a
    // block, each with its free flag clear, and returns how many; `first` points to the first. Runs come
    // from the current block; a free-list element or a fresh block comes one at a time through
    // Allocate. Throws std::bad_alloc as Allocate does.
    std::uint64_t AllocateRun(std::uint64_t most, P*& first)
    {
        if (most == 0)
            return 0;
        if (m_freeList != nullptr || m_cursor == m_blockEnd)
        {
            first = Allocate();
            return 1;
        }
        std::uint64_t const n = std::min<std::uint64_t>(most, static_cast<std::uint64_t>(m_blockEnd - m_cursor));
        first = m_cursor;
        m_cursor += n;
        m_live += n;
        for (std::uint64_t i = 0; i < n; ++i)
            ::new (static_cast<void*>(first + i)) P();
        return n;
    }

    // Hands out up to `most` elements (at least one when `most` > 0) that lie one after another in a
    // block, without constructing them, and returns how many; `first` points to the first. The caller
    // constructs every one (placement new, free flag clear) before any other call on the pool, so that
    // each element is written once, with its final fields (as when many points are read back at once).
    // Runs come from the current block, else the next owned or a fresh block; freed elements are left
    // for Allocate. Throws std::bad_alloc as Allocate does (nothing is handed out then).
    std::uint64_t TakeRun(std::uint64_t most, P*& first)
    {
        if (most == 0)
            return 0;
        if (m_cursor == m_blockEnd)
            _EnterAnotherBlock();
        std::uint64_t const n = std::min<std::uint64_t>(most, static_cast<std::uint64_t>(m_blockEnd - m_cursor));
        first = m_cursor;
        m_cursor += n;
        m_live += n;
        return n;
    }

    // Makes sure that TakeRun can hand out `elements` more elements without going to the shared block pool:
    // the blocks missing are taken from it in one call that does not touch their memory, so that the
    // runs taken next can be filled by other threads without first moving through this one's cache.
    // Throws std::bad_alloc (nothing is taken then).
    void Reserve(std::uint64_t elements)
    {
        std::uint64_t const inCurrent = static_cast<std::uint64_t>(m_blockEnd - m_cursor);
        if (elements <= inCurrent)
            return;
        std::uint64_t const wanted = (elements - inCurrent + m_perBlock - 1) / m_perBlock;
        std::uint64_t const spare = m_owned - m_used;
        if (wanted <= spare)
            return;
        std::size_t const missing = static_cast<std::size_t>(wanted - spare);
        std::size_t const atMore = m_moreBlocks.size();
        m_moreBlocks.resize(atMore + missing); // the vector grows before any block is taken
        try
        {
            MMemoryPool::GetGlobalSharedMemoryBlockPool().AllocateBlocks(m_moreBlocks.data() + atMore, missing);
        }
        catch (...)
        {
            m_moreBlocks.resize(atMore);
            throw;
        }
        if (m_owned == 0)
        {
            // The first block has a place of its own.
            m_firstBlock = m_moreBlocks[atMore];
            m_moreBlocks.erase(m_moreBlocks.begin() + static_cast<std::ptrdiff_t>(atMore));
        }
        m_owned += missing;
    }

    // Marks an element free (the contours call this). An element already free is left alone. When the
    // last live element goes, every block is given back.
    void Free(P* element)
    {
        if (element->free)
            return;
        element->free = true;
        if (m_live > 0 && --m_live == 0)
            ReleaseMemory(false);
    }

    // Gives all blocks back in one call; with onlyWhenEmpty set, nothing happens while elements live.
    void ReleaseMemory(bool onlyWhenEmpty) override
    {
        if (onlyWhenEmpty && m_live > 0)
            return;
        _GiveBlocksBack();
        m_moreBlocks.clear();
        m_firstBlock = nullptr;
        m_cursor = m_blockEnd = m_freeList = nullptr;
        m_live = m_owned = m_used = 0;
    }

    std::uint64_t GetElementsPerBlock() const { return m_perBlock; }
    // Elements handed out and not freed.
    std::uint64_t GetLiveCount() const { return m_live; }
    // Blocks the pool owns.
    std::uint64_t GetNumBlocks() const { return m_owned; }

private:
    static P* _GetLink(P* element)
    {
        P* next = nullptr;
        std::memcpy(&next, static_cast<void*>(element), sizeof(next));
        return next;
    }
    static void _SetLink(P* element, P* next)
    {
        std::memcpy(static_cast<void*>(element), &next, sizeof(next));
    }

    // The element for Allocate when the current block is used up (the live count has grown already): the
    // next owned block, else a collected free element when a whole block's worth of freed elements (not
    // counting this one) is scattered over the blocks, else a fresh block from the shared pool. Kept out of
    // line so that the common path of Allocate stays small.
    [[gnu::noinline]] P* _TakeFromAnotherBlock()
    {
        if (m_used == m_owned && m_owned * m_perBlock >= (m_live - 1) + m_perBlock && _RebuildFreeList())
        {
            P* element = m_freeList;
            m_freeList = _GetLink(element);
            return element;
        }
        _EnterAnotherBlock();
        return m_cursor++;
    }

    // Makes the next owned block, else a fresh one from the shared pool, the current block.
    void _EnterAnotherBlock()
    {
        if (m_used < m_owned)
        {
            _EnterBlock(_Block(m_used++));
            return;
        }
        void* block = MMemoryPool::GetGlobalSharedMemoryBlockPool().Allocate();
        if (m_owned == 0)
            m_firstBlock = block;
        else
            try
            {
                m_moreBlocks.push_back(block);
            }
            catch (...)
            {
                MMemoryPool::GetGlobalSharedMemoryBlockPool().DeAllocateBlock(block, block);
                throw;
            }
        ++m_owned;
        ++m_used;
        _EnterBlock(block);
    }

    void _EnterBlock(void* block)
    {
        m_cursor = static_cast<P*>(block);
        m_blockEnd = m_cursor + m_perBlock;
    }

    // Links every free element of every block, in block and element order; false when none is free.
    bool _RebuildFreeList()
    {
        P* head = nullptr;
        P* tail = nullptr;
        for (std::uint64_t b = 0; b < m_owned; ++b)
        {
            P* elements = static_cast<P*>(_Block(b));
            for (std::uint64_t i = 0; i < m_perBlock; ++i)
                if (elements[i].free)
                {
                    if (tail == nullptr)
                        head = &elements[i];
                    else
                        _SetLink(tail, &elements[i]);
                    tail = &elements[i];
                }
        }
        if (tail != nullptr)
            _SetLink(tail, nullptr);
        m_freeList = head;
        return head != nullptr;
    }

    // The blocks go back in one call each for the first and the others, without touching their memory,
    // so that the shared pool hands them out again in this pool's order (neighbouring blocks stay
    // neighbours, which keeps walks over the elements sequential).
    void _GiveBlocksBack()
    {
        if (m_owned == 0)
            return;
        MSharedMemoryBlockPool& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
        shared.DeAllocateBlocks(m_moreBlocks.data(), m_moreBlocks.size());
        shared.DeAllocateBlocks(&m_firstBlock, 1);
    }

    // The owned block at index i (< m_owned), in the order they were taken.
    void* _Block(std::uint64_t i) const { return i == 0 ? m_firstBlock : m_moreBlocks[std::size_t(i - 1)]; }

    std::uint64_t m_perBlock = MCyclicPoolElementsPerBlock<P>::value;
    // The blocks owned, in the order they were taken: the first one here (a pool of one block, the
    // common case of a short contour, needs no array), the others after it.
    void* m_firstBlock = nullptr;
    std::vector<void*> m_moreBlocks;
    P* m_cursor = nullptr;
    P* m_blockEnd = nullptr;
    P* m_freeList = nullptr;
    std::uint64_t m_live = 0;
    std::uint64_t m_owned = 0;
    std::uint64_t m_used = 0;
};
