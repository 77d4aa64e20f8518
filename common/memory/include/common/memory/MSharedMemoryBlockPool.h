#pragma once

#include <cstddef>
#include <memory>

/// A thread-safe pool of fixed-size memory blocks shared by the element pools
/// of meshes, contours and slices. A returned block (or run of blocks) is kept
/// and handed out again; the memory goes back to the system only when the pool
/// dies or ReleaseUnused() is called. Single blocks of the process-wide pool
/// (Allocate, DeAllocateBlock) pass through a small cache of each thread,
/// which takes them from the pool and gives them back in runs; they count as
/// not in use, and go back to the pool when their thread ends.
class MSharedMemoryBlockPool
{
public:
    /// Size in bytes of every block handed out by Allocate().
    static constexpr std::size_t BlockSize = 4096;

    /// An empty pool; memory is taken from the system on the first Allocate().
    MSharedMemoryBlockPool();
    /// Returns all memory of the pool to the system; blocks still handed out
    /// become invalid.
    ~MSharedMemoryBlockPool();
    MSharedMemoryBlockPool(const MSharedMemoryBlockPool&) = delete;
    MSharedMemoryBlockPool& operator=(const MSharedMemoryBlockPool&) = delete;

    /// Returns one block of BlockSize bytes, aligned to BlockSize (a page).
    /// Its contents are unspecified. Throws std::bad_alloc when memory runs out.
    void* Allocate();

    /// Takes back a chain of blocks: the first pointer-sized word of each block
    /// points to the next block, from `first` to `last` inclusive (the word of
    /// `last` is not read). Null `first` does nothing.
    void DeAllocateBlock(void* first, void* last);

    /// Hands out n blocks into blocks[0..n) in one call, without touching
    /// their memory (their contents are unspecified), so that the thread that
    /// fills them is the first to reach their memory. Throws std::bad_alloc
    /// when memory runs out; nothing is handed out then.
    void AllocateBlocks(void** blocks, std::size_t n);

    /// Takes back the n blocks blocks[0..n) in one call, without touching
    /// their memory; they are handed out again in this order.
    void DeAllocateBlocks(void* const* blocks, std::size_t n);

    /// Largest number of blocks AllocateRun() hands out as one piece.
    static constexpr std::size_t MaxRunBlocks = 16384;

    /// Returns `count` consecutive blocks as one piece of memory, for element
    /// stores that want their elements close together. `count` is rounded up
    /// to a power of two and must not exceed MaxRunBlocks. Throws
    /// std::invalid_argument for a larger count and std::bad_alloc when memory
    /// runs out.
    void* AllocateRun(std::size_t count);

    /// Takes back a piece from AllocateRun(), with the count it was asked
    /// for. Null `run` does nothing.
    void DeAllocateRun(void* run, std::size_t count);

    /// Gives back to the system every returned run and every chunk of blocks
    /// none of which is handed out, for long jobs between steps that used
    /// different kinds of elements. Handed-out memory stays valid. Returns the
    /// number of blocks given back.
    std::size_t ReleaseUnused();

    /// Number of blocks currently handed out, runs included (for diagnostics and tests).
    std::size_t BlocksInUse() const;

private:
    friend class MMemoryPool; // its pool keeps a cache of single blocks on each thread
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// Access to the process-wide block pool.
class MMemoryPool
{
public:
    /// The process-wide shared block pool, created on first use.
    static MSharedMemoryBlockPool& GetGlobalSharedMemoryBlockPool();
};
