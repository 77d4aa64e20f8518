#pragma once

// The pieces of the edge vertex sources: contour and graph walkers, the per-contour and per-graph edge
// walkers of both storages, and the source that combines them.

#include "rendering/trianglesrendering/StlTrianglePosition.h"
#include "rendering/trianglesrendering/StlUtilities.h"
#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdge.h"
#include "triangles/data/topology/MStlGraphIterators.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cstdint>
#include <utility>

namespace TrevSDK::Rendering::detail
{

/// The number of edges of a contour of n points: n closed, n - 1 open (none without points).
inline unsigned long ContourEdgeCount(unsigned long n, bool closed)
{
    if (n == 0)
        return 0;
    return closed ? n : n - 1;
}

/// Edge positions: standard points and compact vertices, in millimetres or internal units.
template <bool useInternalUnits> struct StlEdgePosition
{
    void Write(VertexP& v, MStlPoint const& p) const
    {
        if constexpr (useInternalUnits)
            v = VertexP(static_cast<float>(p.GetX()), static_cast<float>(p.GetY()),
                        static_cast<float>(p.GetZ()));
        else
            v = VertexP(StlUtilities::GetPosition(p));
    }
    void Write(VertexP& v, MStlCompact::MVertex const& p) const
    {
        if constexpr (useInternalUnits)
            v = VertexP(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        else
            v = VertexP(StlUtilities::IU2Mmf(static_cast<long>(p.x)),
                        StlUtilities::IU2Mmf(static_cast<long>(p.y)),
                        StlUtilities::IU2Mmf(static_cast<long>(p.z)));
    }
    MBoundingBox3D<float> TranslateStlBoundingBox(MBoundingBox3D<long> const& box) const
    {
        return StlTrianglePosition<useInternalUnits>().TranslateStlBoundingBox(box);
    }
};

/// Walks the contours of the mesh's bad-edge border.
class BadContourSource
{
public:
    explicit BadContourSource(MStlBase& mesh) : _mesh(&mesh) {}
    void Reset()
    {
        MStlSurfaceBorder* border = _mesh->GetBorderBadEdges(true);
        _current = border != nullptr ? border->GetFirstContour() : nullptr;
        _upperBound = 0;
        for (MStlSurfaceBorderContour* c = _current; c != nullptr; c = c->GetNextContour())
            _upperBound += CountEdges(*c);
    }
    bool HasContourLeft() const { return _current != nullptr; }
    MStlSurfaceBorderContour& GetCurrentContour() const { return *_current; }
    void MoveToNextContour() { _current = _current->GetNextContour(); }
    MStlBase const& GetStl() const { return *_mesh; }
    std::uint64_t GetEdgeCountUpperBound() const { return _upperBound; }

private:
    unsigned long CountEdges(MStlSurfaceBorderContour& c) const
    {
        MStlHybrid& hybrid = _mesh->GetHybrid();
        if (hybrid.GetState() == MStlHybrid::Standard)
            return ContourEdgeCount(c.GetNumPoints(), c.IsClosed());
        return ContourEdgeCount(hybrid.StartGettingContourPoints(&c), c.IsClosed());
    }

    MStlBase* _mesh;
    MStlSurfaceBorderContour* _current = nullptr;
    std::uint64_t _upperBound = 0;
};

/// Walks the contours of the mesh's wireframe.
class WireframeContourSource
{
public:
    explicit WireframeContourSource(MStlBase& mesh) : _mesh(&mesh) {}
    void Reset()
    {
        _upperBound = 0;
        _current = nullptr;
        MStlDataWireFrame* wireframe = _mesh->GetWireframe(true);
        if (wireframe == nullptr)
            return;
        _current = wireframe->GetFirstContour();
        MStlHybrid& hybrid = _mesh->GetHybrid();
        if (hybrid.GetState() == MStlHybrid::Standard)
        {
            _upperBound = wireframe->GetNumEdges();
            return;
        }
        for (MStlSurfaceBorderContour* c = _current; c != nullptr; c = c->GetNextContour())
            _upperBound += ContourEdgeCount(hybrid.StartGettingContourPoints(c), c->IsClosed());
    }
    bool HasContourLeft() const { return _current != nullptr; }
    MStlSurfaceBorderContour& GetCurrentContour() const { return *_current; }
    void MoveToNextContour() { _current = _current->GetNextContour(); }
    MStlBase const& GetStl() const { return *_mesh; }
    std::uint64_t GetEdgeCountUpperBound() const { return _upperBound; }

private:
    MStlBase* _mesh;
    MStlSurfaceBorderContour* _current = nullptr;
    std::uint64_t _upperBound = 0;
};

/// The edges of one contour in standard storage: border point k to the one after it.
class StandardContourEdgeSource
{
public:
    void Reset(MStlSurfaceBorderContour& contour, MStlBase const& mesh)
    {
        _index = 0;
        _point = contour.GetFirstPoint();
        _count = mesh.GetHybrid().GetState() == MStlHybrid::Standard
                     ? ContourEdgeCount(contour.GetNumPoints(), contour.IsClosed())
                     : 0;
    }
    bool HasEdgeLeft() const { return _index < _count; }
    void MoveToNextEdge()
    {
        _point = _point->GetNext();
        ++_index;
    }
    template <class Position> void Write(VertexP* v, Position const& position) const
    {
        position.Write(v[0], *_point->GetStlPoint());
        position.Write(v[1], *_point->GetNext()->GetStlPoint());
    }
    void Clear() { _index = _count = 0; }

private:
    MStlSurfaceBorderPoint const* _point = nullptr;
    unsigned long _count = 0;
    unsigned long _index = 0;
};

/// The edges of one contour in compact storage: the vertex indices at positions s + k and
/// s + (k + 1) mod n of the contour's run in the contour-point list.
class CompactContourEdgeSource
{
public:
    void Reset(MStlSurfaceBorderContour& contour, MStlBase const& mesh)
    {
        _index = _count = _points = _first = 0;
        _compact = nullptr;
        if (mesh.GetHybrid().GetState() != MStlHybrid::Compact)
            return;
        _compact = &mesh.GetHybrid().GetCompact();
        MStlCompactHybrid::MContour const* run = _compact->FindContour(&contour);
        if (run == nullptr)
            return;
        _first = run->first;
        _points = run->count;
        _count = ContourEdgeCount(_points, contour.IsClosed());
    }
    bool HasEdgeLeft() const { return _index < _count; }
    void MoveToNextEdge() { ++_index; }
    template <class Position> void Write(VertexP* v, Position const& position) const
    {
        auto const& list = _compact->GetContourPoints();
        unsigned long const a = static_cast<unsigned long>(list[_first + _index]);
        unsigned long const b = static_cast<unsigned long>(list[_first + (_index + 1) % _points]);
        position.Write(v[0], _compact->GetVertex(a));
        position.Write(v[1], _compact->GetVertex(b));
    }
    void Clear() { _index = _count = 0; }

private:
    unsigned long _index = 0;
    unsigned long _count = 0;
    unsigned long _points = 0;
    unsigned long _first = 0;
    MStlCompactHybrid const* _compact = nullptr;
};

/// Walks the graphs of the mesh.
class PartGraphSource
{
public:
    using Iterator = MStlIteratorFeatureGraphGeneric<true>;

    explicit PartGraphSource(MStlBase& mesh) : _mesh(&mesh) {}
    void Reset()
    {
        _current = Iterator::Begin(static_cast<MStlBase const*>(_mesh));
        _end = Iterator::End(static_cast<MStlBase const*>(_mesh));
        _upperBound = 0;
        MStlHybrid& hybrid = _mesh->GetHybrid();
        for (Iterator it = _current; it != _end; ++it)
            _upperBound += hybrid.GetState() == MStlHybrid::Standard ? (*it)->GetNumEdges()
                                                                     : hybrid.StartGettingGraphEdges(*it);
    }
    bool HasContourLeft() const { return _current != _end; }
    MStlGraph const& GetCurrentContour() const { return **_current; }
    void MoveToNextContour() { ++_current; }
    MStlBase const& GetStl() const { return *_mesh; }
    std::uint64_t GetEdgeCountUpperBound() const { return _upperBound; }

private:
    MStlBase* _mesh;
    Iterator _current;
    Iterator _end;
    std::uint64_t _upperBound = 0;
};

/// The edges of one graph in standard storage, in list order.
class StandardGraphEdgeSource
{
public:
    using Iterator = MStlIteratorGraphEdgeGeneric<true>;
    void Reset(MStlGraph const& graph, MStlBase const& mesh)
    {
        _current = mesh.GetHybrid().GetState() == MStlHybrid::Standard ? Iterator::Begin(&graph) : Iterator();
    }
    bool HasEdgeLeft() const { return static_cast<MStlGraphEdge const*>(_current) != nullptr; }
    void MoveToNextEdge() { ++_current; }
    template <class Position> void Write(VertexP* v, Position const& position) const
    {
        position.Write(v[0], *_current->GetPoint(0));
        position.Write(v[1], *_current->GetPoint(1));
    }
    void Clear() { _current = Iterator(); }

private:
    Iterator _current;
};

/// The edges of one graph in compact storage: the run of the graph in the compact edge array.
class CompactGraphEdgeSource
{
public:
    void Reset(MStlGraph const& graph, MStlBase const& mesh)
    {
        _index = _count = _first = 0;
        _compact = nullptr;
        if (mesh.GetHybrid().GetState() != MStlHybrid::Compact)
            return;
        _compact = &mesh.GetHybrid().GetCompact();
        if (MStlCompactHybrid::MGraph const* run = _compact->FindGraph(&graph))
        {
            _first = run->first;
            _count = run->count;
        }
    }
    bool HasEdgeLeft() const { return _index < _count; }
    void MoveToNextEdge() { ++_index; }
    template <class Position> void Write(VertexP* v, Position const& position) const
    {
        MStlCompact::MEdge const& e = _compact->GetEdge(_first + _index);
        position.Write(v[0], *e.ends[0]);
        position.Write(v[1], *e.ends[1]);
    }
    void Clear() { _index = _count = 0; }

private:
    unsigned long _index = 0;
    unsigned long _count = 0;
    unsigned long _first = 0;
    MStlCompactHybrid const* _compact = nullptr;
};

/// A line-list source over the items of `ItemSource` (contours or graphs), each walked by the standard
/// and the compact edge walker. Writes nothing before the first rewind.
template <bool useInternalUnits, class ItemSource, class StandardEdges, class CompactEdges>
class CustomEdgeSource final : public IVertexSource
{
public:
    explicit CustomEdgeSource(MStlBase& mesh) : _items(mesh) { Reset(); }

    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        return _position.TranslateStlBoundingBox(StlUtilities::GetStlBoundingBox(_items.GetStl()));
    }
    std::uint64_t GetVertexCountUpperBound() const override { return 2 * _items.GetEdgeCountUpperBound(); }
    void PrepareForExtraction() override { Reset(); }
    std::uint64_t ExtractVertices(void* buffer, unsigned long capacity) override
    {
        VertexP* vertices = static_cast<VertexP*>(buffer);
        unsigned long count = 0;
        while (_standard.HasEdgeLeft() && count + 2 <= capacity)
        {
            _standard.Write(vertices + count, _position);
            _standard.MoveToNextEdge();
            MoveToValidEdge();
            count += 2;
        }
        while (count + 2 <= capacity && _compact.HasEdgeLeft())
        {
            _compact.Write(vertices + count, _position);
            _compact.MoveToNextEdge();
            MoveToValidEdge();
            count += 2;
        }
        return count;
    }
    void CleanUpAfterExtraction() override {}

private:
    void Reset()
    {
        _items.Reset();
        _standard.Clear();
        _compact.Clear();
        if (!_items.HasContourLeft())
            return;
        ResetEdges();
        MoveToValidEdge();
    }
    void ResetEdges()
    {
        _standard.Reset(_items.GetCurrentContour(), _items.GetStl());
        _compact.Reset(_items.GetCurrentContour(), _items.GetStl());
    }
    void MoveToValidEdge()
    {
        while (_items.HasContourLeft())
        {
            if (_standard.HasEdgeLeft() || _compact.HasEdgeLeft())
                return;
            _items.MoveToNextContour();
            if (_items.HasContourLeft())
                ResetEdges();
        }
    }

    StlEdgePosition<useInternalUnits> _position;
    ItemSource _items;
    StandardEdges _standard;
    CompactEdges _compact;
};

} // namespace TrevSDK::Rendering::detail
