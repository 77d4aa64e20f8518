#pragma once

// The vectors of a run of file coordinates as a range that converts them as it is read, a few at a time:
// a block built from it is allocated and written once, its vectors converted shortly before they are
// stored, so that the stores to fresh memory overlap the conversion.

#include "LayerFileSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

namespace LayerFileSupport
{
// The conversion state behind the range: the coordinates as ToInternalVectors takes them, an optional
// vector after them, and whether every value converted and the extent of those converted so far.
class FileVectorSource
{
    static_assert(std::is_trivially_copyable_v<M2DSliceVector> &&
                  std::is_trivially_destructible_v<M2DSliceVector>);

public:
    static constexpr std::size_t Chunk = 32; // vectors converted at once: they stay in the first-level cache

    FileVectorSource(float const* c, std::size_t count, std::size_t step, double scale,
                     M2DSliceVector const* after)
        : m_c(c), m_count(count), m_step(step), m_scale(scale), m_after(after)
    {
    }
    FileVectorSource(FileVectorSource const&) = delete;
    FileVectorSource& operator=(FileVectorSource const&) = delete;

    std::size_t Size() const { return m_count + (m_after != nullptr ? 1 : 0); }
    // Vector i of the range; the chunk that holds it is converted when it is not at hand.
    M2DSliceVector const& At(std::size_t i)
    {
        if (i - m_base >= Chunk)
            _Load(i);
        return _Chunk()[i - m_base];
    }
    bool Ok() const { return m_ok; }
    std::int64_t const* Extent() const { return m_extent; }

private:
    void _Load(std::size_t i);
    // The chunk's room is raw storage (the vectors' zero-fill would be wasted): vectors are written into it
    // whole before they are read.
    M2DSliceVector* _Chunk() { return reinterpret_cast<M2DSliceVector*>(m_chunk); }

    float const* m_c;
    std::size_t m_count, m_step;
    double m_scale;
    M2DSliceVector const* m_after;
    std::size_t m_base = std::numeric_limits<std::size_t>::max() / 2; // the first vector of the chunk
    alignas(M2DSliceVector) unsigned char m_chunk[Chunk * sizeof(M2DSliceVector)];
    bool m_ok = true;
    std::int64_t m_extent[4] = {
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
};

// A position in the range: the source and an index (a random-access iterator for std::vector::insert).
class FileVectorIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = M2DSliceVector;
    using difference_type = std::ptrdiff_t;
    using pointer = M2DSliceVector const*;
    using reference = M2DSliceVector const&;

    FileVectorIterator(FileVectorSource& source, std::size_t index) : m_source(&source), m_index(index) {}

    reference operator*() const { return m_source->At(m_index); }
    reference operator[](difference_type d) const
    {
        return m_source->At(std::size_t(difference_type(m_index) + d));
    }
    FileVectorIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    FileVectorIterator operator++(int)
    {
        FileVectorIterator const before = *this;
        ++m_index;
        return before;
    }
    FileVectorIterator& operator--()
    {
        --m_index;
        return *this;
    }
    FileVectorIterator operator--(int)
    {
        FileVectorIterator const before = *this;
        --m_index;
        return before;
    }
    FileVectorIterator& operator+=(difference_type d)
    {
        m_index = std::size_t(difference_type(m_index) + d);
        return *this;
    }
    FileVectorIterator& operator-=(difference_type d) { return *this += -d; }
    friend FileVectorIterator operator+(FileVectorIterator i, difference_type d) { return i += d; }
    friend FileVectorIterator operator+(difference_type d, FileVectorIterator i) { return i += d; }
    friend FileVectorIterator operator-(FileVectorIterator i, difference_type d) { return i -= d; }
    friend difference_type operator-(FileVectorIterator const& a, FileVectorIterator const& b)
    {
        return difference_type(a.m_index) - difference_type(b.m_index);
    }
    friend bool operator==(FileVectorIterator const& a, FileVectorIterator const& b)
    {
        return a.m_index == b.m_index;
    }
    friend auto operator<=>(FileVectorIterator const& a, FileVectorIterator const& b)
    {
        return a.m_index <=> b.m_index;
    }

private:
    FileVectorSource* m_source;
    std::size_t m_index;
};
} // namespace LayerFileSupport
