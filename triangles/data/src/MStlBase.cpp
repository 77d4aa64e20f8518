/*
 * Builds and tears down a mesh and carries out its basic edits on surfaces, triangles and points.
 * The mesh holds its surfaces and helper objects through raw pointers, so both the constructor's
 * failure path and the destructor release them by hand. One flag decides whether points keep
 * arrays of their neighbouring triangles, and replacing a point uses those arrays when present and
 * scans the whole mesh otherwise.
 */
#include "triangles/data/MStlBase.h"

using MeshRegistry = MMapRegisteredObjects<MRegisteredID<MStlBase>, MStlBase>;

MStlBase::MStlBase() : _hybrid(this)
{
    SetMaskIndex(MStlBaseMasks::GetStlMasks()._GetNewIDLocked());
    try
    {
        _callbacks = new MStlCallbacks(this);
        _masks = new MStlBaseMasks(this);
        _pool = new MStlMemoryPool(this);
        _points = new MStlPointList(this);
        _colorMasks = new MStlColorMasks(this);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the helpers and the mask index are
        // given back here. The colour masks are created last and so never need deleting at this
        // point.
        delete _points;
        delete _pool;
        delete _masks;
        delete _callbacks;
        MStlBaseMasks::GetStlMasks()._ReleaseIDLocked(GetMaskIndex());
        throw;
    }
}

MStlBase::~MStlBase()
{
    // Listeners are told first, while the surfaces, points and masks still exist.
    _callbacks->_OnStlDestroy();
    for (auto it = _surfaces.rbegin(); it != _surfaces.rend(); ++it)
        delete *it;
    _surfaces.clear();
    delete _colorMasks;
    delete _points;
    delete _pool;
    delete _masks;
    MeshRegistry::GetObjectMap().UnregisterObject(this);
    delete _callbacks;
    MStlBaseMasks::GetStlMasks()._ReleaseIDLocked(GetMaskIndex());
}

MStlSurface* MStlBase::AddNewSurface()
{
    // The slot is reserved before the surface is created, so a failing push_back cannot leak one.
    // On failure the null slot is dropped again, because GetNumTriangles dereferences every entry.
    _surfaces.push_back(nullptr);
    try
    {
        _surfaces.back() = new MStlSurface(this);
    }
    catch (...)
    {
        _surfaces.pop_back();
        throw;
    }
    InvalidateField(MStlValidity::Geometry);
    InvalidateField(MStlValidity::Topology);
    return _surfaces.back();
}

unsigned long MStlBase::GetNumTriangles() const
{
    unsigned long n = 0;
    for (MStlSurface const* surface : _surfaces)
        n += surface->GetNumTriangles();
    return n;
}

MStlTriangle* MStlBase::AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2, unsigned long surface)
{
    // Fills the gap up to the index: index 2 on a mesh without surfaces creates surfaces 0, 1 and
    // 2.
    while (_surfaces.size() <= surface)
        AddNewSurface();
    auto* node = _surfaces[surface]->GetTriangleList().AddTriangle(p0, p1, p2);
    return node != nullptr ? &node->element : nullptr;
}

void MStlBase::RemoveTriangle(MStlTriangle* triangle)
{
    if (MStlTriangleList* list = triangle->GetOwnerList())
        list->RemoveTriangle(DListNodeOf(triangle));
}

void MStlBase::SetKeepNeighbourInfo(bool keep)
{
    if (keep == _keepNeighbourInfo)
        return;
    _keepNeighbourInfo = keep;
    if (!keep)
    {
        for (auto it = _points->Begin(); it != _points->End(); ++it)
            it->_AllocateNeighbours(0);
        return;
    }
    for (auto it = _points->Begin(); it != _points->End(); ++it)
    {
        it->SetTouched(true);
        // The array is sized from the old count before that count is zeroed; the pass below then
        // registers every triangle with its three corners afresh.
        it->_AllocateNeighbours(it->GetNumTriangles());
        it->_SetNumTriangles(0);
    }
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
            node->element.GetPoint(k)->_AddNeighbourTriangle(node, true);
    });
}

void MStlBase::ReplacePointByPoint(MStlPoint* replaced, MStlPoint* kept)
{
    if (replaced == kept)
        return;
    if (_keepNeighbourInfo)
    {
        // Takes the last neighbour each time, so the loop relies on every replacement lowering the
        // count of the replaced point.
        while (replaced->GetNumTriangles() > 0 && replaced->HasNeighbourArray())
            replaced->ReplaceByPointInTriangleElement(
                kept, replaced->GetNeighbour(replaced->GetNumTriangles() - 1));
    }
    else if (replaced->GetNumTriangles() > 0)
    {
        ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (node->element.GetPointIndex(replaced) >= 0)
                replaced->ReplaceByPointInTriangleElement(kept, node);
        });
    }
    if (_HasCallbacks(STL_EVENT_POINT_REPLACED_BY_POINT))
    {
        MStlCallBackEventParameters p;
        p.m_point = replaced;
        p.m_point2 = kept;
        _RaiseEvent(STL_EVENT_POINT_REPLACED_BY_POINT, p);
    }
}

void MStlBase::OptimiseMemory()
{
    _pool->Optimise(true, true);
    _masks->Optimise(true, true, true);
}

void MStlBase::_WidenExtremes(long x, long y, long z)
{
    for (M3DBoundingBox<long>* box : {&_extremes, &_extendedExtremes})
    {
        long const v[3] = {x, y, z};
        for (int a = 0; a < 3; ++a)
        {
            // Axis a keeps its minimum in slot 2a and its maximum in 2a + 1, so y uses slots 2 and
            // 3. Both tests run, since one point can move both bounds of an inverted box.
            if (v[a] < (*box)[2 * a])
                (*box)[2 * a] = v[a];
            if (v[a] > (*box)[2 * a + 1])
                (*box)[2 * a + 1] = v[a];
        }
    }
}
