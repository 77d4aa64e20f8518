#include "MStlRawTriangleStorages.h"

#include "triangles/data/MStlBase.h"
#include "triangles/data/MStlColorMasks.h"
#include "triangles/data/MStlCompactHybrid.h"
#include "triangles/data/MStlSurface.h"

MStlRawTriangleSourceCompact::MStlRawTriangleSourceCompact(MStlBase const* mesh,
                                                           MStlCompactHybrid const& storage)
    : _mesh(mesh), _storage(&storage)
{
}

bool MStlRawTriangleSourceCompact::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    _count = _storage->GetNumTriangles();
    _next = 0;
    context.numberOfTriangles = _count;
    context.countKnown = true;
    return true;
}

bool MStlRawTriangleSourceCompact::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle&)
{
    if (_next >= _count)
        return false;
    MStlCompact::MTriangle const& t = _storage->GetTriangle(static_cast<unsigned long>(_next));
    for (int i = 0; i < 3; ++i)
    {
        MStlCompact::MVertex const* v = t.corners[i];
        raw.corners[i].Set(static_cast<long>(v->x), static_cast<long>(v->y), static_cast<long>(v->z));
    }
    ++_next;
    return true;
}

MStlRawTriangleTargetCompact::MStlRawTriangleTargetCompact(MStlBase* mesh, MStlCompactHybrid& storage)
    : _mesh(mesh), _storage(&storage)
{
}

void MStlRawTriangleTargetCompact::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    // Clearing drops the sorted vertex set, so sharing is switched on afterwards.
    _storage->Clear();
    _storage->EnableVertexSharing(_storage->GetImportSharing());
    _withColors = context.withColors;
    MStlColorMasks& masks = _mesh->GetColorMasks();
    _colors = _withColors ? masks.CreateMainTriangleColorMask() : masks.GetMainTriangleColorMask();
    MStlSurfaceList* main = _mesh->GetMainFeature();
    MStlSurface* first = main->GetNumSurfaces(false) > 0 ? main->GetSurface(0) : main->AddNewSurface(nullptr);
    _storage->StartAddingSurfaceTriangles(first);
}

bool MStlRawTriangleTargetCompact::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&)
{
    unsigned long v[3];
    for (int i = 0; i < 3; ++i)
    {
        // Without the sorted set the storage adds a vertex of its own and marks its vertices as not
        // shared; with it, an existing vertex of equal coordinates is reused.
        MMPoint3dIntegerTypes<long> const& c = raw.corners[i];
        v[i] = _storage->AddVertex(c.x, c.y, c.z);
    }
    unsigned long const index = _storage->AddTriangle(v[0], v[1], v[2]);
    if (_colors != nullptr && index < _colors->GetSize())
        _colors->SetInfo(index, _withColors ? raw.color : MStlColor());
    return true;
}

void MStlRawTriangleTargetCompact::StopAddingTriangles()
{
    _storage->EnableVertexSharing(false);
    _storage->UpdateParentBoundingBox();
}
