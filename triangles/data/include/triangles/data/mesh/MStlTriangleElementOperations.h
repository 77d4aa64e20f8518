#pragma once

#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/SList.h"

namespace TrevSDK::Triangles::Data
{
// Access from a triangle to its list element, and duplicate search.
class MStlTriangleElementOperations
{
public:
    // The list node that holds the triangle.
    static DLIST_ELEMENT<MStlTriangle>* GetTriangleElement(MStlTriangle const* triangle)
    {
        return DListNodeOf(const_cast<MStlTriangle*>(triangle));
    }
    // Another triangle on the same three points: in the same cyclic order, or with `opposite` in the
    // reverse order. Searches the neighbour array of the first corner; null when there is none.
    static DLIST_ELEMENT<MStlTriangle>* FindCopy(MStlTriangle const* triangle, bool opposite);
};
} // namespace TrevSDK::Triangles::Data
