/*
 * Chains several sources into one, giving out the triangles of the first, then of the second and
 * so on, under one context put together from theirs.
 */
#include "triangles/io/MStlRawTriangleSourceVector.h"

#include <algorithm>

bool MStlRawTriangleSourceVector::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    context.countKnown = true;
    context.box = MStlRawTrianglesContext::BBox();
    context.box.valid = true;
    for (auto& source : _sources)
    {
        MStlRawTrianglesContext sub;
        source->StartGeneratingTriangles(sub);
        // Colours are on as soon as one source has them, while the count is known and the box
        // valid only if that holds for every source.
        context.withColors = context.withColors || sub.withColors;
        context.countKnown = context.countKnown && sub.countKnown;
        context.numberOfTriangles += sub.numberOfTriangles;
        context.box.valid = context.box.valid && sub.box.valid;
        for (int axis = 0; axis < 3; ++axis)
        {
            context.box.min[axis] = std::min(context.box.min[axis], sub.box.min[axis]);
            context.box.max[axis] = std::max(context.box.max[axis], sub.box.max[axis]);
        }
    }
    _current = 0;
    return true;
}

// A source's first false ends its part of the run, and sources without triangles are passed over
// within the same call.
bool MStlRawTriangleSourceVector::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file)
{
    while (_current < _sources.size())
    {
        if (_sources[_current]->GenerateTriangle(raw, file))
            return true;
        ++_current;
    }
    return false;
}

void MStlRawTriangleSourceVector::StopGeneratingTriangles()
{
    for (auto& source : _sources)
        source->StopGeneratingTriangles();
}
