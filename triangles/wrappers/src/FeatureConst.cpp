#include "triangles/wrappers/FeatureConst.h"

namespace TrevMesh::StlBase::Handle
{

FeatureTriangleIteratorCommon::FeatureTriangleIteratorCommon(MStlFeature const* feature, bool atEnd)
    : _feature(feature)
{
    auto surfaces = std::make_shared<std::vector<MStlSurface*>>();
    if (feature != nullptr)
        feature->_CollectSurfaces(*surfaces);
    _surfaces = std::move(surfaces);
    _surface = _surfaces->size();
    if (atEnd)
        return;
    for (std::size_t i = 0; i < _surfaces->size(); ++i)
        if ((*_surfaces)[i]->GetBeginTriangleConst() != nullptr)
        {
            _surface = i;
            _element = (*_surfaces)[i]->GetBeginTriangleConst();
            return;
        }
}

void FeatureTriangleIteratorCommon::Next()
{
    if (_element == nullptr)
        return;
    _element = _element->next;
    while (_element == nullptr && ++_surface < _surfaces->size())
        _element = (*_surfaces)[_surface]->GetBeginTriangleConst();
}

void FeatureTriangleIteratorCommon::Previous()
{
    if (_element != nullptr)
        _element = _element->previous;
    while (_element == nullptr && _surface > 0)
    {
        --_surface;
        _element = (*_surfaces)[_surface]->GetTriangleList().GetTail();
    }
}

bool FeatureInside::operator()(MStlTriangle const* t) const
{
    MStlSurface const* surface = t->GetSurface();
    if (surface == nullptr || item == nullptr)
        return false;
    if (surface == inside)
        return true;
    if (surface == outside)
        return false;
    for (MStlFeature const* f = surface->GetParentFeature(); f != nullptr; f = f->GetParentFeature())
        if (f == item)
        {
            inside = surface;
            return true;
        }
    outside = surface;
    return false;
}

MStlBase const* FeatureConst::GetMeshContainerConst() const
{
    return _feature != nullptr ? _feature->GetStl() : nullptr;
}

std::string FeatureConst::GetName() const
{
    char const* name = _feature != nullptr ? _feature->GetName() : nullptr;
    return name != nullptr ? name : "";
}

unsigned long FeatureConst::_GetNumberOfTrianglesDeep(MStlFeature const* feature)
{
    if (feature == nullptr)
        return 0;
    unsigned long n = 0;
    for (unsigned long i = 0; i < feature->GetNumSurfaces(false); ++i)
        n += feature->GetSurface(i)->GetNumTriangles();
    for (unsigned long i = 0; i < feature->GetNumFeatures(false); ++i)
        n += _GetNumberOfTrianglesDeep(feature->GetFeature(i));
    return n;
}

unsigned long FeatureConst::GetNumberOfTriangles() const
{
    return _GetNumberOfTrianglesDeep(_feature);
}

unsigned long FeatureConst::GetNumberOfVertices() const
{
    unsigned long n = 0;
    for (auto it = BeginVertex(), end = EndVertex(); it != end; ++it)
        ++n;
    return n;
}

FeatureConst::TriangleIterator FeatureConst::BeginTriangle() const
{
    return TriangleIterator(FeatureTriangleIteratorCommon(_feature, false));
}

FeatureConst::TriangleIterator FeatureConst::EndTriangle() const
{
    return TriangleIterator(FeatureTriangleIteratorCommon(_feature, true));
}

FeatureConst::VertexIterator FeatureConst::BeginVertex() const
{
    FeatureTriangleIteratorCommon const end(_feature, true);
    VertexIterator it(_feature, FeatureTriangleIteratorCommon(_feature, false), end, 0);
    if (!it._IsAcceptable())
        ++it;
    return it;
}

FeatureConst::VertexIterator FeatureConst::EndVertex() const
{
    FeatureTriangleIteratorCommon const end(_feature, true);
    return VertexIterator(_feature, end, end, 0);
}

FeatureConst::EdgeIterator FeatureConst::BeginEdge() const
{
    FeatureTriangleIteratorCommon const end(_feature, true);
    EdgeIterator it(_feature, FeatureTriangleIteratorCommon(_feature, false), end, 0);
    if (!it._IsAcceptable())
        ++it;
    return it;
}

FeatureConst::EdgeIterator FeatureConst::EndEdge() const
{
    FeatureTriangleIteratorCommon const end(_feature, true);
    return EdgeIterator(_feature, end, end, 0);
}

FeatureConst::Vertex2TriangleIterator FeatureConst::BeginVertex2Triangle(Vertex const& v) const
{
    Vertex2TriangleIterator it(_feature, v.point, nullptr, 0);
    it._SeekFirst();
    return it;
}

FeatureConst::Vertex2TriangleIterator FeatureConst::EndVertex2Triangle(Vertex const& v) const
{
    return Vertex2TriangleIterator(_feature, v.point, nullptr,
                                   static_cast<unsigned short>(Detail::NumNeighbours(v.point)));
}

FeatureConst::Vertex2EdgeIterator FeatureConst::BeginVertex2Edge(Vertex const& v) const
{
    Vertex2EdgeIterator it(_feature, v.point, 0, 3);
    it._SeekFirst();
    return it;
}

FeatureConst::Vertex2EdgeIterator FeatureConst::EndVertex2Edge(Vertex const& v) const
{
    return Vertex2EdgeIterator(_feature, v.point, static_cast<unsigned short>(Detail::NumNeighbours(v.point)),
                               3);
}

namespace
{
// The endpoint with fewer neighbour triangles first (the edge's first endpoint on a tie).
std::pair<MStlPoint const*, MStlPoint const*> ScanOrder(Edge const& e)
{
    if (Detail::NumNeighbours(e.second) < Detail::NumNeighbours(e.first))
        return {e.second, e.first};
    return {e.first, e.second};
}
} // namespace

FeatureConst::Edge2TriangleIterator FeatureConst::BeginEdge2Triangle(Edge const& e) const
{
    auto const [scanned, other] = ScanOrder(e);
    Edge2TriangleIterator it(_feature, scanned, other, 0);
    it._SeekFirst();
    return it;
}

FeatureConst::Edge2TriangleIterator FeatureConst::EndEdge2Triangle(Edge const& e) const
{
    auto const [scanned, other] = ScanOrder(e);
    return Edge2TriangleIterator(_feature, scanned, other,
                                 static_cast<unsigned short>(Detail::NumNeighbours(scanned)));
}

} // namespace TrevMesh::StlBase::Handle
