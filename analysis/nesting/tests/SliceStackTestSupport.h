#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <array>
#include <set>
#include <vector>

namespace SliceTest
{
using Cell = std::array<long, 3>;
using Cells = std::set<Cell>;

/// Appends a closed contour through the given points.
inline void AddContour(M2DSlice& slice, std::vector<std::array<long, 2>> const& points)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    for (auto const& p : points)
        c->AppendPoint(p[0], p[1]);
    c->SetClosed(true);
}

/// Appends a vector block holding one vector.
inline void AddVector(M2DSlice& slice, long x1, long y1, long x2, long y2)
{
    auto update = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = update->CreateNewBlock();
    b->push_back(M2DSliceVector(x1, y1, x2, y2));
    update->AppendBlock(b);
}

/// Appends a point block holding one point.
inline void AddPoint(M2DSlice& slice, long x, long y)
{
    auto update = slice.GetPointsUpdate();
    M2DSlicePointBlock* b = update->CreateNewBlock();
    b->Append(M2DSlicePoint{x, y});
    update->AppendBlock(b);
}

inline void AddSquare(M2DSlice& slice, long lo, long hi)
{
    AddContour(slice, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
}

/// Every cell of the object, once.
inline Cells CellsOf(NesterImpl::VoxelObject const& object)
{
    Cells out;
    for (auto const& b : object)
        for (long z = b[4]; z < b[5]; ++z)
            for (long y = b[2]; y < b[3]; ++y)
                for (long x = b[0]; x < b[1]; ++x)
                    out.insert({x, y, z});
    return out;
}

/// The cells of the square columns [lo, hi] x [lo, hi] in layers z0 to z1 (all inclusive), less the
/// columns [holeLo, holeHi]^2 when holeLo <= holeHi.
inline Cells Prism(long lo, long hi, long z0, long z1, long holeLo = 1, long holeHi = 0)
{
    Cells out;
    for (long z = z0; z <= z1; ++z)
        for (long y = lo; y <= hi; ++y)
            for (long x = lo; x <= hi; ++x)
                if (!(x >= holeLo && x <= holeHi && y >= holeLo && y <= holeHi))
                    out.insert({x, y, z});
    return out;
}
} // namespace SliceTest
