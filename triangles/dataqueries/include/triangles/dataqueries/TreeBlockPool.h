#pragma once

// Equal-sized blocks for the nodes of a tree: the pool grows by a chunk of blocks whenever it runs dry and
// gives its memory back only as a whole.
#include <cstddef>
#include <memory>

namespace MeshQueries
{

class TreeBlockPool
{
public:
    // A pool of blocks of `blockSize` bytes (at least one byte); nothing is allocated yet.
    explicit TreeBlockPool(std::size_t blockSize);
    // Releases all memory; blocks handed out are invalid afterwards.
    ~TreeBlockPool();
    TreeBlockPool(TreeBlockPool const&) = delete;
    TreeBlockPool& operator=(TreeBlockPool const&) = delete;

    // The number of blocks (at least one) that the next growth allocates at once.
    void SetChunkSize(std::size_t blocks);
    // One uninitialised block, aligned for objects of pointer and double alignment; null when the memory
    // cannot be had (nothing is thrown).
    void* Allocate();
    // Gives every block back at once; objects in them must have been destroyed by their owner.
    void ReleaseAll();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace MeshQueries
