#pragma once

// The positions of a mesh's triangles in a list of them, found by mask index, and the position of the
// manifold neighbour (MStlTriangle::FindAdjacentTriangleManifold) across every edge, searched once for
// the whole list. Walks over the mesh read these small tables instead of the triangles and their corners.

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What runs across edge i of t when both its corners keep their triangle arrays: the one triangle against it
// (none other running along), nothing at all, or more than that (a non-manifold edge).
enum class EdgeAcross
{
    Neighbour,
    Open,
    NonManifold,
    Unlisted
};

inline EdgeAcross ClassifyEdge(MStlTriangle const& t, unsigned char i, MStlTriangle*& neighbour)
{
    neighbour = nullptr;
    MStlPoint const* p = t.GetPoint(i);
    MStlPoint const* q = t.GetPoint((i + 1) % 3);
    if (!p->HasNeighbourArray() || !q->HasNeighbourArray())
        return EdgeAcross::Unlisted;
    MStlPoint const* s = q->GetNumTriangles() < p->GetNumTriangles() ? q : p;
    for (std::uint32_t k = 0; k < s->GetNumTriangles(); ++k)
    {
        MStlTriangle* n = &s->GetNeighbour(k)->element;
        if (n == &t)
            continue;
        int const e = n->GetPointIndex(p);
        int const g = n->GetPointIndex(q);
        if (e < 0 || g < 0)
            continue;
        // Another triangle running along the edge, or a second one against it.
        if ((e - g + 3) % 3 != 1 || neighbour != nullptr)
        {
            neighbour = nullptr;
            return EdgeAcross::NonManifold;
        }
        neighbour = n;
    }
    return neighbour != nullptr ? EdgeAcross::Neighbour : EdgeAcross::Open;
}

template <class Index> class ManifoldNeighbourTable
{
public:
    static constexpr Index None = static_cast<Index>(~Index(0));
    static constexpr Index Unknown = static_cast<Index>(None - 1);

    // `last` is the largest mask index of the listed triangles. The tables are set up by Fill, which comes
    // before every question.
    ManifoldNeighbourTable(std::vector<MStlTriangle*> const& triangles, std::size_t last)
        : _triangles(triangles), _positions(triangles.empty() ? 0 : last + 1),
          _position(new Index[_positions]), _across(new Index[3 * triangles.size()])
    {
    }

    // The triangle's position in the list; None for a triangle not listed.
    Index PositionOf(MStlTriangle const* t) const
    {
        std::size_t const i = t->GetMaskIndex();
        return i < _positions && _position[i] != None && _triangles[_position[i]] == t ? _position[i] : None;
    }

    // Searches every edge, on the given number of threads (a contiguous share of the list each). An edge
    // without a neighbour (or whose neighbour is not listed) holds None. With `manifoldOnly` (ClassifyEdge),
    // a non-manifold edge, an edge whose corners do not both keep their triangle arrays and an edge whose
    // neighbour is not listed stay Unknown. A neighbour found across an edge has the triangle as its only one
    // across the same edge, so its own search would find the triangle: when both corners keep their triangle
    // arrays and the neighbour lies in the same thread's share, that search is not repeated (a thread writes
    // the entries of its own share alone). The tables are set up on the same threads first: every entry
    // unknown, every mask index without a position, then the positions of the listed triangles.
    void Fill(unsigned int threads, bool manifoldOnly)
    {
        std::size_t const n = _triangles.size();
        threads = std::max(threads, 1u);
        auto onWorkers = [threads](auto const& work) { _OnWorkers(threads, work); };
        onWorkers([&](unsigned int w) {
            std::fill(_position.get() + _positions * w / threads,
                      _position.get() + _positions * (w + 1) / threads, None);
            std::fill(_across.get() + 3 * (n * w / threads), _across.get() + 3 * (n * (w + 1) / threads),
                      Unknown);
        });
        _PlacePositions(threads);
        auto fill = [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
            {
                MStlTriangle& t = *_triangles[k];
                for (unsigned char i = 0; i < 3; ++i)
                {
                    Index& found = _across[3 * k + i];
                    if (found != Unknown)
                        continue;
                    MStlPoint* const p = t.GetPoint(i);
                    MStlPoint* const q = t.GetPoint((i + 1) % 3);
                    bool const listed = p->HasNeighbourArray() && q->HasNeighbourArray();
                    MStlTriangle* neighbour = nullptr;
                    if (manifoldOnly)
                    {
                        found = _ManifoldAcross(t, i, neighbour, false);
                        if (found == Unknown)
                            continue;
                    }
                    else
                    {
                        neighbour = t.FindAdjacentTriangleManifold(i);
                        found = neighbour != nullptr ? PositionOf(neighbour) : None;
                    }
                    if (found == None || !listed || found < begin || found >= end)
                        continue;
                    _across[3 * static_cast<std::size_t>(found) +
                            static_cast<std::size_t>(neighbour->GetPointIndex(q))] = static_cast<Index>(k);
                }
            }
        };
        onWorkers([&](unsigned int w) { fill(n * w / threads, n * (w + 1) / threads); });
    }

    // Fill with manifoldOnly, for a list most of whose edges were judged before, on the given number of
    // threads (a contiguous share of the list each): known(w, k, neighbours), called on share w's thread,
    // gives the edges (bit i for edge i) of the triangle at position k known to be manifold or open as they
    // were, with the neighbour across each (null for an open edge); the other edges are searched as Fill
    // searches them. Each thread writes the entries of its own share alone.
    template <class Known> void FillKnown(unsigned int threads, Known const& known)
    {
        std::size_t const n = _triangles.size();
        threads = std::max(threads, 1u);
        auto onWorkers = [threads](auto const& work) { _OnWorkers(threads, work); };
        onWorkers([&](unsigned int w) {
            std::fill(_position.get() + _positions * w / threads,
                      _position.get() + _positions * (w + 1) / threads, None);
        });
        _PlacePositions(threads);
        onWorkers([&](unsigned int w) {
            for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            {
                MStlTriangle& t = *_triangles[k];
                MStlTriangle* neighbours[3] = {nullptr, nullptr, nullptr};
                unsigned int const given = known(w, k, neighbours);
                for (unsigned char i = 0; i < 3; ++i)
                {
                    MStlTriangle* neighbour = neighbours[i];
                    _across[3 * k + i] = _ManifoldAcross(t, i, neighbour, (given & (1u << i)) != 0);
                }
            }
        });
    }

    // The tables Fill without manifoldOnly gives, taken from `manifold`, a manifold-only fill of the same
    // list: its entries stand, and each edge it left Unknown is searched as Fill searches it. On the given
    // number of threads (a contiguous share each).
    void FillFrom(ManifoldNeighbourTable const& manifold, unsigned int threads)
    {
        std::size_t const n = _triangles.size();
        threads = std::max(threads, 1u);
        auto onWorkers = [threads](auto const& work) { _OnWorkers(threads, work); };
        onWorkers([&](unsigned int w) {
            std::copy(manifold._position.get() + _positions * w / threads,
                      manifold._position.get() + _positions * (w + 1) / threads,
                      _position.get() + _positions * w / threads);
        });
        onWorkers([&](unsigned int w) {
            for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            {
                for (unsigned char i = 0; i < 3; ++i)
                {
                    Index found = manifold._across[3 * k + i];
                    if (found == Unknown)
                    {
                        MStlTriangle* const neighbour = _triangles[k]->FindAdjacentTriangleManifold(i);
                        found = neighbour != nullptr ? PositionOf(neighbour) : None;
                    }
                    _across[3 * k + i] = found;
                }
            }
        });
    }

    // Frees the positions by mask index once the tables are filled: PositionOf is not asked any more.
    void ReleasePositions()
    {
        _position.reset();
        _positions = 0;
    }

    // Frees the tables: nothing is asked of them any more.
    void Release()
    {
        ReleasePositions();
        _across.reset();
    }

    // The neighbour's position across edge i of the triangle at position k.
    Index Across(std::size_t k, int i) const { return _across[3 * k + static_cast<std::size_t>(i)]; }
    MStlTriangle* TriangleAt(Index k) const { return _triangles[k]; }
    // Asks for the entries of the triangle at position k to be loaded ahead of their use.
    void Prefetch(std::size_t k) const { __builtin_prefetch(&_across[3 * k]); }

private:
    // work(w) for w from 0 to threads - 1, on the worker threads when there are several.
    template <class Work> static void _OnWorkers(unsigned int threads, Work const& work)
    {
        if (threads <= 1)
            work(0u);
        else
            TrevSDK::Triangles::Data::RunOnWorkers(threads, work);
    }

    // Gives every listed triangle's mask index its position, a contiguous share of the list a thread.
    void _PlacePositions(unsigned int threads)
    {
        std::size_t const n = _triangles.size();
        _OnWorkers(threads, [&](unsigned int w) {
            for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
                _position[_triangles[k]->GetMaskIndex()] = static_cast<Index>(k);
        });
    }

    // The position across edge i of t in a manifold-only fill, with `neighbour` the triangle across (null
    // for an open edge): Unknown for a non-manifold or unlisted edge, and for a neighbour not in the list,
    // which are left to the caller's own question. A `known` edge is taken as manifold or open as given.
    Index _ManifoldAcross(MStlTriangle& t, unsigned char i, MStlTriangle*& neighbour, bool known) const
    {
        if (!known)
        {
            EdgeAcross const what = ClassifyEdge(t, i, neighbour);
            if (what == EdgeAcross::NonManifold || what == EdgeAcross::Unlisted)
                return Unknown;
        }
        Index const at = neighbour != nullptr ? PositionOf(neighbour) : None;
        return at == None && neighbour != nullptr ? Unknown : at;
    }

    std::vector<MStlTriangle*> const& _triangles;
    std::size_t _positions;
    std::unique_ptr<Index[]> _position;
    std::unique_ptr<Index[]> _across;
};
