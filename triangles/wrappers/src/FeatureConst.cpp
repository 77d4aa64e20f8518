/*
 * Walks, counts and tests the triangles of a feature together with its sub-features. The iterator
 * base collects the surfaces once, at construction, and then moves from one surface's triangle
 * list to the next, skipping empty ones. FeatureInside climbs from a triangle's surface towards
 * the root instead, while the count recurses downwards.
 */
#include "triangles/wrappers/FeatureConst.h"

namespace TrevMesh::StlBase::Handle
{

FeatureTriangleIteratorCommon::FeatureTriangleIteratorCommon(MStlFeature const* feature, bool atEnd)
    : _feature(feature)
{
    auto surfaces = std::make_shared<std::vector<MStlSurface*>>();
    if (feature != nullptr)
        feature->_CollectSurfaces(*surfaces);
    // The list is a snapshot: surfaces added to the feature later are not met by this iterator.
    _surfaces = std::move(surfaces);
    // The end position is a null element with _surface one past the last index; a feature without
    // triangles begins there too.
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
    // From the end, _surface equals the size, so it is lowered before it is used as an index.
    // Stepping back from the first triangle leaves a null element and _surface 0.
    while (_element == nullptr && _surface > 0)
    {
        --_surface;
        _element = (*_surfaces)[_surface]->GetTriangleList().GetTail();
    }
}

// Remembers the last surface found inside and the last found outside, so a run of triangles from
// one surface climbs the tree once. The remembered answers hold only while the feature tree keeps
// its shape.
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
    return _item != nullptr ? _item->GetStl() : nullptr;
}

std::string FeatureConst::GetName() const
{
    char const* name = _item != nullptr ? _item->GetName() : nullptr;
    return name != nullptr ? name : "";
}

unsigned long FeatureConst::_GetNumberOfTrianglesDeep(MStlFeature const* feature)
{
    if (feature == nullptr)
        return 0;
    unsigned long n = 0;
    for (unsigned long i = 0; i < feature->GetNumSurfaces(false); ++i)
        n += feature->GetSurface(i)->GetNumTriangles();
    // The loop above takes just this feature's own surfaces; deeper ones are added here, once
    // each.
    for (unsigned long i = 0; i < feature->GetNumFeatures(false); ++i)
        n += _GetNumberOfTrianglesDeep(feature->GetFeature(i));
    return n;
}

unsigned long FeatureConst::GetNumberOfTriangles() const
{
    return _GetNumberOfTrianglesDeep(_item);
}

} // namespace TrevMesh::StlBase::Handle
