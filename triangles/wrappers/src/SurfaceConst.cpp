#include "triangles/wrappers/SurfaceConst.h"

namespace TrevMesh::StlBase::Handle
{

std::string SurfaceConst::GetName() const
{
    char const* name = _surface != nullptr ? _surface->GetName() : nullptr;
    return name != nullptr ? name : "";
}

unsigned long SurfaceConst::GetNumberOfVertices() const
{
    unsigned long n = 0;
    for (auto it = BeginVertex(), end = EndVertex(); it != end; ++it)
        ++n;
    return n;
}

SurfaceConst::TriangleIterator SurfaceConst::BeginTriangle() const
{
    return TriangleIterator(
        SurfaceTrianglePosition(_surface, _surface != nullptr ? _surface->GetBeginTriangleConst() : nullptr));
}

SurfaceConst::TriangleIterator SurfaceConst::EndTriangle() const
{
    return TriangleIterator(SurfaceTrianglePosition(_surface, nullptr));
}

SurfaceConst::VertexIterator SurfaceConst::BeginVertex() const
{
    SurfaceTrianglePosition const end(_surface, nullptr);
    VertexIterator it(
        _surface,
        SurfaceTrianglePosition(_surface, _surface != nullptr ? _surface->GetBeginTriangleConst() : nullptr),
        end, 0);
    if (!it._IsAcceptable())
        ++it;
    return it;
}

SurfaceConst::VertexIterator SurfaceConst::EndVertex() const
{
    SurfaceTrianglePosition const end(_surface, nullptr);
    return VertexIterator(_surface, end, end, 0);
}

SurfaceConst::EdgeIterator SurfaceConst::BeginEdge() const
{
    SurfaceTrianglePosition const end(_surface, nullptr);
    EdgeIterator it(
        _surface,
        SurfaceTrianglePosition(_surface, _surface != nullptr ? _surface->GetBeginTriangleConst() : nullptr),
        end, 0);
    if (!it._IsAcceptable())
        ++it;
    return it;
}

SurfaceConst::EdgeIterator SurfaceConst::EndEdge() const
{
    SurfaceTrianglePosition const end(_surface, nullptr);
    return EdgeIterator(_surface, end, end, 0);
}

SurfaceConst::Vertex2TriangleIterator SurfaceConst::BeginVertex2Triangle(Vertex v) const
{
    Vertex2TriangleIterator it(_surface, v.point, nullptr, 0);
    it._SeekFirst();
    return it;
}

SurfaceConst::Vertex2TriangleIterator SurfaceConst::EndVertex2Triangle(Vertex v) const
{
    return Vertex2TriangleIterator(_surface, v.point, nullptr,
                                   static_cast<unsigned short>(Detail::NumNeighbours(v.point)));
}

SurfaceConst::Vertex2EdgeIterator SurfaceConst::BeginVertex2Edge(Vertex v) const
{
    Vertex2EdgeIterator it(_surface, v.point, 0, 3);
    it._SeekFirst();
    return it;
}

SurfaceConst::Vertex2EdgeIterator SurfaceConst::EndVertex2Edge(Vertex v) const
{
    return Vertex2EdgeIterator(_surface, v.point, static_cast<unsigned short>(Detail::NumNeighbours(v.point)),
                               3);
}

namespace
{
// The endpoint with fewer neighbour triangles first (the edge's first endpoint on a tie).
std::pair<MStlPoint const*, MStlPoint const*> ScanOrder(Edge e)
{
    if (Detail::NumNeighbours(e.second) < Detail::NumNeighbours(e.first))
        return {e.second, e.first};
    return {e.first, e.second};
}
} // namespace

SurfaceConst::Edge2TriangleIterator SurfaceConst::BeginEdge2Triangle(Edge e) const
{
    auto const [scanned, other] = ScanOrder(e);
    Edge2TriangleIterator it(_surface, scanned, other, 0);
    it._SeekFirst();
    return it;
}

SurfaceConst::Edge2TriangleIterator SurfaceConst::EndEdge2Triangle(Edge e) const
{
    auto const [scanned, other] = ScanOrder(e);
    return Edge2TriangleIterator(_surface, scanned, other,
                                 static_cast<unsigned short>(Detail::NumNeighbours(scanned)));
}

} // namespace TrevMesh::StlBase::Handle
