#include "triangles/data/storage/MStlCompact.h"

// Moving single vertices of the compact arrays in place, for callers that keep vertex positions of their
// own (temporary transformations put them back exactly).

void MStlCompact::_SetVertex(unsigned long i, std::int64_t x, std::int64_t y, std::int64_t z)
{
    MVertex& v = _vertices[i];
    v.x = x;
    v.y = y;
    v.z = z;
}

void MStlCompact::_OnVerticesMoved()
{
    UpdateBoundingBox();
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        _triangles[t]._CalculateNormal();
    _OnTransformed();
    if (_sortList)
        _RebuildSortList();
}
