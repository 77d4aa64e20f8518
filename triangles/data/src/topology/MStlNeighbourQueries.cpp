/*
 * Finds the triangles that hold an edge between two points, split by direction. A search fills two
 * lists in a finder: list 0 has the triangles that run along the edge as searched, list 1 those
 * that run along it the other way. Except for FindAdjacentTriangleEx, which uses a finder of its
 * own, the queries reach the finder through a lock made for the mesh and read the lists while they
 * hold it.
 */
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

namespace
{
void Search(MNeighbourFinder& finder, MStlPoint const* p1, MStlPoint const* p2)
{
    finder.SetEdge(const_cast<MStlPoint*>(p1), const_cast<MStlPoint*>(p2), true);
    finder.Operate();
}

// Searches edge k of t; false when t is in no list.
bool SearchEdge(MNeighbourFinder& finder, MStlTriangle const* t, unsigned long k)
{
    // Callers turn false into nullptr or 0 and must not read the lists then, because no search was
    // run.
    if (t->GetOwnerList() == nullptr)
        return false;
    // The edge runs from corner k to the next one, so k = 5 gives corner 2 to corner 0. Searched
    // in t's own direction, t falls in list 0 and its neighbours in list 1.
    Search(finder, t->GetPoint(static_cast<int>(k % 3)), t->GetPoint(static_cast<int>((k + 1) % 3)));
    return true;
}
} // namespace

unsigned long NumberOfTrianglesThrough(MStlPoint const* p1, MStlPoint const* p2,
                                       DLIST_ELEMENT<MStlTriangle>*& first, MStlPoint*& third,
                                       bool forwardOnly)
{
    MNeighbourFinderLock const locked(p1->GetStl());
    MNeighbourFinder& finder = *locked;
    Search(finder, p1, p2);
    MNeighbourList const& forward = finder.GetList(0);
    first = forward.size() > 0 ? forward[0].m_triangle : nullptr;
    third = forward.size() > 0 ? forward[0].m_third : nullptr;
    // forwardOnly changes the count alone. With no forward and two backward triangles the result
    // is 2 while first and third are null, so a caller must not take a nonzero count as proof of a
    // triangle.
    return static_cast<unsigned long>(forward.size() + (forwardOnly ? 0 : finder.GetList(1).size()));
}

void FindEdgeNeighbours(MStlPoint const* p1, MStlPoint const* p2, DLIST_ELEMENT<MStlTriangle>*& t21,
                        DLIST_ELEMENT<MStlTriangle>*& t12, unsigned long& count12, unsigned long& count21)
{
    MNeighbourFinderLock const locked(p1->GetStl());
    MNeighbourFinder& finder = *locked;
    Search(finder, p1, p2);
    count12 = static_cast<unsigned long>(finder.GetList(0).size());
    count21 = static_cast<unsigned long>(finder.GetList(1).size());
    // Null stands for none as well as for several; the counts tell these apart.
    t12 = count12 == 1 ? finder.GetList(0)[0].m_triangle : nullptr;
    t21 = count21 == 1 ? finder.GetList(1)[0].m_triangle : nullptr;
}

void FindEdgeNeighbours(MStlPoint const* p1, MStlPoint const* p2, DLIST_ELEMENT<MStlTriangle>*& t21,
                        DLIST_ELEMENT<MStlTriangle>*& t12)
{
    unsigned long a = 0, b = 0;
    FindEdgeNeighbours(p1, p2, t21, t12, a, b);
}

MStlTriangle* FindAdjacentTriangleEx(MStlTriangle const* t, unsigned long k)
{
    // Reduced before narrowing: k = 256 gives edge 1, while narrowing first would give 0.
    unsigned char const edge = static_cast<unsigned char>(k % 3);
    if (MStlTriangle* r = t->FindAdjacentTriangle(edge, false); r != nullptr)
        return r;
    // List 0: triangles holding the edge against t, list 1: those holding it like t (t among them).
    MNeighbourFinder finder;
    Search(finder, t->GetPoint((edge + 1) % 3), t->GetPoint(edge));
    MNeighbourList const& against = finder.GetList(0);
    MNeighbourList const& along = finder.GetList(1);
    auto position = [t](MNeighbourList const& list) -> std::size_t {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (&list[i].m_triangle->element == t)
                return i;
        return list.size();
    };
    // Where several triangles share the edge, they are paired by position: the i-th of one list
    // belongs to the i-th of the other. If t is second in its list and the other has one entry, t
    // has no partner.
    if (std::size_t i = position(against); i < against.size())
        return i < along.size() ? &along[i].m_triangle->element : nullptr;
    if (std::size_t i = position(along); i < along.size())
        return i < against.size() ? &against[i].m_triangle->element : nullptr;
    return nullptr;
}

namespace TrevSDK::Triangles::Data::Neighbouring
{
DLIST_ELEMENT<MStlTriangle>* FindAdjacentTriangleElement(MStlTriangle const* t, unsigned long k)
{
    MNeighbourFinderLock const locked(t->GetStl());
    MNeighbourFinder& finder = *locked;
    // Exactly one triangle in each direction is required; an edge shared by more gives nullptr
    // here, whereas FindAnyAdjacentTriangleElement takes the first of list 1.
    if (!SearchEdge(finder, t, k) || finder.GetList(0).size() != 1 || finder.GetList(1).size() != 1)
        return nullptr;
    return finder.GetList(1)[0].m_triangle;
}

DLIST_ELEMENT<MStlTriangle>* FindAnyAdjacentTriangleElement(MStlTriangle const* t, unsigned long k)
{
    MNeighbourFinderLock const locked(t->GetStl());
    MNeighbourFinder& finder = *locked;
    if (!SearchEdge(finder, t, k) || finder.GetList(1).size() == 0)
        return nullptr;
    return finder.GetList(1)[0].m_triangle;
}

unsigned long FindNrOfAdjacentTriangleElements(MStlTriangle const* t, unsigned long k)
{
    MNeighbourFinderLock const locked(t->GetStl());
    MNeighbourFinder& finder = *locked;
    if (!SearchEdge(finder, t, k))
        return 0;
    // t itself is counted, so an ordinary edge between two triangles gives 2.
    return static_cast<unsigned long>(finder.GetList(0).size() + finder.GetList(1).size());
}
} // namespace TrevSDK::Triangles::Data::Neighbouring
