#include "MStlRawTriangleStorages.h"

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlSurface.h"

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
    _withColors = context.withColors;
    _held.clear();
    _running = true;
}

bool MStlRawTriangleTargetCompact::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&)
{
    _held.push_back(raw);
    return true;
}

void MStlRawTriangleTargetCompact::_Append(MStlRawTriangle const& raw, MStlColorMaskTriangles* colors)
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
    if (colors != nullptr && index < colors->GetSize())
        colors->SetInfo(index, _withColors ? raw.color : MStlColor());
}

void MStlRawTriangleTargetCompact::StopAddingTriangles()
{
    if (!_running)
        return;
    _running = false;
    // Clearing drops the sorted vertex set, so sharing is switched on afterwards.
    _storage->Clear();
    _storage->EnableVertexSharing(_storage->GetImportSharing());
    // The main colour mask: made for a run with colours; without colours an existing one gets undefined
    // entries, so that the new triangles do not show the colours of the content replaced.
    MStlColorMasks& masks = _mesh->GetColorMasks();
    MStlColorMaskTriangles* colors =
        _withColors ? masks.CreateMainTriangleColorMask() : masks.GetMainTriangleColorMask();
    MStlSurfaceList* main = _mesh->GetMainFeature();
    MStlSurface* first = main->GetNumSurfaces(false) > 0 ? main->GetSurface(0) : main->AddNewSurface(nullptr);
    _storage->StartAddingSurfaceTriangles(first);
    // Each held triangle is given back as soon as it is in the storage.
    while (!_held.empty())
    {
        _Append(_held.front(), colors);
        _held.pop_front();
    }
    std::deque<MStlRawTriangle>().swap(_held);
    _storage->EnableVertexSharing(false);
    _storage->UpdateParentBoundingBox();
}

void MStlRawTriangleTargetCompact::AbortAddingTriangles()
{
    _running = false;
    std::deque<MStlRawTriangle>().swap(_held);
}
