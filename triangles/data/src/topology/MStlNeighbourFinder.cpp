/*
 * Finds the triangles that share an edge by scanning the triangle array of one of its end points,
 * and sorts them by the direction in which they run along it. The cache sits on top: it remembers
 * the single neighbour across each triangle edge and drops entries whose two end points were
 * touched. Searches leave their results in the finder's lists, which the pairing of non-manifold
 * edges reads afterwards. The free functions borrow the mesh's finder under its lock, except the
 * last one, which scans directly.
 */
#include "triangles/data/topology/MStlNeighbourFinder.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/topology/MStlSurface.h"

#include <functional>

void MNeighbourList::AddNeighbour(MNeighbour const& entry, bool onlyNew)
{
    if (onlyNew)
        for (auto const& e : _entries)
            if (e.m_triangle == entry.m_triangle)
                return;
    _entries.push_back(entry);
}

// Chooses the end with fewer triangles as the one to scan: with 6 at first and 4 at second, m_a is
// second and m_selector is 1. Ties go by address, so the choice is the same in whichever order the
// two points are given. Both must be non-null.
void MNeighbourFinder::SetEdge(MStlPoint* first, MStlPoint* second, bool collectBoth)
{
    bool swap =
        second->GetNumTriangles() < first->GetNumTriangles() ||
        (second->GetNumTriangles() == first->GetNumTriangles() && std::less<MStlPoint*>()(second, first));
    m_a = swap ? second : first;
    m_b = swap ? first : second;
    m_selector = swap ? 1 : 0;
    m_collectBoth = collectBoth;
}

// Whatever SetEdge swapped, list 0 receives the triangles running from first to second and list 1
// those running back. Without collectBoth only list 0 is filled, and the result is then null.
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
        // The last value stored is the corner at which the edge starts in that triangle: c when it
        // leaves m_a, and the corner before c when it arrives there.
        if (next == m_b && (m_collectBoth || m_selector == 0))
            forward.AddNeighbour({node, previous, static_cast<unsigned char>(c)}, false);
        if (previous == m_b && (m_collectBoth || m_selector == 1))
            backward.AddNeighbour({node, next, static_cast<unsigned char>((c + 2) % 3)}, false);
    }
    // The triangle returned runs from m_a to m_b, which depends on the swap; the callers here read
    // the lists instead.
    if (forward.size() == 1 && backward.size() == 1)
        return forward[0].m_triangle;
    return nullptr;
}

MStlNeighbourCache::MStlNeighbourCache(MStlBase* mesh)
    : _mesh(mesh), _bit(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "Neighbour Cache")
{
}

MStlNeighbourCache::~MStlNeighbourCache()
{
    _DeleteMasks();
}

void MStlNeighbourCache::EnableCaching()
{
    if (_caching)
        return;
    // If one of the six masks cannot be created, the others go too and caching stays off.
    try
    {
        for (int k = 0; k < 3; ++k)
        {
            _edgeValid[k] = std::make_unique<MDataMaskBits<MStlTriangle>>(_mesh->GetMasks(), 1, 0);
            _neighbours[k] =
                std::make_unique<MDataMask<MStlTriangle, MStlTriangle*>>(_mesh->GetMasks(), nullptr);
        }
    }
    catch (...)
    {
        _DeleteMasks();
        throw;
    }
    _caching = true;
}

void MStlNeighbourCache::DisableCaching()
{
    if (!_caching)
        return;
    _DeleteMasks();
    _caching = false;
}

void MStlNeighbourCache::_DeleteMasks()
{
    for (int k = 0; k < 3; ++k)
    {
        _edgeValid[k].reset();
        _neighbours[k].reset();
    }
}

// Only marks entries as outdated; the neighbours themselves are searched again on demand by
// _ValidateNeighbour.
void MStlNeighbourCache::Validate()
{
    if (!_caching)
        return;
    _mesh->ForEachTriangle([this](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        bool const touched[3] = {t.GetPoint(0)->IsTouched(), t.GetPoint(1)->IsTouched(),
                                 t.GetPoint(2)->IsTouched()};
        // Edge k joins corners k and k + 1.
        for (int k = 0; k < 3; ++k)
            if (touched[k] && touched[(k + 1) % 3])
                _edgeValid[k]->Set(t, 0);
    });
    // The flags are cleared in a second pass, because a point's flag is needed by each triangle
    // that uses it.
    for (auto it = _mesh->BeginPoint(); it != _mesh->EndPoint(); ++it)
        it->SetTouched(false);
    _bit.SetValidated();
}

// Does for one point what Validate does for the mesh. With p at corner 2, edge 2 runs to corner 0
// and edge 1 comes from corner 1. Only p's flag is cleared; the other ends keep theirs for their
// remaining edges.
void MStlNeighbourCache::_UpdateValidityMask(MStlPoint& p)
{
    if (!_caching)
        return;
    if (p.HasNeighbourArray())
        for (std::uint32_t i = 0; i < p.GetNumTriangles(); ++i)
        {
            MStlTriangle const& t = p.GetNeighbour(i)->element;
            int const c = t.GetPointIndex(&p);
            if (c < 0)
                continue;
            // The two edges at p: edge c runs to the next corner, edge c + 2 comes from the previous one.
            if (t.GetPoint((c + 1) % 3)->IsTouched())
                _edgeValid[c]->Set(t, 0);
            if (t.GetPoint((c + 2) % 3)->IsTouched())
                _edgeValid[(c + 2) % 3]->Set(t, 0);
        }
    p.SetTouched(false);
}

void MStlNeighbourCache::_ValidateNeighbour(MStlTriangle& t, unsigned char k, MStlTriangle*& out)
{
    // _Pair looks for this triangle later, so it is recorded before any early return.
    _current = &t;
    if (!_caching)
    {
        _Search(t, k, out);
        return;
    }
    // Outdated entries must be dropped before the cached value below is read.
    for (int c = 0; c < 3; ++c)
        if (t.GetPoint(c)->IsTouched())
            _UpdateValidityMask(*t.GetPoint(c));
    if (_edgeValid[k]->Get(t) != 0)
        if (MStlTriangle* cached = _neighbours[k]->GetInfo(t); cached != nullptr)
        {
            out = cached;
            // Only edges with exactly one partner are ever stored, so a hit is manifold.
            _nonManifold = false;
            return;
        }
    _Search(t, k, out);
    // Borders and non-manifold edges are not stored. They are searched on each call, which also
    // refreshes the finder's lists for _Pair.
    if (out != nullptr)
    {
        _neighbours[k]->SetInfo(t, out);
        _edgeValid[k]->Set(t, 1);
    }
}

void MStlNeighbourCache::_Search(MStlTriangle& t, unsigned char k, MStlTriangle*& out)
{
    // L0: triangles running from corner k+1 to corner k (against t), L1: those running like t.
    _finder.SetEdge(t.GetPoint((k + 1) % 3), t.GetPoint(k), true);
    _finder.Operate();
    MNeighbourList const& against = _finder.GetList(0);
    MNeighbourList const& along = _finder.GetList(1);
    out = nullptr;
    // One triangle each way gives the neighbour. One along and none against is a border: no
    // neighbour, but not non-manifold. More than one in either direction is non-manifold.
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

// Pairs the triangles at an edge by rank: if the current one is second among those running along,
// it gets the second of those running against. Returns true, with out null, when no partner of
// that rank exists. The finder must still hold the search for this edge.
bool MStlNeighbourCache::_Pair(MStlTriangle*& out, bool sameSurface)
{
    MNeighbourList const& against = _finder.GetList(0);
    MNeighbourList const& along = _finder.GetList(1);
    // With sameSurface, triangles of other surfaces are left out before ranks are counted, so each
    // surface is paired on its own.
    MStlSurface const* surface = _current != nullptr ? _current->GetSurface() : nullptr;
    std::vector<MStlTriangle*> a, b;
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

MNeighbourFinderLock::MNeighbourFinderLock(MStlBase const* mesh)
{
    // Without a mesh a private finder is used. The finder has to be chosen first, since the mutex
    // belongs to it; being recursive, it lets one thread nest such locks, though a nested search
    // overwrites the lists.
    if (mesh != nullptr)
        _finder = &mesh->GetNeighbourFinder();
    else
        _finder = &_own.emplace();
    _lock = std::unique_lock<std::recursive_mutex>(_finder->GetLock());
}

void CountEdgeTriangles(MStlPoint* a, MStlPoint* b, unsigned long& forward, unsigned long& backward)
{
    MNeighbourFinderLock const locked(a->GetStl());
    MNeighbourFinder& finder = *locked;
    finder.SetEdge(a, b, true);
    finder.Operate();
    // The counts are copied out while the lock is held; forward means running from a to b.
    forward = static_cast<unsigned long>(finder.GetList(0).size());
    backward = static_cast<unsigned long>(finder.GetList(1).size());
}

bool EdgeHasExactlyTwoNeighbours(MStlPoint* a, MStlPoint* b, DLIST_ELEMENT<MStlTriangle>*& forward,
                                 DLIST_ELEMENT<MStlTriangle>*& backward)
{
    MNeighbourFinderLock const locked(a->GetStl());
    MNeighbourFinder& finder = *locked;
    finder.SetEdge(a, b, true);
    finder.Operate();
    // Both results stay null unless there is exactly one triangle each way; one forward and two
    // backward gives false.
    forward = backward = nullptr;
    if (finder.GetList(0).size() != 1 || finder.GetList(1).size() != 1)
        return false;
    forward = finder.GetList(0)[0].m_triangle;
    backward = finder.GetList(1)[0].m_triangle;
    return true;
}

// Counts the triangles other than t at edge k, with opposite set only those running against t. The
// value in one is the last hit, so it names the sole neighbour only when the count is 1. For k = 5
// the edge runs from corner 2 to corner 0.
unsigned long NumberOfNeighbourTriangles(unsigned long k, MStlTriangle const* t,
                                         DLIST_ELEMENT<MStlTriangle>*& one, bool opposite)
{
    // Reads b's neighbour array in place: no finder, no allocation (flood fills ask this per edge).
    MStlPoint const* a = t->GetPoint(static_cast<int>(k % 3));
    MStlPoint const* b = t->GetPoint(static_cast<int>((k + 1) % 3));
    one = nullptr;
    if (!b->HasNeighbourArray())
        return 0;
    unsigned long n = 0;
    for (std::uint32_t i = 0; i < b->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* node = b->GetNeighbour(i);
        MStlTriangle const& u = node->element;
        if (&u == t)
            continue;
        int const c = u.GetPointIndex(b);
        if (c < 0)
            continue;
        // b -> a runs against t; a -> b (a after the corner that follows b) runs along it.
        bool const against = u.GetPoint((c + 1) % 3) == a;
        bool const along = u.GetPoint((c + 2) % 3) == a;
        unsigned long const hits = opposite ? (against ? 1u : 0u) : (against ? 1u : 0u) + (along ? 1u : 0u);
        if (hits > 0)
        {
            n += hits;
            one = node;
        }
    }
    return n;
}
