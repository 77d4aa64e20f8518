#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MBlockArray.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <cstdint>

class MStlBase;
class MStlPoint;
class MStlTriangle;
class MStlSurface;

// Numbering and indexed access of a mesh's points, triangles, surfaces and graph edges, reference-counted
// so that nested scopes share one numbering and one array. Points and triangles carry their number in
// their owner field (owner kind 6); surfaces and edges get theirs in a data mask that exists while the
// numbering does. Numbers and arrays reflect the mesh at the first start.
class MStlBaseIndexed
{
public:
    explicit MStlBaseIndexed(MStlBase* mesh) : _mesh(mesh) {}
    // Frees what open scopes still hold.
    ~MStlBaseIndexed();
    MStlBaseIndexed(MStlBaseIndexed const&) = delete;
    MStlBaseIndexed& operator=(MStlBaseIndexed const&) = delete;

    // Numbering, in matching pairs. Starting numbers only when the count was 0; ending restores only when
    // it drops to 0. Triangles, surfaces and edges are numbered by array position while their array exists.
    void _SetPointIndices();
    void _ResetPointIndices();
    void _SetTriangleIndices();
    void _ResetTriangleIndices();
    void _SetSurfaceIndices();
    void _ResetSurfaceIndices();
    void _SetEdgeIndices();
    void _ResetEdgeIndices();

    // Arrays from number to element, in matching pairs; with fill, every element is appended in order,
    // without it the array starts empty and is filled by its user. Always true.
    bool _CreatePointArray(bool fill);
    bool _CreateTriangleArray(bool fill);
    bool _CreateSurfaceArray(bool fill);
    bool _CreateEdgeArray(bool fill);
    void _DeletePointArray();
    void _DeleteTriangleArray();
    void _DeleteSurfaceArray();
    void _DeleteEdgeArray();

    // The arrays (null outside indexed access).
    MBlockArray<MStlPoint*>* GetPointArray() const { return _pointArray; }
    MBlockArray<MStlTriangle*>* GetTriangleArray() const { return _triangleArray; }
    MBlockArray<MStlSurface*>* GetSurfaceArray() const { return _surfaceArray; }
    MBlockArray<MStlGraphEdge*>* GetEdgeArray() const { return _edgeArray; }

    // A surface's number (0 outside surface numbering).
    unsigned long GetIndexOfSurface(MStlSurface const* surface) const;
    // An edge's number; 4294967295 outside edge numbering.
    unsigned long GetIndexOfEdge(MStlGraphEdge const* edge) const;
    // Writes an edge's number (edge numbering must be active).
    void SetIndexOfEdge(MStlGraphEdge* edge, unsigned long index);
    bool _GetEdgeIndicesAreSet() const { return _edgeNumbering != 0; }
    bool _GetTriangleIndicesAreSet() const { return _triangleNumbering != 0; }
    bool _GetEdgeArrayExists() const { return _edgeArray != nullptr; }
    // Appends a new edge to the edge array; numbered by its position while edge numbering is active.
    void AddEdge(MStlGraphEdge* edge);

    // The point i steps from the head of the point list / the triangle i steps into the mesh order; null
    // when i is not below the count.
    MStlPoint* FindPointWithIndex(unsigned long i) const;
    MStlTriangle* FindTriangleWithIndex(unsigned long i) const;
    void _Reset() {}

private:
    MStlBase* _mesh;
    std::int64_t _surfaceNumbering = 0, _surfaceArrays = 0, _pointNumbering = 0, _pointArrays = 0;
    std::int64_t _triangleArrays = 0, _triangleNumbering = 0, _edgeArrays = 0, _edgeNumbering = 0;
    MBlockArray<MStlSurface*>* _surfaceArray = nullptr;
    MBlockArray<MStlPoint*>* _pointArray = nullptr;
    MBlockArray<MStlTriangle*>* _triangleArray = nullptr;
    MBlockArray<MStlGraphEdge*>* _edgeArray = nullptr;
    MDataMask<MStlSurface, unsigned long>* _surfaceNumbers = nullptr;
    MDataMask<MStlGraphEdge, unsigned long>* _edgeNumbers = nullptr;
};

// Scope objects: each starts its kind when asked (at construction with start) and ends it at Stop or
// destruction at the latest; starting or stopping twice changes the count once.
template <void (MStlBaseIndexed::*Set)(), void (MStlBaseIndexed::*Reset)()> class MStlBaseNumberingScope
{
public:
    MStlBaseNumberingScope(MStlBase* mesh, bool start = true, bool fill = false);
    ~MStlBaseNumberingScope() { Stop(); }
    MStlBaseNumberingScope(MStlBaseNumberingScope const&) = delete;
    MStlBaseNumberingScope& operator=(MStlBaseNumberingScope const&) = delete;
    void Start();
    void Stop();

private:
    MStlBase* _mesh;
    bool _active = false;
};

template <bool (MStlBaseIndexed::*Create)(bool), void (MStlBaseIndexed::*Delete)()>
class MStlBaseIndexedAccessScope
{
public:
    MStlBaseIndexedAccessScope(MStlBase* mesh, bool start = true, bool fill = true);
    ~MStlBaseIndexedAccessScope() { Stop(); }
    MStlBaseIndexedAccessScope(MStlBaseIndexedAccessScope const&) = delete;
    MStlBaseIndexedAccessScope& operator=(MStlBaseIndexedAccessScope const&) = delete;
    void Start(bool fill);
    void Stop();

private:
    MStlBase* _mesh;
    bool _active = false;
};

using MStlBaseSetPointIndices =
    MStlBaseNumberingScope<&MStlBaseIndexed::_SetPointIndices, &MStlBaseIndexed::_ResetPointIndices>;
using MStlBaseSetTriangleIndices =
    MStlBaseNumberingScope<&MStlBaseIndexed::_SetTriangleIndices, &MStlBaseIndexed::_ResetTriangleIndices>;
using MStlBaseSetSurfaceIndices =
    MStlBaseNumberingScope<&MStlBaseIndexed::_SetSurfaceIndices, &MStlBaseIndexed::_ResetSurfaceIndices>;
using MStlBaseSetEdgeIndices =
    MStlBaseNumberingScope<&MStlBaseIndexed::_SetEdgeIndices, &MStlBaseIndexed::_ResetEdgeIndices>;
using MStlBasePointIndexedAccess =
    MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreatePointArray, &MStlBaseIndexed::_DeletePointArray>;
using MStlBaseTriangleIndexedAccess = MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateTriangleArray,
                                                                 &MStlBaseIndexed::_DeleteTriangleArray>;
using MStlBaseSurfaceIndexedAccess =
    MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateSurfaceArray, &MStlBaseIndexed::_DeleteSurfaceArray>;
using MStlBaseEdgeIndexedAccess =
    MStlBaseIndexedAccessScope<&MStlBaseIndexed::_CreateEdgeArray, &MStlBaseIndexed::_DeleteEdgeArray>;
