/*
 * Finds the triangles that use an edge, split by the direction in which they run along it, and
 * decides from that which triangles are neighbours. MNeighbourFinder is first given an edge and
 * then operated, which fills two lists that the cache and the free functions read. The
 * non-manifold extensions of MStlNeighbourCache work on the lists left by the last
 * _ValidateNeighbour call, so that call must come first.
 */
#include "triangles/data/MStlNeighbourFinder.h"

#include "triangles/data/MStlPoint.h"
#include "triangles/data/MStlSurface.h"

#include <functional>

void MNeighbourList::AddNeighbour(MNeighbour const& entry, bool onlyNew)
{
    if (onlyNew)
        for (auto const& e : _entries)
            if (e.m_triangle == entry.m_triangle)
                return;
    _entries.push_back(entry);
}

void MNeighbourFinder::SetEdge(MStlPoint* first, MStlPoint* second, bool collectBoth)
{
    // Operate scans only the triangles of m_a, so the point with fewer becomes m_a. Ties go by
    // address, which gives the same m_a whichever way round the edge is named; std::less orders
    // unrelated pointers reliably where a plain comparison need not.
    bool swap =
        second->GetNumTriangles() < first->GetNumTriangles() ||
        (second->GetNumTriangles() == first->GetNumTriangles() && std::less<MStlPoint*>()(second, first));
    m_a = swap ? second : first;
    m_b = swap ? first : second;
    // The selector undoes the swap: list 0 holds triangles running from first to second, list 1
    // those running back. Without collectBoth only list 0 is filled.
    m_selector = swap ? 1 : 0;
    m_collectBoth = collectBoth;
}

DLIST_ELEMENT<MStlTriangle>* MNeighbourFinder::Operate()
{
    MNeighbourList& forward = _lists[m_selector];
    MNeighbourList& backward = _lists[1 - m_selector];
    forward.Clear();
    backward.Clear();
    if (m_a == nullptr || !m_a->HasNeighbourArray())
        return nullptr;
    std::uint32_t const n = m_a->GetNumTriangles();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* node = m_a->GetNeighbour(i);
        MStlTriangle const& t = node->element;
        int const c = t.GetPointIndex(m_a);
        if (c < 0)
            continue;
        MStlPoint* next = t.GetPoint((c + 1) % 3);
        MStlPoint* previous = t.GetPoint((c + 2) % 3);
        // The entry stores the corner where the edge starts and the point opposite it. That corner
        // is c when the triangle runs from m_a to m_b, and (c + 2) % 3 when it runs the other way.
        if (next == m_b && (m_collectBoth || m_selector == 0))
            forward.AddNeighbour({node, previous, static_cast<unsigned char>(c)}, false);
        if (previous == m_b && (m_collectBoth || m_selector == 1))
            backward.AddNeighbour({node, next, static_cast<unsigned char>((c + 2) % 3)}, false);
    }
    if (forward.size() == 1 && backward.size() == 1)
        return forward[0].m_triangle;
    return nullptr;
}

void MStlNeighbourCache::_ValidateNeighbour(MStlTriangle& t, unsigned char k, MStlTriangle*& out)
{
    _current = &t;
    // L0: triangles running from corner k+1 to corner k (against t), L1: those running like t.
    _finder.SetEdge(t.GetPoint((k + 1) % 3), t.GetPoint(k), true);
    _finder.Operate();
    MNeighbourList const& against = _finder.GetList(0);
    MNeighbourList const& along = _finder.GetList(1);
    out = nullptr;
    // One triangle each way is the regular case. With t alone on the edge, out stays null and the
    // edge is not non-manifold; with two triangles against t it is.
    if (along.size() == 1 && against.size() == 1)
    {
        out = &against[0].m_triangle->element;
        _nonManifold = false;
    }
    else if (along.size() > 1)
        _nonManifold = true;
    else
        _nonManifold = against.size() > 1;
}

// Pairs the i-th triangle along the edge with the i-th against it and returns true if _current has
// no partner. With T1 and T2 along and T3 against, T1 gets T3 and T2 gets null. Pairs are mutual,
// since SetEdge scans the same point from either side and so keeps the order.
bool MStlNeighbourCache::_Pair(MStlTriangle*& out, bool sameSurface)
{
    MNeighbourList const& against = _finder.GetList(0);
    MNeighbourList const& along = _finder.GetList(1);
    MStlSurface const* surface = _current != nullptr ? _current->GetSurface() : nullptr;
    std::vector<MStlTriangle*> a, b;
    // Filtering comes before pairing, so with sameSurface a triangle whose only counterpart lies
    // on another surface ends up without a partner.
    for (std::size_t i = 0; i < along.size(); ++i)
        if (!sameSurface || along[i].m_triangle->element.GetSurface() == surface)
            a.push_back(&along[i].m_triangle->element);
    for (std::size_t i = 0; i < against.size(); ++i)
        if (!sameSurface || against[i].m_triangle->element.GetSurface() == surface)
            b.push_back(&against[i].m_triangle->element);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] == _current)
        {
            if (i < b.size())
            {
                out = b[i];
                return false;
            }
            break;
        }
    out = nullptr;
    return true;
}

bool MStlNeighbourCache::_NonManifoldExtensionBadEdges(MStlTriangle*& out)
{
    return _Pair(out, false);
}

bool MStlNeighbourCache::_NonManifoldExtensionSurfaceBorder(MStlTriangle*& out)
{
    return _Pair(out, true);
}

void CountEdgeTriangles(MStlPoint* a, MStlPoint* b, unsigned long& forward, unsigned long& backward)
{
    MNeighbourFinder finder;
    finder.SetEdge(a, b, true);
    finder.Operate();
    forward = static_cast<unsigned long>(finder.GetList(0).size());
    backward = static_cast<unsigned long>(finder.GetList(1).size());
}

bool EdgeHasExactlyTwoNeighbours(MStlPoint* a, MStlPoint* b, DLIST_ELEMENT<MStlTriangle>*& forward,
                                 DLIST_ELEMENT<MStlTriangle>*& backward)
{
    MNeighbourFinder finder;
    finder.SetEdge(a, b, true);
    finder.Operate();
    forward = backward = nullptr;
    // Two triangles running the same way do not qualify, and both outputs then stay null.
    if (finder.GetList(0).size() != 1 || finder.GetList(1).size() != 1)
        return false;
    forward = finder.GetList(0)[0].m_triangle;
    backward = finder.GetList(1)[0].m_triangle;
    return true;
}

unsigned long NumberOfNeighbourTriangles(unsigned long k, MStlTriangle const* t,
                                         DLIST_ELEMENT<MStlTriangle>*& one, bool opposite)
{
    MNeighbourFinder finder;
    finder.SetEdge(t->GetPoint(static_cast<int>(k % 3)), t->GetPoint(static_cast<int>((k + 1) % 3)), true);
    finder.Operate();
    one = nullptr;
    unsigned long n = 0;
    for (int list = 0; list < 2; ++list)
    {
        // List 0 runs the same way as t and includes t itself, which is skipped below; opposite
        // leaves just list 1.
        if (opposite && list == 0)
            continue;
        for (std::size_t i = 0; i < finder.GetList(list).size(); ++i)
        {
            DLIST_ELEMENT<MStlTriangle>* node = finder.GetList(list)[i].m_triangle;
            if (&node->element == t)
                continue;
            ++n;
            // Ends up as the last triangle counted, so it is unambiguous only when the result is
            // 1.
            one = node;
        }
    }
    return n;
}
