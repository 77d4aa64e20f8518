#pragma once

// Disjoint sets over the positions 0 .. n - 1 that several threads may unite at once. A set is always
// represented by its smallest position (a union links the larger representative under the smaller
// one), so the sets and their representatives come out the same whatever the threads and their order.

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

template <class Index> class ConcurrentUnionFind
{
public:
    // Room for n positions, not set up: MakeSingletons sets up every one of them, and its threads end,
    // before the first union or question.
    explicit ConcurrentUnionFind(std::size_t n) : _parent(new Index[n]) {}

    // Puts each position of [begin, end) in a set of its own (a contiguous share per thread).
    void MakeSingletons(std::size_t begin, std::size_t end)
    {
        for (std::size_t k = begin; k < end; ++k)
            _parent[k] = static_cast<Index>(k);
    }

    // The smallest position of x's set. Halves the path on the way.
    Index Find(Index x)
    {
        for (;;)
        {
            Index p = _Parent(x).load(std::memory_order_relaxed);
            if (p == x)
                return x;
            Index const g = _Parent(p).load(std::memory_order_relaxed);
            if (g != p)
                _Parent(x).compare_exchange_weak(p, g, std::memory_order_relaxed);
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
            if (_Parent(a).compare_exchange_strong(expected, b, std::memory_order_relaxed))
                return;
        }
    }

    // Links every position of [begin, end) straight to its set's smallest position (a contiguous share per
    // thread, after the last union).
    void Flatten(std::size_t begin, std::size_t end)
    {
        for (std::size_t k = begin; k < end; ++k)
            _Parent(static_cast<Index>(k)).store(Find(static_cast<Index>(k)), std::memory_order_relaxed);
    }

    // The smallest position of k's set, once Flatten's threads have ended.
    Index Representative(std::size_t k) const { return _parent[k]; }

private:
    std::atomic_ref<Index> _Parent(Index x) const { return std::atomic_ref<Index>(_parent[x]); }

    std::unique_ptr<Index[]> _parent;
};
