#include "MStlRawTriangleStorages.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/data/topology/MStlSurface.h"

namespace
{
std::string _ErrorOf(MStlOnDisk const& storage, char const* otherwise)
{
    return storage.GetError().empty() ? std::string(otherwise) : storage.GetError();
}
} // namespace

MStlRawTriangleSourceOnDisk::MStlRawTriangleSourceOnDisk(MStlBase const* mesh, MStlOnDisk& storage)
    : _mesh(mesh), _storage(&storage)
{
}

bool MStlRawTriangleSourceOnDisk::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    _error.clear();
    context.countKnown = true;
    context.numberOfTriangles = _storage->GetNumTriangles();
    // The storage's box is the extent of its vertices as stored (the mesh's cached extremes are not
    // computed for this storage); with a move still waiting in the transformation to world it is not
    // the extent of the corners given, so the box is then left unknown.
    if (_storage->GetNumVertices() > 0 && _mesh->GetPosition().GetTransformationToWorld().IsIdentity())
    {
        std::int64_t const* box = _storage->GetBoundingBox();
        context.box.valid = true;
        for (int axis = 0; axis < 3; ++axis)
        {
            context.box.min[axis] = static_cast<long>(box[axis]);
            context.box.max[axis] = static_cast<long>(box[axis + 3]);
        }
    }
    _surfaces.clear();
    _surface = 0;
    _inSurface = 0;
    _next = 0;
    _open = _storage->OpenRead();
    if (!_open)
    {
        _error = _ErrorOf(*_storage, "the on-disk storage cannot be opened for reading");
        return false;
    }
    _mesh->GetMainFeature()->_CollectSurfaces(_surfaces);
    if (!_surfaces.empty())
        _inSurface = _storage->StartGettingSurfaceTriangles(_surfaces[0]);
    return true;
}

bool MStlRawTriangleSourceOnDisk::_Fail()
{
    if (_error.empty())
        _error = _ErrorOf(*_storage, "the on-disk triangles cannot be read");
    _surface = _surfaces.size();
    return false;
}

bool MStlRawTriangleSourceOnDisk::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle&)
{
    if (!_open || _surface >= _surfaces.size())
        return false;
    while (_next >= _inSurface)
    {
        if (++_surface >= _surfaces.size())
            return false;
        _inSurface = _storage->StartGettingSurfaceTriangles(_surfaces[_surface]);
        _next = 0;
    }
    MStlSurface const* surface = _surfaces[_surface];
    unsigned long v[3];
    if (!_storage->GetSurfaceTriangle(static_cast<unsigned long>(_next), surface, v[0], v[1], v[2]))
        return _Fail();
    for (int i = 0; i < 3; ++i)
    {
        long x, y, z;
        // Transformations of an on-disk mesh wait in its transformation to world until it leaves the
        // storage; the corners are read through it, as every reader of the storage sees them.
        if (!_storage->GetVertex(v[i], x, y, z, true))
            return _Fail();
        raw.corners[i].Set(x, y, z);
    }
    ++_next;
    return true;
}

void MStlRawTriangleSourceOnDisk::StopGeneratingTriangles()
{
    if (!_open)
        return;
    _open = false;
    if (!_storage->Close() && _error.empty())
        _error = _ErrorOf(*_storage, "the on-disk storage failed while it was read");
}

MStlRawTriangleTargetOnDisk::MStlRawTriangleTargetOnDisk(MStlBase* mesh, MStlOnDisk& storage)
    : _mesh(mesh), _storage(&storage)
{
}

void MStlRawTriangleTargetOnDisk::_Fail()
{
    if (_error.empty())
        _error = _ErrorOf(*_storage, "the on-disk storage cannot take the triangles");
}

void MStlRawTriangleTargetOnDisk::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    _error.clear();
    _withColors = context.withColors;
    _nextVertex = 0;
    // The triangles go to the storage's spare files; the content they replace stays readable until
    // StopAddingTriangles commits them.
    _open = _storage->OpenWrite(false);
    if (!_open)
    {
        _Fail();
        return;
    }
    _storage->StartAddingVertices();
    MStlSurfaceList* main = _mesh->GetMainFeature();
    _madeSurface = main->GetNumSurfaces(false) > 0 ? nullptr : main->AddNewSurface(nullptr);
    MStlSurface* first = _madeSurface != nullptr ? _madeSurface : main->GetSurface(0);
    _storage->StartAddingSurfaceTriangles(first);
    if (_withColors)
        _storage->StartAddingTriangleColors();
}

bool MStlRawTriangleTargetOnDisk::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&)
{
    if (!_open || !_storage->IsGood())
    {
        _Fail();
        return false;
    }
    for (MMPoint3dIntegerTypes<long> const& c : raw.corners)
        _storage->AddVertex(c.x, c.y, c.z);
    unsigned long const n = static_cast<unsigned long>(_nextVertex);
    _storage->AddSurfaceTriangle(n, n + 1, n + 2);
    _nextVertex += 3;
    if (_withColors)
        _storage->AddColor(raw.color);
    if (_storage->IsGood())
        return true;
    _Fail();
    return false;
}

void MStlRawTriangleTargetOnDisk::StopAddingTriangles()
{
    if (!_open)
        return;
    _open = false;
    // The new content replaces the old one only when the storage took all of it; otherwise Close brings
    // the old content back and the mesh stays as it was.
    if (!_storage->IsGood() || !_storage->Close())
    {
        _storage->DiscardWrite();
        _RemoveMadeSurface();
        _Fail();
        return;
    }
    _madeSurface = nullptr;
    // The new triangles stand where the run put them: a transformation still waiting for the replaced
    // content must not move them.
    _mesh->GetPosition()._SetTransformationToWorld(MMTransformMatrix());
    // Everything cached about the geometry belongs to the replaced content.
    for (int field : {MStlValidity::Geometry, MStlValidity::Topology, MStlValidity::PointPositions,
                      MStlValidity::Extremes, MStlValidity::TriangleColors})
        _mesh->InvalidateField(field);
}

void MStlRawTriangleTargetOnDisk::AbortAddingTriangles()
{
    if (!_open)
        return;
    _open = false;
    _storage->DiscardWrite();
    _RemoveMadeSurface();
}

void MStlRawTriangleTargetOnDisk::_RemoveMadeSurface()
{
    // The content written before knows nothing of the surface the run made for its triangles.
    if (_madeSurface != nullptr)
        _mesh->GetMainFeature()->RemoveSurface(_madeSurface);
    _madeSurface = nullptr;
}
