#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/mesh/SList.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <cstdint>

class MStlBase;
class MStlPoint;
class MStlGraph;
class MStlGraphFeature;

// The graph edges that end in one mesh point, of every graph of the mesh (one entry per edge end).
// Copying makes an exact copy (a fresh array of the source's capacity).
class MStlGraphVertexInfo
{
public:
    // The most edges one point can carry (the count is 16 bits wide).
    static constexpr unsigned long MaxEdges = 65534;

    MStlGraphVertexInfo() = default;
    MStlGraphVertexInfo(MStlGraphVertexInfo const& other);
    MStlGraphVertexInfo& operator=(MStlGraphVertexInfo const& other);
    MStlGraphVertexInfo(MStlGraphVertexInfo&& other) noexcept;
    MStlGraphVertexInfo& operator=(MStlGraphVertexInfo&& other) noexcept;
    ~MStlGraphVertexInfo() { delete[] _edges; }

    unsigned long GetNumEdges() const { return _count; }
    unsigned long GetCapacity() const { return _capacity; }
    // Entry i (i below the count).
    DLIST_ELEMENT<MStlGraphEdge>* GetEdge(unsigned long i) const { return _edges[i]; }

    // Replaces the array by one of n slots holding the current entries (n is not below the count; 0 frees
    // the array); the count stays.
    void _AllocateNeighbours(unsigned long n);
    // Appends an entry, growing a full array by 2 slots (by half its size from 16 slots on); false (nothing
    // changed) when the point already carries MaxEdges edges.
    bool _AddEdge(DLIST_ELEMENT<MStlGraphEdge>* edge);
    // Removes the first entry of the element, keeping the order of the rest; shrinks the array to fit when
    // the last entry went, when a small array (up to 16 slots) has 2 spare slots, or when more than half of
    // a larger one is unused. Nothing when the element is not listed.
    void _RemoveEdge(DLIST_ELEMENT<MStlGraphEdge> const* edge);

private:
    std::uint16_t _count = 0;
    std::uint16_t _capacity = 0;
    DLIST_ELEMENT<MStlGraphEdge>** _edges = nullptr;
};

// The edges of one graph, in order. Nodes come from and go back to the mesh's graph-edge pool; linking
// and unlinking keep both points' edge fans and mark the mesh's validity fields 0 and 3.
class MStlGraphEdgeList : public D_LIST<MStlGraphEdge>
{
public:
    using Node = DLIST_ELEMENT<MStlGraphEdge>;

    // An empty list of the graph (not owned; the graph owns the list).
    explicit MStlGraphEdgeList(MStlGraph* graph);
    // Removes every edge as RemoveEdge does.
    ~MStlGraphEdgeList() override;

    MStlGraph* GetGraph() const { return _graph; }
    MStlGraphFeature* GetGraphFeature() const { return _feature; }
    unsigned long GetNumEdges() const { return GetCount(); }

    // Removes the first edge until the list is empty.
    void ClearList();
    // A new edge from a to b (points of this list's mesh) at the end of the list; null, nothing changed,
    // when a equals b, when either is null or when a point already carries the most edges it can.
    Node* AddEdge(MStlPoint* a, MStlPoint* b);
    // A copy of `source` (an edge of any mesh): points of another mesh are re-created here by their
    // coordinates (AddPoint without duplicates); with invert the copy runs from the source's second point
    // to its first. Thickness and tolerance follow (CopyElementInfo). Null when both ends are one point.
    Node* AddEdge(MStlGraphEdge const& source, bool invert);
    // Unlinks the element (of this list) and gives it back to the pool.
    void RemoveEdge(Node* element);
    // Moves an element of any edge list of the same mesh into this list before `before` (at the end when
    // null). Fans and mask index stay; fields 0 and 3 are marked.
    void MoveEdge(Node* element, Node* before);

    // Placeholder edges: appends pooled elements without points until the list holds n (nothing registered
    // or marked); ValidateDummy gives one its points and enters it in their fans; RemoveDummyEdges does
    // nothing.
    void AllocateDummyEdges(unsigned long n);
    void ValidateDummy(Node* element, MStlPoint* a, MStlPoint* b);
    void RemoveDummyEdges() {}

    // A pooled element with no links, points or list and default values in every per-edge mask.
    Node* _NewElement() override;
    // Gives the element back to the pool (front of the free list).
    void _DeleteElement(Node* element) override;

protected:
    // A pooled element with the two points (not linked, not registered); null when a equals b.
    Node* _NewElement(MStlPoint* a, MStlPoint* b);
    // Appends the element, registers it at its first then its second point and marks fields 0 and 3;
    // false (the element left unlinked) when a point's fan is full.
    bool _AddEdgeElement(Node* element);
    // Unregisters the element at both points, unlinks it and marks fields 0 and 3.
    void _RemoveEdgeElement(Node* element);

private:
    void _MarkMesh() const;

    MStlGraphFeature* _feature;
    MStlGraph* _graph;
};

// A named graph of directed edges between points of its mesh: an item of the graphs feature's tree.
// Created and deleted by its feature (AddNewGraph, RemoveGraph).
class MStlGraph : public MStlFeatureItem,
                  public MRegisteredObject<MRegisteredID<MStlGraph>, MStlGraph>,
                  public virtual ISAXReference
{
public:
    using Node = DLIST_ELEMENT<MStlGraphEdge>;

    // An empty graph of the mesh; makes sure the graphs feature keeps per-point edge fans.
    explicit MStlGraph(MStlBase* mesh);
    // Leaves the graph registry, then gives every edge back to the pool.
    ~MStlGraph() override;

    // Removes every edge.
    void ClearGraph();
    // Clears this graph and copies the other's edges in order (points re-created by coordinates when it
    // belongs to another mesh, element info copied). The name is not copied. Self-assignment does nothing.
    MStlGraph& operator=(MStlGraph const& other);

    MStlGraphEdgeList& GetEdgeList() { return _edges; }
    MStlGraphEdgeList const& GetEdgeList() const { return _edges; }
    unsigned long GetNumEdges() const { return _edges.GetCount(); }
    Node* GetFirstEdge() const { return _edges.GetHead(); }
    Node* GetLastEdge() const { return _edges.GetTail(); }
    // The mesh's root graphs feature (also for graphs in sub-features).
    MStlGraphFeature* GetGraphFeature() const { return _feature; }

    // The mesh point at the coordinates (AddPoint without duplicates).
    MStlPoint* AddVertex(long x, long y, long z);
    // The last edge in a's fan from a to b (directed) or, unless directed, also from b to a, whatever
    // graph holds it; null when none.
    static Node* _FindEdge(MStlPoint const* a, MStlPoint const* b, bool directed);
    // The same search, the result only when it belongs to this graph (else null).
    Node* FindEdge(MStlPoint const* a, MStlPoint const* b, bool directed) const;

    // Appends copies of the other graph's edges between points made by coordinates (AddGraphInverted
    // swaps each edge's ends); no element info; the other graph is unchanged.
    void AddGraph(MStlGraph const* other);
    void AddGraphInverted(MStlGraph const* other);
    // Merges the other graph into this one. Of another mesh: its edges are copied (inverted with invert)
    // and the other graph is deleted only with deleteOther. Of the same mesh: its elements move here
    // (inverted with invert, keeping mask indices and per-edge values) and the emptied graph is removed
    // from its feature whatever deleteOther says. Nothing for null or this graph.
    void AddGraph(MStlGraph* other, bool deleteOther, bool invert);
    // MoveEdge of the edge list.
    void MovEdge(Node* element, Node* before) { _edges.MoveEdge(element, before); }

private:
    MStlGraphFeature* _feature;
    MStlGraphEdgeList _edges;
};

// The graphs of a feature in order; the list never deletes a graph.
class MStlGraphList : public MStlFeatureItemList<MStlGraph>
{
public:
    using MStlFeatureItemList<MStlGraph>::MStlFeatureItemList;
};

// The pool of graph-edge nodes of one mesh: blocks of 1000 nodes made at once, each node taking a mask
// index from the mesh's standard graph-edge mask container when its block is made. Nodes are never freed
// singly; Clear frees every block and must only run while no graph holds edges.
class MStlGraphEdgeElementPool
{
public:
    using Node = DLIST_ELEMENT<MStlGraphEdge>;

    explicit MStlGraphEdgeElementPool(MStlBase* mesh);
    // Clears the pool.
    ~MStlGraphEdgeElementPool();
    MStlGraphEdgeElementPool(MStlGraphEdgeElementPool const&) = delete;
    MStlGraphEdgeElementPool& operator=(MStlGraphEdgeElementPool const&) = delete;

    // The first free node (a new block is made when none is free), taken out of the free list.
    Node* _TakeElement();
    // Puts the node at the front of the free list (no owner).
    void _ReturnElement(Node* node);
    // Gives every index back (last block first, last node first) and frees every block.
    void Clear();

    unsigned long GetNumBlocks() const { return _blocks.GetNumBlocks(); }
    unsigned long GetTableCapacity() const { return _blocks.GetTableCapacity(); }
    unsigned long GetBlockSize() const { return _blocks.GetBlockSize(); }
    // Number of nodes (blocks times 1000) and node i of them, in use or free.
    unsigned long GetNumSlots() const { return _blocks.GetNumSlots(); }
    Node* GetSlot(unsigned long i) const { return _blocks.GetSlot(i); }
    unsigned long GetNumFree() const { return _free.GetCount(); }
    Node* GetLastHandedOut() const { return _last; }

protected:
    // Adds a block of 1000 free nodes with new mask indices (entered in the container's map when on).
    void _AllocateExtraPool();
    void _Deallocate();

private:
    MStlBase* _mesh;
    D_LIST<MStlGraphEdge> _free;
    Node* _last = nullptr;
    MPoolBlockTable<Node> _blocks;
};

// The mesh's root feature of graphs: accepts sub-features and graphs, and keeps what every graph of the
// mesh shares: the edge-node pool and, per mesh point, the edges that end there.
class MStlGraphFeature : public MStlFeature
{
public:
    // Made by the mesh; no per-point mask until the first graph exists.
    explicit MStlGraphFeature(MStlBase* mesh);
    // Deletes the graphs, the pool and the per-point mask.
    ~MStlGraphFeature() override;

    // Creates and registers the per-point edge-fan mask when it does not exist yet.
    void InitMaskGraphVertexInfo();
    bool HasVertexInfo() const { return _vertexInfo != nullptr; }
    // The point's edge fan (an empty one while no per-point mask exists).
    MStlGraphVertexInfo const& GetInfo(MStlPoint const& point) const;
    // The writable fan; the mask is made when missing.
    MStlGraphVertexInfo& _GetInfo(MStlPoint const& point);
    // The first edge in a's fan from a to b or, with eitherDirection, also from b to a; null when none.
    DLIST_ELEMENT<MStlGraphEdge>* FindEdge(MStlPoint const* a, MStlPoint const* b,
                                           bool eitherDirection) const;

    MStlGraphEdgeElementPool& GetPool() { return *_pool; }
    MStlGraphEdgeElementPool const& GetPool() const { return *_pool; }

    // Point changes of the mesh (a point replaced by another, a point freed, the pools cleared).
    // Every edge that ends in `replaced` ends in `kept` instead and moves from the one's fan to the other's
    // (appended, graph and mask index kept). An edge that would run from `kept` to itself, or that `kept`'s
    // fan has no room for, is removed as RemoveEdge does. Edges that become copies of others stay. Marks
    // fields 0 and 3 when anything changed; nothing when the two are one point or either is null.
    void _ReplacePoint(MStlPoint* replaced, MStlPoint* kept);
    // Removes every edge that ends in the point (its node goes back to the pool); nothing when none does.
    void _RemoveEdgesAt(MStlPoint const& point);
    // Empties every graph of the mesh (the graphs stay) and then frees the edge-node pool.
    void _ClearEdgesAndPool();
    // Empties every point's fan, whatever element addressing the per-point mask follows at the moment
    // (run when the edge pool is freed: no edge exists then, so no fan may list one).
    void _ResetVertexInfo();

    // Rewrites every edge end point through `map` (points that moved in memory); fans stay.
    template <class F> void _RemapPoints(F&& map)
    {
        for (unsigned long i = 0; i < _pool->GetNumSlots(); ++i)
        {
            MStlGraphEdge& edge = _pool->GetSlot(i)->element;
            if (edge.GetEdgeList() != nullptr && edge.GetFirstPoint() != nullptr)
                edge._SetPoints(map(edge.GetFirstPoint()), map(edge.GetSecondPoint()));
        }
    }

private:
    MStlGraphEdgeElementPool* _pool;
    MStlGraphVertexInfo _empty;
    MDataMask<MStlPoint, MStlGraphVertexInfo>* _vertexInfo = nullptr;
};
