/*
 * Looks for another triangle on the same three points by scanning just the triangles registered at
 * the first corner, so one not attached to that corner is not found.
 */
#include "triangles/data/mesh/MStlTriangleElementOperations.h"

#include "triangles/data/mesh/MStlPoint.h"

namespace TrevSDK::Triangles::Data
{
DLIST_ELEMENT<MStlTriangle>* MStlTriangleElementOperations::FindCopy(MStlTriangle const* triangle,
                                                                     bool opposite)
{
    MStlPoint* const first = triangle->GetPoint(0);
    MStlPoint* const second = triangle->GetPoint(1);
    MStlPoint* const third = triangle->GetPoint(2);
    for (std::uint32_t i = 0; i < first->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* element = first->GetNeighbour(i);
        MStlTriangle const& candidate = element->element;
        if (&candidate == triangle)
            continue;
        int const k = candidate.GetPointIndex(first);
        if (k < 0)
            continue;
        // Reading onward from the shared corner makes the starting corner irrelevant. For (A, B,
        // C), candidate (B, C, A) gives k = 2, next B and last C, which matches with opposite
        // false; (A, C, B) matches with opposite true.
        MStlPoint* const next = candidate.GetPoint((k + 1) % 3);
        MStlPoint* const last = candidate.GetPoint((k + 2) % 3);
        if (!opposite ? (next == second && last == third) : (last == second && next == third))
            return element;
    }
    return nullptr;
}
} // namespace TrevSDK::Triangles::Data
