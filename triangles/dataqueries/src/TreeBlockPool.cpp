/*
 * Hands out equally sized memory blocks from a Boost pool and frees them all together; a block
 * size or chunk size of 0 is raised to 1.
 */
#include "triangles/dataqueries/TreeBlockPool.h"

#include <boost/pool/pool.hpp>

#include <algorithm>

namespace MeshQueries
{

struct TreeBlockPool::Impl
{
    explicit Impl(std::size_t blockSize) : pool(std::max<std::size_t>(1, blockSize)) {}
    boost::pool<boost::default_user_allocator_new_delete> pool;
};

TreeBlockPool::TreeBlockPool(std::size_t blockSize) : _impl(std::make_unique<Impl>(blockSize)) {}

TreeBlockPool::~TreeBlockPool() = default;

void TreeBlockPool::SetChunkSize(std::size_t blocks)
{
    _impl->pool.set_next_size(std::max<std::size_t>(1, blocks));
}

void* TreeBlockPool::Allocate()
{
    return _impl->pool.malloc();
}

void TreeBlockPool::ReleaseAll()
{
    // Invalidates every block handed out, without running destructors.
    _impl->pool.purge_memory();
}

} // namespace MeshQueries
