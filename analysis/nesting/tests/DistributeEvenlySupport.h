#pragma once
// The parts, placements and parameters of the even distribution tests.

#include "analysis/nesting/voxel/OperatorDistributeEvenly.h"

namespace DistributeEvenlyTest
{

/// A cube of `side` voxels with its corner at the origin.
inline NesterImpl::VoxelObject Cube(long side)
{
    NesterImpl::VoxelObject o;
    o.AddVoxels(M3DBoundingBox<long>(0, side, 0, side, 0, side));
    return o;
}

/// The box a part takes where the solution puts it.
inline M3DBoundingBox<long> Placed(NesterImpl::Nester::InputPart const& part,
                                   NesterImpl::Nester::OutputSolution::PartInfo const& e)
{
    M3DBoundingBox<long> b = e.orientation->ApplyTo(part.voxelObject->GetBoundingBox());
    long const p[3] = {e.position.x, e.position.y, e.position.z};
    for (int a = 0; a < 3; ++a)
    {
        b[2 * a] += p[a];
        b[2 * a + 1] += p[a];
    }
    return b;
}

/// A cubic container of `size` voxels, on one thread.
inline NesterImpl::OperatorDistributeEvenly::Params Params(long size)
{
    NesterImpl::OperatorDistributeEvenly::Params p;
    p.sizeX = p.sizeY = p.sizeZ = size;
    p.maxNumThreads = 1;
    return p;
}

} // namespace DistributeEvenlyTest
