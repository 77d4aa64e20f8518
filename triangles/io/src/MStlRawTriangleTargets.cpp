/*
 * Two targets that keep no triangles: one grows a box around the file coordinates, the other
 * counts up to a limit.
 */
#include "triangles/io/MStlRawTriangleTargets.h"

void MStlRawTriangleTargetBoundingBox::StartAddingTriangles(MStlRawTrianglesContext const& /*context*/)
{
    _box = MBoundingBox3D<double>();
}

bool MStlRawTriangleTargetBoundingBox::AddTriangle(MStlRawTriangle const& /*raw*/,
                                                   MStlFileTriangle const& file)
{
    for (auto const& corner : file.corners)
        _box.AddPoint(corner.x, corner.y, corner.z);
    return true;
}

void MStlRawTriangleTargetNumberOfTrianglesEstimate::StartAddingTriangles(
    MStlRawTrianglesContext const& /*context*/)
{
    _count = 0;
}

bool MStlRawTriangleTargetNumberOfTrianglesEstimate::AddTriangle(MStlRawTriangle const& /*raw*/,
                                                                 MStlFileTriangle const& /*file*/)
{
    ++_count;
    // The triangle that reaches the limit is counted but answered with false: a limit of 3 gives
    // true, true, false.
    return _count < _limit;
}
