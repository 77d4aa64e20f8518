/*
 * Gives the mesh's points, triangles, surfaces and edges temporary numbers and pointer arrays for
 * access by index. Both are counted: the first request builds them, later ones share them, and the
 * last release removes them, so each request needs its own release. Points and triangles carry
 * their number in the field that otherwise names their owning list, whereas surfaces and edges are
 * numbered in separate masks. The scope templates at the end pair request and release for callers
 * through Start and Stop.
 */
#include "triangles/data/mesh/MStlBaseIndexed.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <memory>
#include <vector>

namespace
{
// Nulls the caller's pointer as well, because other methods test it to learn whether the array or
// mask exists.
template <class T> void FreeArray(T*& array)
{
    delete array;
    array = nullptr;
}
} // namespace

MStlBaseIndexed::~MStlBaseIndexed()
{
    FreeArray(_surfaceArray);
    FreeArray(_pointArray);
    FreeArray(_triangleArray);
    FreeArray(_edgeArray);
    FreeArray(_surfaceNumbers);
    FreeArray(_edgeNumbers);
}

void MStlBaseIndexed::_SetPointIndices()
{
    // A nested request just raises the count and does not renumber, so points added since the
    // first request get no number from it.
    if (_pointNumbering++ != 0)
        return;
    std::uintptr_t i = 0;
    for (auto it = _mesh->GetPointList().Begin(); it != _mesh->GetPointList().End(); ++it)
        it->_SetOwner(MStlPoint::OWNER_SEQUENCE_NUMBER, i++);
}

void MStlBaseIndexed::_ResetPointIndices()
{
    // A release without a matching request is ignored instead of taking the count below zero.
    if (_pointNumbering == 0 || --_pointNumbering != 0)
        return;
    MStlPointList* list = &_mesh->GetPointList();
    // The numbers overwrote each point's link to its list, so the link is put back here.
    for (auto it = list->Begin(); it != list->End(); ++it)
        it->_SetOwnerPointList(list);
}

void MStlBaseIndexed::_SetTriangleIndices()
{
    if (_triangleNumbering++ != 0)
        return;
    // With an array present, a triangle's number is its position there, whatever the mesh order is
    // now. The array must therefore be created and filled before numbering starts if the two are
    // to agree.
    if (_triangleArray != nullptr)
    {
        for (unsigned long i = 0; i < _triangleArray->size(); ++i)
            (*_triangleArray)[i]->_SetOwner(6, i);
        return;
    }
    // Without an array, triangles are numbered in the order in which the mesh visits them, which
    // is also the order used to fill the array.
    std::uintptr_t i = 0;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { node->element._SetOwner(6, i++); });
}

void MStlBaseIndexed::_ResetTriangleIndices()
{
    if (_triangleNumbering == 0 || --_triangleNumbering != 0)
        return;
    // The old owners were not saved. They are found again by walking the surfaces and giving each
    // triangle the address of the list that holds it now.
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
    {
        MStlTriangleList& list = surface->GetTriangleList();
        for (auto* node = list.GetHead(); node != nullptr; node = node->next)
            node->element._SetOwner(0, reinterpret_cast<std::uintptr_t>(&list));
    }
}

void MStlBaseIndexed::_SetSurfaceIndices()
{
    if (_surfaceNumbering++ != 0)
        return;
    try
    {
        _surfaceNumbers = new MDataMask<MStlSurface, unsigned long>(_mesh->GetMasks(), 0ul);
    }
    catch (...)
    {
        // The count was raised before the mask existed. Without this step the next request would
        // take the numbering as done and find no mask.
        --_surfaceNumbering;
        throw;
    }
    if (_surfaceArray != nullptr)
    {
        for (unsigned long i = 0; i < _surfaceArray->size(); ++i)
            _surfaceNumbers->SetInfo(*(*_surfaceArray)[i], i);
        return;
    }
    for (unsigned long s = 0; s < _mesh->GetNumSurfaces(); ++s)
        _surfaceNumbers->SetInfo(*_mesh->GetSurface(s), s);
}

void MStlBaseIndexed::_ResetSurfaceIndices()
{
    if (_surfaceNumbering == 0 || --_surfaceNumbering != 0)
        return;
    // The numbers live only in the mask, so nothing has to be restored on the surfaces themselves.
    FreeArray(_surfaceNumbers);
}

void MStlBaseIndexed::_SetEdgeIndices()
{
    if (_edgeNumbering++ != 0)
        return;
    try
    {
        _edgeNumbers = new MDataMask<MStlGraphEdge, unsigned long>(_mesh->GetMasks(), 0ul);
    }
    catch (...)
    {
        // Takes the request back, as for surfaces, so that a later call tries to create the mask
        // again.
        --_edgeNumbering;
        throw;
    }
    if (_edgeArray != nullptr)
    {
        for (unsigned long i = 0; i < _edgeArray->size(); ++i)
            _edgeNumbers->SetInfo(*(*_edgeArray)[i], i);
        return;
    }
    // Without an array: graphs in the graph iterator's order, each graph's edges in list order.
    unsigned long i = 0;
    for (auto it = MStlIteratorStlEdge::Begin(_mesh); it; ++it)
        _edgeNumbers->SetInfo(*it, i++);
}

void MStlBaseIndexed::_ResetEdgeIndices()
{
    if (_edgeNumbering == 0 || --_edgeNumbering != 0)
        return;
    FreeArray(_edgeNumbers);
}

unsigned long MStlBaseIndexed::GetIndexOfSurface(MStlSurface const* surface) const
{
    // Without a numbering the result is 0, which is also the number of the first surface; callers
    // need an active numbering to rely on it.
    return _surfaceNumbers != nullptr ? _surfaceNumbers->GetInfo(*surface) : 0;
}

unsigned long MStlBaseIndexed::GetIndexOfEdge(MStlGraphEdge const* edge) const
{
    // Here a missing numbering gives 4294967295 rather than 0, so it does not look like the first
    // edge.
    return _edgeNumbers != nullptr ? _edgeNumbers->GetInfo(*edge) : 4294967295ul;
}

void MStlBaseIndexed::SetIndexOfEdge(MStlGraphEdge* edge, unsigned long index)
{
    if (_edgeNumbers != nullptr)
        _edgeNumbers->SetInfo(*edge, index);
}

// Keeps an existing array, and the numbering if there is one, in step with a new edge: added to an
// array of 5, it gets number 5. Without an array nothing is recorded, even while edges are
// numbered.
void MStlBaseIndexed::AddEdge(MStlGraphEdge* edge)
{
    if (_edgeArray == nullptr)
        return;
    _edgeArray->push_back(edge);
    if (_edgeNumbers != nullptr)
        _edgeNumbers->SetInfo(*edge, _edgeArray->size() - 1);
}

bool MStlBaseIndexed::_CreatePointArray(bool fill)
{
    // When the array already exists, fill is not looked at: the caller shares what the first
    // request made, whether it was filled or left empty.
    if (_pointArrays++ != 0)
        return true;
    auto array = std::make_unique<MBlockArray<MStlPoint*>>();
    if (fill)
        for (auto it = _mesh->GetPointList().Begin(); it != _mesh->GetPointList().End(); ++it)
            array->push_back(&*it);
    _pointArray = array.release();
    return true;
}

bool MStlBaseIndexed::_CreateTriangleArray(bool fill)
{
    if (_triangleArrays++ != 0)
        return true;
    auto array = std::make_unique<MBlockArray<MStlTriangle*>>();
    if (fill)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { array->push_back(&node->element); });
    _triangleArray = array.release();
    return true;
}

bool MStlBaseIndexed::_CreateSurfaceArray(bool fill)
{
    if (_surfaceArrays++ != 0)
        return true;
    auto array = std::make_unique<MBlockArray<MStlSurface*>>();
    // Same order as the numbering without an array, so position s holds the surface numbered s as
    // long as the surfaces do not change in between.
    if (fill)
        for (unsigned long s = 0; s < _mesh->GetNumSurfaces(); ++s)
            array->push_back(_mesh->GetSurface(s));
    _surfaceArray = array.release();
    return true;
}

bool MStlBaseIndexed::_CreateEdgeArray(bool fill)
{
    if (_edgeArrays++ != 0)
        return true;
    auto array = std::make_unique<MBlockArray<MStlGraphEdge*>>();
    // Graphs in the graph iterator's order, each graph's edges in list order.
    if (fill)
        for (auto it = MStlIteratorStlEdge::Begin(_mesh); it; ++it)
            array->push_back(&*it);
    _edgeArray = array.release();
    return true;
}

void MStlBaseIndexed::_DeletePointArray()
{
    // Deletes the array with its last user; a surplus call does nothing.
    if (_pointArrays != 0 && --_pointArrays == 0)
        FreeArray(_pointArray);
}

void MStlBaseIndexed::_DeleteTriangleArray()
{
    if (_triangleArrays != 0 && --_triangleArrays == 0)
        FreeArray(_triangleArray);
}

void MStlBaseIndexed::_DeleteSurfaceArray()
{
    if (_surfaceArrays != 0 && --_surfaceArrays == 0)
        FreeArray(_surfaceArray);
}

void MStlBaseIndexed::_DeleteEdgeArray()
{
    if (_edgeArrays != 0 && --_edgeArrays == 0)
        FreeArray(_edgeArray);
}

// Walks the list from its start, so it needs neither array nor numbering but takes time in
// proportion to the index. With 3 points, index 2 gives the last one and index 3 gives null.
MStlPoint* MStlBaseIndexed::FindPointWithIndex(unsigned long i) const
{
    auto it = _mesh->GetPointList().Begin();
    for (; it != _mesh->GetPointList().End() && i > 0; ++it)
        --i;
    return it != _mesh->GetPointList().End() ? &*it : nullptr;
}

MStlTriangle* MStlBaseIndexed::FindTriangleWithIndex(unsigned long i) const
{
    MStlTriangle* found = nullptr;
    unsigned long n = 0;
    // The visit does not stop at the match, so each call goes through all triangles; an index past
    // the last one leaves the result null.
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (n++ == i)
            found = &node->element;
    });
    return found;
}

// The scope keeps just a pointer, so the mesh must still exist when Start or Stop is called. The
// last argument is not used.
template <void (MStlBaseIndexed::*Set)(), void (MStlBaseIndexed::*Reset)()>
MStlBaseNumberingScope<Set, Reset>::MStlBaseNumberingScope(MStlBase* mesh, bool start, bool) : _mesh(mesh)
{
    if (start)
        Start();
}

template <void (MStlBaseIndexed::*Set)(), void (MStlBaseIndexed::*Reset)()>
void MStlBaseNumberingScope<Set, Reset>::Start()
{
    // One scope holds at most one request, however often Start is called.
    if (_active)
        return;
    (_mesh->GetIndexed().*Set)();
    // Set only after the request succeeded: if it throws, the scope stays inactive and Stop will
    // not release a count it does not hold.
    _active = true;
}

template <void (MStlBaseIndexed::*Set)(), void (MStlBaseIndexed::*Reset)()>
void MStlBaseNumberingScope<Set, Reset>::Stop()
{
    if (!_active)
        return;
    // Cleared before the release, so a repeated Stop cannot release a request that belongs to
    // another scope.
    _active = false;
    (_mesh->GetIndexed().*Reset)();
}

template <bool (MStlBaseIndexed::*Create)(bool), void (MStlBaseIndexed::*Delete)()>
MStlBaseIndexedAccessScope<Create, Delete>::MStlBaseIndexedAccessScope(MStlBase* mesh, bool start, bool fill)
    : _mesh(mesh)
{
    if (start)
        Start(fill);
}

// Here fill matters only when this scope makes the first request for the array.
template <bool (MStlBaseIndexed::*Create)(bool), void (MStlBaseIndexed::*Delete)()>
void MStlBaseIndexedAccessScope<Create, Delete>::Start(bool fill)
{
    if (_active)
        return;
    (_mesh->GetIndexed().*Create)(fill);
    _active = true;
}

template <bool (MStlBaseIndexed::*Create)(bool), void (MStlBaseIndexed::*Delete)()>
void MStlBaseIndexedAccessScope<Create, Delete>::Stop()
{
    if (!_active)
        return;
    _active = false;
    (_mesh->GetIndexed().*Delete)();
}

// The template members are defined in this source file, so other files can link only against the
// combinations instantiated here. A new kind of numbering or array needs its own line.
template class MStlBaseNumberingScope<&MStlBaseIndexed::_SetPointIndices,
                                      &MStlBaseIndexed::_ResetPointIndices>;
template class MStlBaseNumberingScope<&MStlBaseIndexed::_SetTriangleIndices,
                                      &MStlBaseIndexed::_ResetTriangleIndices>;
template class MStlBaseNumberingScope<&MStlBaseIndexed::_SetSurfaceIndices,
                                      &MStlBaseIndexed::_ResetSurfaceIndices>;
template class MStlBaseNumberingScope<&MStlBaseIndexed::_SetEdgeIndices, &MStlBaseIndexed::_ResetEdgeIndices>;
template class MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreatePointArray,
                                          &MStlBaseIndexed::_DeletePointArray>;
template class MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateTriangleArray,
                                          &MStlBaseIndexed::_DeleteTriangleArray>;
template class MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateSurfaceArray,
                                          &MStlBaseIndexed::_DeleteSurfaceArray>;
template class MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateEdgeArray,
                                          &MStlBaseIndexed::_DeleteEdgeArray>;
