#pragma once

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/SList.h"

#include <functional>
#include <map>
#include <vector>

class MStlBase;

// The point sort modes: 0 insertion order, 1 z, x, y, multiplicity (default), 2 x, y, z, multiplicity.
using MStlPointSortMode = unsigned int;

// Exact three-way comparators of the sorted modes: 1, -1 or 0.
int _MSortZXY(MStlPoint const* a, MStlPoint const* b);
int _MSortXYZ(MStlPoint const* a, MStlPoint const* b);
// The comparators by sort mode (null for mode 0).
extern int (*const m_sort_functions[3])(MStlPoint const*, MStlPoint const*);

// Strict less-than of one sort mode, for bulk sorting.
struct MStlPointComparator
{
    explicit MStlPointComparator(MStlPointSortMode mode) : m_compare(m_sort_functions[mode]) {}
    bool operator()(SLIST_ELEMENT<MStlPoint> const* a, SLIST_ELEMENT<MStlPoint> const* b) const
    {
        return m_compare(&a->element, &b->element) < 0;
    }
    int (*m_compare)(MStlPoint const*, MStlPoint const*);
};

// The sorted point list of a mesh: an S_LIST of points from the mesh's point pool in one of the sort
// modes; equal coordinates are merged or kept apart by the multiplicity.
class MStlPointContainer : private S_LIST<MStlPoint>
{
public:
    using Node = SLIST_ELEMENT<MStlPoint>;

    // Empty, sort mode 1, with a new shadow index.
    explicit MStlPointContainer(MStlBase* mesh);
    // The owner empties the container (ClearContainer) first.
    ~MStlPointContainer() override;

    // Nodes come from and go back to the mesh's point pool (owner cleared afterwards).
    Node* _NewElement() override;
    void _DeleteElement(Node* node) override;

    // Changes the sort mode: sorts (or with keep_order only rebuilds the index) for modes 1 and 2,
    // drops the index for mode 0. Nothing when the mode is unchanged.
    void SetSortMode(MStlPointSortMode mode, bool merge, bool keep_order);
    MStlPointSortMode GetSortMode() const { return _mode; }
    // Sorts anew; with merge points at equal coordinates become one point.
    void Resort(bool merge);
    // Rebuilds the shadow index from the current order (and sets the comparator from the mode).
    void _BuildShadowList();
    // _BuildShadowList for nodes already known in list order (all m_count of them, head first), so that
    // only every twentieth node is read.
    void _BuildShadowList(std::vector<SLIST_ELEMENT<MStlPoint>*> const& order);
    // The same from every twentieth node of the `count` nodes in list order (head first): starts[k] is
    // node 20 k.
    void _BuildShadowList(std::vector<SLIST_ELEMENT<MStlPoint>*> const& starts, std::size_t count);
    // Frees the shadow index (comparator and mode stay).
    void _FreeShadowList();
    // Gives every node back to the pool.
    void ClearContainer();
    // ClearContainer for a pool that frees every block next, where the order of its free list does not
    // matter: the nodes are given back in the order they lie in the pool's memory, not in list order.
    void ClearContainerBeforePoolClear();
    // Inserts a detached node at its sorted place; with merge an equal point takes its place.
    Node* _AddPointElement(Node* node, bool merge);
    // Removes the node after `before` (the head when null), telling event 18 first; returns the node that
    // followed. With del the node goes back to the pool.
    Node* _RemovePointAfter(Node* before, bool del);
    // The node before the point's node (sorted modes), or null.
    Node* FindPointBefore(MStlPoint const* point);
    // Copies every point of another container; map: source point -> point standing for it here.
    void AddPointsFromOtherStl(std::map<MStlPoint*, MStlPoint*>& map, MStlPointContainer const& other);
    // Prepares the shadow index of an empty container for n points.
    void _Reserve(unsigned long const& n);

    // Calls f(node) for every node in the order the nodes lie in the pool's memory, not in list order, and
    // returns true; false, calling nothing, when the pool's nodes owned by the list are not all of them.
    bool _ForEachInPoolOrder(std::function<void(Node*)> const& f) const;
    // Forgets every node (given back already) and starts a new shadow index.
    void _ResetAfterClear();
    // Appends a node at the tail whatever the mode (no index upkeep in mode 0; rebuilds not done).
    void _AppendNode(Node* node);

    using S_LIST<MStlPoint>::GESORTEERD_ELEMENT;
    using S_LIST<MStlPoint>::GESORTEERD_ELEMENT_ZOEKEN;
    using S_LIST<MStlPoint>::GetCount;
    using S_LIST<MStlPoint>::GetHead;
    using S_LIST<MStlPoint>::GetTail;
    using S_LIST<MStlPoint>::GetShadow;
    using S_LIST<MStlPoint>::GetComparator;
    MStlBase* GetStl() const { return _mesh; }

    // Relinks the list after pool compaction moved its nodes: head, tail and count (next pointers set
    // by the caller).
    void _SetLinks(Node* head, Node* tail) { m_head = head, m_tail = tail; }

private:
    // Resort of a list long enough to sort its keys in an array.
    void _ResortLarge(bool merge);
    void _SetOwner(Node* node);
    void _ReplaceInMesh(MStlPoint* replaced, MStlPoint* kept);

    MStlBase* _mesh;
    MStlPointSortMode _mode = 1;
};
