#include "topology/ManifoldNeighbourTable.h"
#include "topology/PresearchedEdges.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

// Rebuilding a surface border from its triangles, and patching it per triangle event (instant update).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace
{
// Triangles per worker thread of the neighbour search before a trace.
constexpr std::size_t TrianglesPerThread = 1 << 14;

void SetBit(MStlTriangle& t, int edge)
{
    t.SetStatus(static_cast<unsigned char>(t.GetStatus() | (1u << edge)));
}
bool HasBit(MStlTriangle const& t, int edge)
{
    return (t.GetStatus() & (1u << edge)) != 0;
}
} // namespace

bool MStlSurfaceBorder::_IsBorderEdge(MStlTriangle& triangle, unsigned char k, MStlTriangle*& neighbour) const
{
    MStlNeighbourCache& cache = GetStl()->GetNeighbourCache();
    MStlTriangle* n = nullptr;
    // A manifold or open edge needs no more than a search over its corners' triangle arrays; the cache and
    // the non-manifold extension answer the others.
    switch (ClassifyEdge(triangle, k, n))
    {
    case EdgeAcross::Neighbour:
        neighbour = n->GetSurface() == triangle.GetSurface() ? n : nullptr;
        return neighbour == nullptr;
    case EdgeAcross::Open:
        neighbour = nullptr;
        return true;
    default:
        n = nullptr;
        break;
    }
    cache._ValidateNeighbour(triangle, k, n);
    neighbour = nullptr;
    if (n != nullptr)
    {
        if (n->GetSurface() == triangle.GetSurface())
        {
            neighbour = n;
            return false;
        }
        return true;
    }
    if (cache.GetNonManifold() && cache.GetNonManifoldExtension() &&
        !cache._NonManifoldExtensionSurfaceBorder(n))
    {
        neighbour = n;
        return false;
    }
    return true;
}

void MStlSurfaceBorder::Recalculate()
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return;
    mesh->GetNeighbourCache().Validate();
    ClearBorder();
    _truncatedWalks = 0;
    if (_surface == nullptr || _surface->GetBeginTriangle() == nullptr)
    {
        _valid.SetValidated();
        return;
    }
    std::vector<MStlTriangle*> triangles;
    unsigned long last = 0;
    for (auto* node = _surface->GetBeginTriangle(); node != nullptr; node = node->next)
    {
        node->element.SetStatus(0);
        triangles.push_back(&node->element);
        last = std::max(last, node->element.GetMaskIndex());
    }
    // On a large surface the manifold and open edges are searched beforehand, shared out over the worker
    // threads the settings allow; the others (and every edge on one thread) are asked as they come.
    // Edges searched beforehand for these triangles are taken over.
    using Table = ManifoldNeighbourTable<std::uint32_t>;
    std::optional<Table> searched;
    Table const* table = _presearched != nullptr ? _presearched->For(triangles) : nullptr;
    unsigned int const threads =
        TrevSDK::Triangles::Data::WorkerThreadCount(triangles.size(), TrianglesPerThread);
    if (table == nullptr && threads > 1 && triangles.size() < 0xFFFFFFF0u && last < 0xFFFFFFF0u)
    {
        searched.emplace(triangles, last);
        searched->Fill(threads, true);
        table = &*searched;
    }
    // A surface that holds every triangle: the next bad-edge trace can start from what was found here (not
    // while the search is shared with the shell split beside it, which reads the points meanwhile).
    if (table != nullptr && _presearched == nullptr && triangles.size() == mesh->GetNumTriangles() &&
        mesh->GetMainFeature() != nullptr)
        mesh->GetMainFeature()->_GetBorderBadEdges()->_KeepVerdicts(triangles, last, *table);
    // `position` gets the neighbour's position when the table gives the neighbour, None otherwise; `self` is
    // t's position when known (None to look it up).
    auto isBorder = [&](MStlTriangle& t, std::uint32_t self, unsigned char k, MStlTriangle*& neighbour,
                        std::uint32_t& position) {
        position = Table::None;
        if (table)
        {
            std::uint32_t const at = self != Table::None ? self : table->PositionOf(&t);
            std::uint32_t const across = at != Table::None ? table->Across(at, k) : Table::Unknown;
            if (across != Table::Unknown)
            {
                // A listed neighbour lies on this surface.
                neighbour = across != Table::None ? table->TriangleAt(across) : nullptr;
                position = across;
                return neighbour == nullptr;
            }
        }
        return _IsBorderEdge(t, k, neighbour);
    };
    // While the table answers for every triangle (each at its own position), the edge-visited bits are kept
    // by position and written to the status bytes at the end, so that a neighbour's bit is set without
    // loading the neighbour: its edge across is the one whose entry is the triangle, when only one is.
    // Triangles without a position keep their bits on their status bytes.
    constexpr std::uint32_t None = Table::None;
    bool local = table != nullptr;
    for (std::size_t at = 0; local && at < triangles.size(); ++at)
        local = table->PositionOf(triangles[at]) == at;
    std::vector<unsigned char> marks(local ? triangles.size() : 0, 0);
    auto hasBit = [&](MStlTriangle const& t, std::uint32_t at, int e) {
        return at != None ? (marks[at] & (1u << e)) != 0 : HasBit(t, e);
    };
    auto setBit = [&](MStlTriangle& t, std::uint32_t at, int e) {
        if (at != None)
            marks[at] = static_cast<unsigned char>(marks[at] | (1u << e));
        else
            SetBit(t, e);
    };
    // The position of a triangle the table gave at `given` (None when it did not), or None.
    auto positionOf = [&](MStlTriangle const* t, std::uint32_t given) {
        return !local ? None : given != None ? given : table->PositionOf(t);
    };
    // The edge of n across edge k of t (at position `from`), with `to` n's position when the table gave n as
    // the manifold neighbour across that edge (None otherwise: another edge of n could lead back to t).
    auto edgeAcross = [&](MStlTriangle const& t, std::uint32_t from, int k, MStlTriangle const& n,
                          std::uint32_t to) {
        if (from != None && to != None)
        {
            int found = -1;
            for (int i = 0; i < 3; ++i)
                if (table->Across(to, i) == from)
                    found = found < 0 ? i : 3;
            if (found >= 0 && found < 3)
                return found;
        }
        int const j = n.GetPointIndex(t.GetPoint(k));
        return j < 0 ? 1 : (j + 2) % 3;
    };
    // Every step marks one edge, so a trace of a consistent surface ends within the edge count.
    unsigned long const bound = 3 * _surface->GetNumTriangles() + 3;
    // The triangles are visited in list order; the neighbours whose visit bits the table's triangles set a
    // few steps on are asked for ahead, so that their loads overlap.
    constexpr std::size_t Ahead = 8;
    for (std::size_t at = 0; at < triangles.size(); ++at)
    {
        if (table && !local && at + Ahead < triangles.size())
            for (int k = 0; k < 3; ++k)
            {
                std::uint32_t const across = table->Across(at + Ahead, k);
                if (across != Table::None && across != Table::Unknown)
                    __builtin_prefetch(table->TriangleAt(across), 1);
            }
        MStlTriangle& t = *triangles[at];
        std::uint32_t const self = local ? static_cast<std::uint32_t>(at) : None;
        for (int k = 0; k < 3; ++k)
        {
            if (hasBit(t, self, k))
                continue;
            MStlTriangle* n = nullptr;
            std::uint32_t given = None;
            if (!isBorder(t, self, static_cast<unsigned char>(k), n, given))
            {
                std::uint32_t const other = positionOf(n, given);
                setBit(*n, other, edgeAcross(t, self, k, *n, local ? given : None));
                continue;
            }
            MStlSurfaceBorderContour* contour = AddContour(nullptr);
            contour->SetIsClosed(false);
            setBit(t, self, k);
            contour->InsertPointAtEnd(t.GetPoint((k + 1) % 3));
            MStlTriangle* c = &t;
            std::uint32_t cAt = self;
            int e = (k + 1) % 3;
            unsigned long steps = 0;
            bool closed = false;
            while (!closed)
            {
                if (++steps > bound)
                {
                    ++_truncatedWalks;
                    break;
                }
                MStlTriangle* across = nullptr;
                std::uint32_t given = None;
                bool const border = isBorder(*c, cAt, static_cast<unsigned char>(e), across, given);
                setBit(*c, cAt, e);
                MStlPoint* p = c->GetPoint((e + 1) % 3);
                if (border)
                {
                    if (p == contour->GetFirstPoint()->GetStlPoint() && c == &t)
                    {
                        contour->SetIsClosed(true);
                        closed = true;
                        if (contour->GetNumPoints() == 2)
                            RemoveContour(contour, true);
                        break;
                    }
                    MStlPointCurveInfo* info = p->GetCurveInfo();
                    if (info != nullptr && info->IsOnContour(contour))
                    {
                        // The border touches itself at p: the loop since p's last visit is a contour.
                        MStlSurfaceBorderPoint* last = nullptr;
                        MStlSurfaceBorderPoint* q = contour->GetFirstPoint();
                        for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, q = q->GetNext())
                            if (q->GetStlPoint() == p)
                                last = q;
                        MStlSurfaceBorderContour* loop = AddContour(nullptr);
                        while (last != nullptr)
                        {
                            MStlSurfaceBorderPoint* tail = contour->GetLastPoint();
                            contour->RemovePoint(tail, false);
                            loop->_InsertAfter(tail, nullptr);
                            loop->SetFirstPointAt(tail);
                            if (tail == last)
                                break;
                        }
                        if (loop->GetNumPoints() == 2)
                            RemoveContour(loop, true);
                    }
                    contour->InsertPointAtEnd(p);
                    e = (e + 1) % 3;
                }
                else
                {
                    int const j = across->GetPointIndex(p);
                    cAt = positionOf(across, given);
                    setBit(*across, cAt, j);
                    c = across;
                    e = (j + 1) % 3;
                }
            }
            // The remaining edges of t are examined as well: a contour whose edges all lie on triangles
            // cut short this way would otherwise be missed.
        }
    }
    for (std::size_t at = 0; at < marks.size(); ++at)
        triangles[at]->SetStatus(marks[at]);
    _valid.SetValidated();
}

void MStlSurfaceBorder::EnableInstantUpdate(bool on)
{
    if (on == _instant)
        return;
    _instant = on;
    for (MStlCallBackEventID id : {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED,
                                   STL_EVENT_POINT_REPLACED_IN_TRIANGLE, STL_EVENT_TRIANGLE_INVERTED})
    {
        if (on)
            _EnableEvent(id);
        else
            _DisableEvent(id);
    }
}

void MStlSurfaceBorder::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    if (parameters.m_triangle == nullptr || parameters.m_triangle->GetSurface() != _surface ||
        _surface == nullptr)
        return;
    if (id == STL_EVENT_TRIANGLE_ADDED)
        OnTriangleAdded(parameters.m_triangle);
    else if (id == STL_EVENT_TRIANGLE_REMOVED)
        OnTriangleRemove(parameters.m_triangle);
}

namespace
{
// The first point of the contour followed by points on b then c (the point on b is returned).
MStlSurfaceBorderPoint* FindRun(MStlSurfaceBorderContour* contour, MStlPoint const* a, MStlPoint const* b,
                                MStlPoint const* c)
{
    MStlSurfaceBorderPoint* p = contour->GetFirstPoint();
    for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, p = p->GetNext())
        if (p->GetStlPoint() == a && p->GetNext()->GetStlPoint() == b &&
            (c == nullptr || p->GetNext()->GetNext()->GetStlPoint() == c))
            return p;
    return nullptr;
}
} // namespace

void MStlSurfaceBorder::_ReducePointBetween(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    for (auto* contour = _first; contour != nullptr; contour = contour->GetNextContour())
        if (contour->GetNumPoints() >= 3)
            if (MStlSurfaceBorderPoint* p = FindRun(contour, b, a, c))
            {
                contour->RemovePoint(p->GetNext(), true);
                _valid.SetValidated();
                return;
            }
}

void MStlSurfaceBorder::_InsertPointBetween(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    for (auto* contour = _first; contour != nullptr; contour = contour->GetNextContour())
        if (contour->GetNumPoints() >= 2)
            if (MStlSurfaceBorderPoint* p = FindRun(contour, b, c, nullptr))
            {
                contour->InsertPoint(a, p, false);
                _valid.SetValidated();
                return;
            }
}

void MStlSurfaceBorder::_ReduceContour(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    for (auto* contour = _first; contour != nullptr; contour = contour->GetNextContour())
        if (contour->GetNumPoints() == 3 && FindRun(contour, a, b, c) != nullptr)
        {
            RemoveContour(contour, true);
            _valid.SetValidated();
            return;
        }
}

void MStlSurfaceBorder::_InsertContour(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    MStlSurfaceBorderContour* contour = AddContour(nullptr);
    contour->InsertPointAtEnd(a);
    contour->InsertPointAtEnd(b);
    contour->InsertPointAtEnd(c);
    _valid.SetValidated();
}

namespace
{
// Border-edge count of t and the index of the single border (or inner) edge.
template <class Test> int CountBorderEdges(Test test, int& single, int& inner)
{
    int b = 0;
    single = inner = -1;
    for (int k = 0; k < 3; ++k)
        if (test(k))
        {
            ++b;
            single = k;
        }
        else
            inner = k;
    return b;
}
} // namespace

void MStlSurfaceBorder::OnTriangleAdded(MStlTriangle* t)
{
    MStlPoint* p[3] = {t->GetPoint(0), t->GetPoint(1), t->GetPoint(2)};
    int i = -1, inner = -1;
    int const b = CountBorderEdges(
        [&](int k) {
            MStlTriangle* n = nullptr;
            return _IsBorderEdge(*t, static_cast<unsigned char>(k), n);
        },
        i, inner);
    if (b == 0)
        _ReduceContour(p[2], p[1], p[0]);
    else if (b == 1)
        _ReducePointBetween(p[(i + 2) % 3], p[i], p[(i + 1) % 3]);
    else if (b == 2)
        _InsertPointBetween(p[(inner + 2) % 3], p[(inner + 1) % 3], p[inner]);
    else
        _InsertContour(p[0], p[1], p[2]);
}

void MStlSurfaceBorder::OnTriangleRemove(MStlTriangle* t)
{
    MStlPoint* p[3] = {t->GetPoint(0), t->GetPoint(1), t->GetPoint(2)};
    int i = -1, inner = -1;
    int const b = CountBorderEdges(
        [&](int k) {
            MStlTriangle* n = nullptr;
            return _IsBorderEdge(*t, static_cast<unsigned char>(k), n);
        },
        i, inner);
    if (b == 0)
        _InsertContour(p[2], p[1], p[0]);
    else if (b == 1)
        _InsertPointBetween(p[(i + 2) % 3], p[i], p[(i + 1) % 3]);
    else if (b == 2)
        _ReducePointBetween(p[(inner + 2) % 3], p[(inner + 1) % 3], p[inner]);
    else
        _ReduceContour(p[0], p[1], p[2]);
}
