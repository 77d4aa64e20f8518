#pragma once

// Disjoint sets over the positions 0 .. n - 1 that several threads may unite at once. A set is always
// represented by its smallest position (a union links the larger representative under the smaller one), so
// the sets and their representatives come out the same whatever the threads and their order.

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

template <class Index> class ConcurrentUnionFind
{
public:
    // Room for n positions; MakeSingletons sets every one of them up before the first question.
    explicit ConcurrentUnionFind(std::size_t n) : _parent(new std::atomic<Index>[n]) {}

    // Puts each position of [begin, end) in a set of its own (a contiguous share per thread).
    void MakeSingletons(std::size_t begin, std::size_t end)
    {
        for (std::size_t k = begin; k < end; ++k)
            _parent[k].store(static_cast<Index>(k), std::memory_order_relaxed);
    }

    // The smallest position of x's set. Halves the path on the way.
    Index Find(Index x)
    {
        for (;;)
        {
            Index p = _parent[x].load(std::memory_order_relaxed);
            if (p == x)
                return x;
            Index const g = _parent[p].load(std::memory_order_relaxed);
            if (g != p)
                _parent[x].compare_exchange_weak(p, g, std::memory_order_relaxed);
            x = g;
        }
    }

    void Unite(Index a, Index b)
    {
        for (;;)
        {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            // a is a representative as long as nobody linked it meanwhile; then the search starts again.
            Index expected = a;
            if (_parent[a].compare_exchange_strong(expected, b, std::memory_order_relaxed))
                return;
        }
    }

private:
    std::unique_ptr<std::atomic<Index>[]> _parent;
};
