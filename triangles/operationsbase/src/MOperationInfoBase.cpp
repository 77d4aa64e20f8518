/*
 * Stores an edge's two points ordered by x, then y, then z, so that a, b and b, a give the same
 * result when their coordinates differ.
 */
#include "triangles/operationsbase/MOperationInfoBase.h"

#include "triangles/data/mesh/MStlPoint.h"

namespace
{
bool LexicographicallyLess(MStlPoint const* a, MStlPoint const* b)
{
    if (a->GetX() != b->GetX())
        return a->GetX() < b->GetX();
    if (a->GetY() != b->GetY())
        return a->GetY() < b->GetY();
    return a->GetZ() < b->GetZ();
}
} // namespace

void MOperationInfoBase::SetEdge(MStlPoint* a, MStlPoint* b)
{
    // Both points are read here, so neither may be null.
    bool const aFirst = LexicographicallyLess(a, b);
    m_element = aFirst ? a : b;
    m_secondEdgePoint = aFirst ? b : a;
}
