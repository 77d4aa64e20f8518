#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "triangles/data/mesh/MCyclicMemoryPool.h"
#include "triangles/data/topology/M3dBorderContourBase.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

// Common base of contours, vector blocks and point blocks (for data items).
class I2DSliceDataBlock
{
public:
    virtual ~I2DSliceDataBlock() = default;
};

// One point of a slice contour, allocated from a contour point pool.
struct M2DSliceContourPoint
{
    std::int64_t x = 0;                   // internal units
    std::int64_t y = 0;                   // internal units
    void* data = nullptr;                 // the users' point data (null for points read back from disk)
    std::int64_t value = 0;               // a value for the users
    M2DSliceContourPoint* next = nullptr; // next point of the ring
    M2DSliceContourPoint* prev = nullptr; // previous point of the ring
    bool free = false;                    // set while the point lies free in its pool
};

// Slice contour points come 73 to a memory block.
template <> struct MCyclicPoolElementsPerBlock<M2DSliceContourPoint>
{
    static constexpr std::uint64_t value = 73;
};

class M2DSliceContour;
using M2DSliceContourPointPool = MCyclicMemoryPool<M2DSliceContourPoint>;
using M2DSliceContourPointPoolPtr = boost::shared_ptr<M2DSliceContourPointPool>;

// A typed polygon of a slice: a ring of pooled points, closed or open, outer or hole. Not thread-safe:
// contours sharing a pool belong to one thread at a time.
class M2DSliceContour : public M3dBorderContourBase<std::int64_t, void*, M2DSliceContourPoint, M2DSliceContour>,
                        public M2DSliceVectorTypeInfoHolder,
                        public I2DSliceDataBlock
{
    using Base = M3dBorderContourBase<std::int64_t, void*, M2DSliceContourPoint, M2DSliceContour>;

public:
    // An empty, closed, outer contour with the default type info on the given pool (a private one when
    // empty). Throws std::bad_alloc.
    explicit M2DSliceContour(M2DSliceContourPointPoolPtr pool = M2DSliceContourPointPoolPtr()) : Base(pool) {}
    // An empty, closed, outer contour with a copy of the given type info on the given pool.
    M2DSliceContour(M2DSliceContourPointPoolPtr pool, M2DSliceVectorTypeInfo const& info)
        : Base(pool), M2DSliceVectorTypeInfoHolder(info)
    {
    }
    // A copy of other's points, flags and data word on the given pool (private when empty); the type info
    // starts as the default.
    M2DSliceContour(M2DSliceContour const& other, M2DSliceContourPointPoolPtr pool) : Base(other, pool) {}
    // Replaces the points by copies from this contour's pool, then takes other's flags, data word and type
    // info. Throws std::bad_alloc.
    M2DSliceContour& operator=(M2DSliceContour const& other)
    {
        if (this == &other)
            return *this;
        MakeEmpty();
        _CopyPointsFrom(other);
        CopyStatusFrom(other);
        SetTypeInfo(other.GetTypeInfo());
        return *this;
    }
    ~M2DSliceContour() override = default;
};
