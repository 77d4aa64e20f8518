#pragma once

#include "triangles/data/topology/M3dBorderContourBase.h"

class MStlPoint;

// What a mesh border point carries: the mesh point it stands on.
struct MStlBorderPointData
{
    MStlPoint* point = nullptr; // the mesh point under the border point
};

// Mesh border points come 64 to a block.
template <> struct MCyclicPoolElementsPerBlock<M3dBorderPoint<double, MStlBorderPointData>>
{
    static constexpr std::uint64_t value = 64;
};
