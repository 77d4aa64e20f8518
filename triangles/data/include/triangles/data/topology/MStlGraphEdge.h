#pragma once

#include "triangles/data/masks/MDataMask.h"

class MStlBase;
class MStlPoint;
class MStlGraph;
class MStlGraphEdgeList;

// A directed edge of a graph between two points of one mesh. Edges live as payloads of
// DLIST_ELEMENT<MStlGraphEdge> nodes from the mesh's graph-edge pool; their mask index is the slot of every
// per-edge mask and belongs to the pool node, not to the edge's current graph.
class MStlGraphEdge
{
public:
    // Index 0, no points, no list.
    MStlGraphEdge() = default;

    // The slot of the edge in every per-edge mask.
    unsigned long GetMaskIndex() const { return m_mask_index; }
    void SetMaskIndex(unsigned long index) { m_mask_index = index; }

    // The end points (null for a pooled or placeholder edge); GetPoint(0) is the first point.
    MStlPoint* GetFirstPoint() const { return _points[0]; }
    MStlPoint* GetSecondPoint() const { return _points[1]; }
    MStlPoint* GetPoint(int i) const { return _points[i & 1]; }
    // Sets both end points without touching the points' edge fans (the edge list does that).
    void _SetPoints(MStlPoint* first, MStlPoint* second)
    {
        _points[0] = first;
        _points[1] = second;
    }
    void _SetPoint(int i, MStlPoint* point) { _points[i & 1] = point; }

    // The list that holds the edge (null while it lies in the pool) and that list's graph.
    MStlGraphEdgeList* GetEdgeList() const { return _list; }
    void _SetEdgeList(MStlGraphEdgeList* list) { _list = list; }
    MStlGraph* GetGraph() const;
    // The mesh of the owning graph, null while pooled.
    MStlBase* GetStl() const;

    // Swaps the two end points; the fans of both points already list the edge.
    void Invert();
    // Takes the thickness and tolerance of `source` (an edge of any mesh) into this edge's mesh's element
    // info (made when missing): the thickness unless it is that element info's own default record, the
    // tolerance unless it equals that element info's default. Nothing when the source's mesh has no
    // element info or this edge lies in no graph.
    void CopyElementInfo(MStlGraphEdge const& source);

private:
    unsigned long m_mask_index = 0;
    MStlPoint* _points[2] = {nullptr, nullptr};
    MStlGraphEdgeList* _list = nullptr;
};

// The mask container of graph edges. The mesh's standard container hands out the mask indices of the
// pooled edge nodes (one per node, once, when its pool block is made), keeps every registered per-edge
// mask sized to the number of indices, maps indices back to edges while a storage conversion runs and
// compacts the indices on request. The mesh's second container only sizes masks (compact and on-disk
// storage).
class MStlGraphEdgeMaskContainer : public MDataMaskContainer<MStlGraphEdge>
{
public:
    // No masks, no indices, no map; `mesh` is not owned.
    explicit MStlGraphEdgeMaskContainer(MStlBase* mesh) : _mesh(mesh) {}
    ~MStlGraphEdgeMaskContainer() override = default;

    // Makes the indices of the pool's N nodes exactly 0 to N - 1 (values move with their edges), empties
    // the free-index stack and sizes every mask to N.
    void Optimise() override;
    // Builds the index-to-edge map from every node of the mesh's edge pool, in use or free / deletes it.
    virtual void EnableMap();
    virtual void DisableMap();
    // With grow: raises the index count to n (sizing every mask) when it is below; without: sizes every
    // mask to the index count and ignores n.
    void _ForceSize(unsigned long n, bool grow);
    // Gives the edge `index` by exchanging indices with the edge that holds it; every mask swaps the two
    // slots so that values stay with their edges. Nothing when the edge holds the index already, when no
    // edge holds it, or while the map is disabled.
    void ForceMaskIndex(MStlGraphEdge* edge, unsigned long index);
    // Every mask swaps its values at the two edges' indices.
    void _SwapMaskInfo(MStlGraphEdge const& a, MStlGraphEdge const& b);

    MStlBase* GetStl() const { return _mesh; }

private:
    MStlBase* _mesh;
};
