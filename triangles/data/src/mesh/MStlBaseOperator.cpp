/*
 * Sets status bytes on the mesh's points and triangles, and finds triangles around a point. The
 * adjacency lookup searches the triangles recorded at a point, while the fan walk steps from one
 * triangle to the next across shared edges.
 */
#include "triangles/data/mesh/MStlBaseOperator.h"

#include "triangles/data/mesh/MStlBase.h"

void MStlBaseOperator::InitialisePointStatus(char status)
{
    m_mesh->InitStatusOfPoints(status);
}

void MStlBaseOperator::InitialiseTriangleStatus(char status)
{
    m_mesh->InitStatusOfTriangles(status);
}

void MStlBaseOperator::InitialisePointsOnTriangleStatus(unsigned long const& first, unsigned long const& last,
                                                        char status)
{
    unsigned long number = 0;
    // Triangles are counted from zero in ForEachTriangle order and both bounds are included: first
    // 2 and last 4 select three triangles. Their corners may also belong to triangles outside the
    // range.
    m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (number >= first && number <= last)
            for (int k = 0; k < 3; ++k)
                node->element.GetPoint(k)->SetStatusByte(static_cast<unsigned char>(status));
        ++number;
    });
}

void MStlBaseOperator::GetAdjacentTriangles(MStlTriangle** forward, MStlTriangle** backward, MStlPoint* p,
                                            MStlPoint* q)
{
    *forward = nullptr;
    *backward = nullptr;
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        MStlTriangle* t = &p->GetNeighbour(i)->element;
        int const k = t->GetPointIndex(p);
        if (k < 0)
            continue;
        // Winding decides the side: a triangle running p, q is forward, one running q, p is
        // backward. The first match on each side is kept.
        if (*forward == nullptr && t->GetPoint((k + 1) % 3) == q)
            *forward = t;
        else if (*backward == nullptr && t->GetPoint((k + 2) % 3) == q)
            *backward = t;
    }
}

// Collects the points around centre from b until stop is reached. n is the index for b on entry
// and that of the last point written on return, so fan needs max + 1 entries.
bool MStlBaseOperator::_FanAroundPoint(MStlPoint** fan, int& n, int const& max, MStlPoint* centre,
                                       MStlPoint* a, MStlPoint* b, MStlPoint* stop)
{
    if (n > max)
        return false;
    fan[n] = b;
    DLIST_ELEMENT<MStlTriangle>* start = m_mesh->GET_TRIANGLE_ELEMENT_THROUGH(centre, a, b);
    if (start == nullptr)
        return false;
    MStlTriangle* current = &start->element;
    while (n < max)
    {
        MStlPoint* c = fan[n];
        if (c == nullptr || c == stop)
            break;
        MStlTriangle* next = current->ADJACENT_TRIANGLE(centre, c);
        if (next == nullptr)
            return false;
        fan[n + 1] = next->OTHER_POINT(centre, c);
        current = next;
        ++n;
    }
    // Running into max counts as success only if the last point written is stop.
    return fan[n] == stop;
}
