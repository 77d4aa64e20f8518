/*
 * Gives out a mesh's triangles: one class passes its calls to the source made for the mesh's
 * storage, the other walks the standard storage's surfaces and their linked triangles itself.
 */
#include "triangles/io/MStlRawTriangleStlBase.h"

#include "MStlRawTriangleStorages.h"
#include "triangles/data/mesh/MStlBase.h"

// The storage state is looked at once, here; a mesh that changes its storage later needs a new
// source.
MStlRawTriangleSourceStlBase::MStlRawTriangleSourceStlBase(MStlBase const* mesh)
    : _mesh(mesh), _source(_CreateStorageSource(mesh))
{
}

bool MStlRawTriangleSourceStlBase::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    return _source && _source->StartGeneratingTriangles(context);
}

bool MStlRawTriangleSourceStlBase::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file)
{
    return _source && _source->GenerateTriangle(raw, file);
}

void MStlRawTriangleSourceStlBase::StopGeneratingTriangles()
{
    if (_source)
        _source->StopGeneratingTriangles();
}

std::string MStlRawTriangleSourceStlBase::GetStorageError() const
{
    // The cast gives null both without a source and for one that reports no storage errors; either
    // way the text is empty.
    auto const* run = dynamic_cast<IStlStorageRunErrors const*>(_source.get());
    return run != nullptr ? run->GetStorageError() : std::string();
}

MStlRawTriangleSourceStandard::MStlRawTriangleSourceStandard(MStlBase const* mesh) : _mesh(mesh) {}

// Afterwards either _current points to a triangle or no surface is left, which is why
// GenerateTriangle takes a null _current as the end.
void MStlRawTriangleSourceStandard::_SkipEmptySurfaces()
{
    while (_current == nullptr && _surface < _surfaces.size())
    {
        _current = _surfaces[_surface]->GetBeginTriangleConst();
        if (_current == nullptr)
            ++_surface;
    }
}

bool MStlRawTriangleSourceStandard::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    _surfaces.clear();
    _mesh->GetMainFeature()->_CollectSurfaces(_surfaces);
    context.numberOfTriangles = _mesh->GetMainFeature()->GetNumTriangles();
    context.countKnown = true;
    _surface = 0;
    _current = nullptr;
    _SkipEmptySurfaces();
    return true;
}

bool MStlRawTriangleSourceStandard::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle&)
{
    if (_current == nullptr)
        return false;
    MStlTriangle const& t = _current->element;
    for (int i = 0; i < 3; ++i)
        t.GetPoint(i)->Get(raw.corners[i]);
    _current = _current->next;
    if (_current == nullptr)
    {
        ++_surface;
        _SkipEmptySurfaces();
    }
    return true;
}
