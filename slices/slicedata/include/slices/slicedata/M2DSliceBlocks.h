#pragma once

#include "slices/slicedata/M2DSliceContour.h"

#include "triangles/data/mesh/MBlockArray.h"

#include <cstdint>
#include <vector>

// One line segment. Stored as x1, x2, y1, y2; built from and reported as (x1, y1, x2, y2).
struct M2DSliceVector
{
    std::int64_t x1 = 0; // start x
    std::int64_t x2 = 0; // end x
    std::int64_t y1 = 0; // start y
    std::int64_t y2 = 0; // end y

    M2DSliceVector() = default;
    M2DSliceVector(std::int64_t sx, std::int64_t sy, std::int64_t ex, std::int64_t ey) : x1(sx), x2(ex), y1(sy), y2(ey) {}
    bool operator==(M2DSliceVector const& o) const { return x1 == o.x1 && x2 == o.x2 && y1 == o.y1 && y2 == o.y2; }
};

// A typed list of segments with the links of its layer.
class M2DSliceVectorBlock : public std::vector<M2DSliceVector>,
                            public M2DSliceVectorTypeInfoHolder,
                            public I2DSliceDataBlock
{
public:
    M2DSliceVectorBlock() = default;
    ~M2DSliceVectorBlock() override = default;

    M2DSliceVectorBlock* next = nullptr;     // next block of the layer
    M2DSliceVectorBlock* previous = nullptr; // previous block of the layer
};

// One single point.
struct M2DSlicePoint
{
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// A typed list of single points (in chunks of 1024 that never move) with the links of its layer.
class M2DSlicePointBlock : public MBlockArray<M2DSlicePoint, 1024>,
                           public M2DSliceVectorTypeInfoHolder,
                           public I2DSliceDataBlock
{
public:
    M2DSlicePointBlock() = default;
    ~M2DSlicePointBlock() override = default;

    M2DSlicePointBlock* next = nullptr;     // next block of the layer
    M2DSlicePointBlock* previous = nullptr; // previous block of the layer
};
