#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// Allocator of whole blocks of a block array: raw, suitably aligned storage for N elements of T.
template <class T, unsigned long N> struct MBlockArrayAllocationItem
{
    // Raw storage for N elements; throws std::bad_alloc.
    static T* AllocateBlock()
    {
        return static_cast<T*>(::operator new(sizeof(T) * N, std::align_val_t(alignof(T))));
    }
    // Frees storage from AllocateBlock (null is ignored).
    static void FreeBlock(T* block)
    {
        if (block != nullptr)
            ::operator delete(block, std::align_val_t(alignof(T)));
    }
};

// A growable array in fixed blocks of N elements (N a power of two). Elements never move: growing appends
// blocks and never copies existing values, so an element's address stays valid while it is live.
template <class T, unsigned long N = 1024, class Alloc = MBlockArrayAllocationItem<T, N>> class MBlockArray
{
    static_assert((N & (N - 1)) == 0, "the block length must be a power of two");

public:
    MBlockArray() = default;
    MBlockArray(MBlockArray const&) = delete;
    MBlockArray& operator=(MBlockArray const&) = delete;
    // Destroys the live elements and frees every block.
    ~MBlockArray() { resize(0); }

    // Sets the size to n; new elements are copies of value. Blocks beyond ceil(n / N) are freed. On
    // std::bad_alloc the array keeps its old size and the blocks added so far.
    void resize(unsigned long n, T const& value)
    {
        if (n == _size)
            return;
        if (n > _size)
        {
            while (_capacity < n)
            {
                _blocks.push_back(nullptr);
                try
                {
                    _blocks.back() = Alloc::AllocateBlock();
                }
                catch (...)
                {
                    _blocks.pop_back();
                    throw;
                }
                _capacity += N;
            }
            for (unsigned long i = _size; i < n; ++i)
                new (&_At(i)) T(value);
        }
        else if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (unsigned long i = n; i < _size; ++i)
                _At(i).~T();
        }
        _size = n;
        std::size_t const needed = (n + N - 1) / N;
        while (_blocks.size() > needed)
        {
            Alloc::FreeBlock(_blocks.back());
            _blocks.pop_back();
        }
        _capacity = _blocks.size() * N;
    }
    // resize with a default-constructed value.
    void resize(unsigned long n) { resize(n, T()); }

    // Appends one element, growing by one block when full; never frees reserved blocks. Returns it.
    T& Append(T const& value)
    {
        reserve(_size + 1);
        T* slot = &_At(_size);
        new (slot) T(value);
        ++_size;
        return *slot;
    }
    // Appends blocks until the capacity is at least n; the size and existing elements stay.
    void reserve(unsigned long n)
    {
        while (_capacity < n)
        {
            _blocks.push_back(Alloc::AllocateBlock());
            _capacity += N;
        }
    }

    // Makes this array an element-wise copy of `other`.
    void Assign(MBlockArray const& other)
    {
        if (&other == this)
            return;
        if (other._size < _size)
            resize(other._size);
        for (unsigned long i = 0; i < _size; ++i)
            _At(i) = other[i];
        if (other._size > _size)
        {
            while (_capacity < other._size)
            {
                _blocks.push_back(Alloc::AllocateBlock());
                _capacity += N;
            }
            for (unsigned long i = _size; i < other._size; ++i)
            {
                new (&_At(i)) T(other[i]);
                _size = i + 1;
            }
        }
    }

    // Element i (i below the size; not checked).
    T& operator[](unsigned long i) { return _At(i); }
    T const& operator[](unsigned long i) const { return _blocks[i / N][i & (N - 1)]; }

    // Number of live elements.
    unsigned long size() const { return _size; }
    // Number of blocks times N.
    unsigned long capacity() const { return _capacity; }
    // Number of blocks.
    unsigned long GetNumBlocks() const { return static_cast<unsigned long>(_blocks.size()); }

    // Appends one element (a stack push); pops the last with pop_back (which frees an emptied block).
    void push_back(T const& value) { resize(_size + 1, value); }
    void pop_back() { resize(_size - 1, T()); }
    T& back() { return _At(_size - 1); }

private:
    T& _At(unsigned long i) { return _blocks[i / N][i & (N - 1)]; }

    std::vector<T*> _blocks;
    unsigned long _size = 0;
    unsigned long _capacity = 0;
};
