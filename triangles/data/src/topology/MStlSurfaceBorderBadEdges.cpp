#include "topology/ManifoldNeighbourTable.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <algorithm>

// Tracing the mesh's bad edges into contours.

namespace
{
// Triangles per worker thread of the neighbour search before a trace.
constexpr std::size_t TrianglesPerTraceThread = 1 << 14;
} // namespace

MStlSurfaceBorderBadEdges::MStlSurfaceBorderBadEdges(MStlBase* mesh) : MStlSurfaceBorder(mesh)
{
    GetValidityBit().Register(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "Border of Bad Edges");
}

void MStlSurfaceBorderBadEdges::SetReusingVerdicts(bool on)
{
    _reusing = on;
    std::vector<EdgeVerdicts>().swap(_verdicts);
}

void MStlSurfaceBorderBadEdges::Recalculate()
{
    GetStl()->GetNeighbourCache().Validate();
    _CreateBorderFromPointList();
}

bool MStlSurfaceBorderBadEdges::_IsBadEdge(MStlTriangle& t, unsigned char i, MStlTriangle*& neighbour)
{
    // A manifold or open edge needs no more than a search over its corners' triangle arrays; the cache and
    // the non-manifold extension answer the others.
    switch (ClassifyEdge(t, i, neighbour))
    {
    case EdgeAcross::Neighbour:
        return false;
    case EdgeAcross::Open:
        return true;
    default:
        break;
    }
    MStlNeighbourCache& cache = GetStl()->GetNeighbourCache();
    cache._ValidateNeighbour(t, i, neighbour);
    if (neighbour != nullptr)
        return false;
    if (cache.GetNonManifold() && cache.GetNonManifoldExtension() &&
        !cache._NonManifoldExtensionBadEdges(neighbour))
        return false;
    neighbour = nullptr;
    return true;
}

void MStlSurfaceBorderBadEdges::_CreateBorderFromPointList()
{
    MStlBase* mesh = GetStl();
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(mesh->GetNumTriangles());
    unsigned long last = 0;
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        node->element.SetStatus(0);
        triangles.push_back(&node->element);
        last = std::max(last, node->element.GetMaskIndex());
    });
    if (triangles.size() < 0xFFFFFFF0u && last < 0xFFFFFFF0u)
        _Trace<std::uint32_t>(triangles, last);
    else
        _Trace<std::size_t>(triangles, last);
}

template <class Table>
void MStlSurfaceBorderBadEdges::_KeepVerdictsOf(std::vector<MStlTriangle*> const& searched,
                                                Table const& table)
{
    // Each triangle's verdicts go to its own mask index: a long list is recorded on the worker threads, a
    // contiguous share each.
    std::size_t const n = searched.size();
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerTraceThread);
    auto record = [&](unsigned int w) {
        for (std::size_t m = n * w / threads, end = n * (w + 1) / threads; m < end; ++m)
        {
            MStlTriangle* t = searched[m];
            auto const k = table.PositionOf(t);
            EdgeVerdicts& v = _verdicts[t->GetMaskIndex()];
            v.triangle = t;
            for (int i = 0; i < 3; ++i)
            {
                v.corners[i] = t->GetPoint(i);
                auto const across = table.Across(k, i);
                v.kept[i] = across != Table::Unknown;
                v.across[i] =
                    across != Table::Unknown && across != Table::None ? table.TriangleAt(across) : nullptr;
            }
        }
    };
    if (threads <= 1)
        record(0);
    else
        TrevSDK::Triangles::Data::RunOnWorkers(threads, record);
    // Every triangle at a changed point was searched: its edges are judged as the mesh stands now.
    for (MStlTriangle* t : searched)
        for (int i = 0; i < 3; ++i)
            t->GetPoint(i)->_SetNeighbourhoodChanged(false);
}

void MStlSurfaceBorderBadEdges::_KeepVerdicts(std::vector<MStlTriangle*> const& triangles, unsigned long last,
                                              ManifoldNeighbourTable<std::uint32_t> const& table)
{
    if (!_reusing || !_verdicts.empty() || triangles.empty())
        return;
    _verdicts.assign(last + 1, EdgeVerdicts());
    _KeepVerdictsOf(triangles, table);
}

template <class Index>
void MStlSurfaceBorderBadEdges::_Trace(std::vector<MStlTriangle*> const& triangles, unsigned long last)
{
    // Manifold and open edges are searched once beforehand (on the worker threads the settings allow); the
    // others are asked as they come.
    using Table = ManifoldNeighbourTable<Index>;
    Table table(triangles, last);
    // With verdicts kept, the triangles whose edges were searched again (all of them on a first trace),
    // whose verdicts are kept anew.
    std::vector<MStlTriangle*> searched;
    if (_reusing && !_verdicts.empty())
    {
        // An edge keeps its verdict while neither corner's triangles changed: what runs across it is
        // decided by the triangles at its two corners alone. Each thread lists the triangles of its share
        // it searched; the lists joined are in mesh order.
        unsigned int const threads =
            TrevSDK::Triangles::Data::WorkerThreadCount(triangles.size(), TrianglesPerTraceThread);
        std::vector<std::vector<MStlTriangle*>> shares(threads);
        table.FillKnown(threads, [&](unsigned int w, std::size_t k, MStlTriangle*(&neighbours)[3]) {
            MStlTriangle* t = triangles[k];
            std::size_t const m = t->GetMaskIndex();
            unsigned int given = 0;
            if (m < _verdicts.size())
            {
                EdgeVerdicts const& v = _verdicts[m];
                if (v.triangle == t && v.corners[0] == t->GetPoint(0) && v.corners[1] == t->GetPoint(1) &&
                    v.corners[2] == t->GetPoint(2))
                {
                    bool const changed[3] = {t->GetPoint(0)->_IsNeighbourhoodChanged(),
                                             t->GetPoint(1)->_IsNeighbourhoodChanged(),
                                             t->GetPoint(2)->_IsNeighbourhoodChanged()};
                    for (int i = 0; i < 3; ++i)
                        if (v.kept[i] && !changed[i] && !changed[(i + 1) % 3])
                        {
                            neighbours[i] = v.across[i];
                            given |= 1u << i;
                        }
                }
            }
            if (given != 7u)
                shares[w].push_back(t);
            return given;
        });
        for (auto const& share : shares)
            searched.insert(searched.end(), share.begin(), share.end());
    }
    else
    {
        table.Fill(TrevSDK::Triangles::Data::WorkerThreadCount(triangles.size(), TrianglesPerTraceThread),
                   true);
        if (_reusing)
        {
            _verdicts.assign(triangles.empty() ? 0 : last + 1, EdgeVerdicts());
            searched = triangles;
        }
    }
    if (_reusing)
    {
        if (!triangles.empty() && _verdicts.size() < last + 1)
            _verdicts.resize(last + 1);
        _KeepVerdictsOf(searched, table);
    }
    auto isBad = [&](MStlTriangle& t, unsigned char i, MStlTriangle*& neighbour) {
        Index const k = table.PositionOf(&t);
        Index const across = k != Table::None ? table.Across(k, i) : Table::Unknown;
        if (across == Table::Unknown)
            return _IsBadEdge(t, i, neighbour);
        neighbour = across != Table::None ? table.TriangleAt(across) : nullptr;
        return neighbour == nullptr;
    };
    // A triangle whose every edge has a listed neighbour starts no contour and asks nothing more: the walk
    // below visits only the others (found on the worker threads, a contiguous share each, in mesh order).
    std::vector<MStlTriangle*> starts;
    {
        std::size_t const n = triangles.size();
        unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerTraceThread);
        std::vector<std::vector<MStlTriangle*>> shares(threads);
        auto find = [&](unsigned int w) {
            for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            {
                Index const at = table.PositionOf(triangles[k]);
                for (int i = 0; i < 3; ++i)
                    if (at == Table::None || table.Across(at, i) == Table::None ||
                        table.Across(at, i) == Table::Unknown)
                    {
                        shares[w].push_back(triangles[k]);
                        break;
                    }
            }
        };
        if (threads <= 1)
            find(0);
        else
            TrevSDK::Triangles::Data::RunOnWorkers(threads, find);
        for (auto const& share : shares)
            starts.insert(starts.end(), share.begin(), share.end());
    }
    ClearBorder();
    _truncatedWalks = 0;
    // Each step marks one triangle edge, so a trace cannot take more steps than there are edges.
    unsigned long const bound = 3 * static_cast<unsigned long>(triangles.size()) + 3;
    for (MStlTriangle* t : starts)
        for (int i = 0; i < 3; ++i)
        {
            if ((t->GetStatus() & (1u << i)) != 0)
                continue;
            MStlTriangle* n = nullptr;
            if (!isBad(*t, static_cast<unsigned char>(i), n))
                continue;
            MStlSurfaceBorderContour* contour = AddContour(nullptr);
            contour->SetIsClosed(false);
            contour->InsertPointAtEnd(t->GetPoint(i));
            MStlPoint* q = t->GetPoint((i + 1) % 3);
            contour->InsertPointAtEnd(q);
            t->SetStatus(static_cast<unsigned char>(t->GetStatus() | (1u << i)));
            MStlTriangle* c = t;
            int a = c->GetPointIndex(q);
            unsigned long steps = 0;
            while (!contour->IsClosed())
            {
                if (++steps > bound)
                {
                    ++_truncatedWalks;
                    break;
                }
                MStlPoint* r = c->GetPoint((a + 1) % 3);
                c->SetStatus(static_cast<unsigned char>(c->GetStatus() | (1u << a)));
                MStlTriangle* across = nullptr;
                if (isBad(*c, static_cast<unsigned char>(a), across))
                {
                    if (r == contour->GetFirstPoint()->GetStlPoint())
                    {
                        contour->SetIsClosed(true);
                        break;
                    }
                    MStlPointCurveInfo* info = r->GetCurveInfo();
                    bool const seen = info != nullptr && info->IsOnContour(contour);
                    contour->InsertPointAtEnd(r);
                    if (seen)
                    {
                        // The trace came back to r: the loop since its earlier visit is a contour of its own.
                        MStlSurfaceBorderContour* loop = AddContour(nullptr);
                        unsigned long const limit = contour->GetNumPoints();
                        for (unsigned long k = 0; k < limit; ++k)
                        {
                            MStlSurfaceBorderPoint* tail = contour->GetLastPoint();
                            if (k > 0 && tail->GetStlPoint() == r)
                                break;
                            contour->RemovePoint(tail, false);
                            loop->_InsertAfter(tail, nullptr);
                            loop->SetFirstPointAt(tail);
                        }
                    }
                    q = r;
                    a = (a + 1) % 3;
                }
                else
                {
                    int const j = across->GetPointIndex(r);
                    across->SetStatus(static_cast<unsigned char>(across->GetStatus() | (1u << j)));
                    c = across;
                    a = c->GetPointIndex(q);
                }
            }
            // A contour that closes after two points runs out along an edge and straight back: the two
            // triangles of that edge meet there, only not as neighbours (a non-manifold edge seen from
            // one side), so it bounds no hole.
            if (contour->IsClosed() && contour->GetNumPoints() == 2)
                RemoveContour(contour, true);
        }
    for (auto* contour = GetFirstContour(); contour != nullptr; contour = contour->GetNextContour())
        contour->InvertPointOrder();
    GetValidityBit().SetValidated();
}
