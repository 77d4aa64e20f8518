#pragma once

#include "triangles/data/topology/M3dBorderContourBase.h"

class MStlPoint;

// What a mesh border point carries.
struct MStlBorderPointData
{
    MStlBorderPointData() = default;
    // Stands on `point`; mark, deviation and grow status 0.
    MStlBorderPointData(MStlPoint* point) : meshPoint(point) {}
    MStlBorderPointData& operator=(MStlPoint* point)
    {
        meshPoint = point;
        mark = deviation = growStatus = 0;
        return *this;
    }

    MStlPoint* meshPoint = nullptr; // the mesh point under the border point (not owned)
    unsigned char mark = 0;         // 1 when the border point is marked
    unsigned char deviation = 0;    // how far the corner bends from straight, percent (0 straight, 100 reversal)
    unsigned char growStatus = 0;   // 2 when the region grower found no single triangle beyond the outgoing edge
};

// Mesh border points come 64 to a block.
template <> struct MCyclicPoolElementsPerBlock<M3dBorderPoint<double, MStlBorderPointData>>
{
    static constexpr std::uint64_t value = 64;
};
