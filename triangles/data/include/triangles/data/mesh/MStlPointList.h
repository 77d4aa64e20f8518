#pragma once

#include "triangles/data/mesh/MStlPointContainer.h"

#include <map>

class MStlBase;

// Iterator over the points of a point list.
template <class P> class MStlIteratorStlPointGeneric
{
public:
    using Node = SLIST_ELEMENT<MStlPoint>;
    explicit MStlIteratorStlPointGeneric(Node* node = nullptr) : m_node(node) {}
    P& operator*() const { return m_node->element; }
    P* operator->() const { return &m_node->element; }
    MStlIteratorStlPointGeneric& operator++()
    {
        m_node = m_node->next;
        return *this;
    }
    bool operator==(MStlIteratorStlPointGeneric const& o) const { return m_node == o.m_node; }
    bool operator!=(MStlIteratorStlPointGeneric const& o) const { return m_node != o.m_node; }
    Node* GetNode() const { return m_node; }

private:
    Node* m_node;
};
using MStlIteratorStlPoint = MStlIteratorStlPointGeneric<MStlPoint>;
using MStlIteratorStlPointConst = MStlIteratorStlPointGeneric<MStlPoint const>;

// The vertex list of a mesh: the sorted point container plus what the mesh needs around every change
// (extremes widened, validity fields 0, 2 and 10 marked, point events raised).
class MStlPointList
{
public:
    using Node = SLIST_ELEMENT<MStlPoint>;

    explicit MStlPointList(MStlBase* mesh);
    // Gives every point back to the pool and marks the point fields.
    ~MStlPointList();
    MStlPointList(MStlPointList const&) = delete;
    MStlPointList& operator=(MStlPointList const&) = delete;

    void ClearList();
    // ClearList for a pool that frees every block next
    // (see MStlPointContainer::ClearContainerBeforePoolClear).
    void _ClearListBeforePoolClear();

    MStlIteratorStlPoint Begin() { return MStlIteratorStlPoint(_container->GetHead()); }
    MStlIteratorStlPoint End() { return MStlIteratorStlPoint(); }
    MStlIteratorStlPointConst Begin() const { return MStlIteratorStlPointConst(_container->GetHead()); }
    MStlIteratorStlPointConst End() const { return MStlIteratorStlPointConst(); }
    Node* GetFirstPoint() const { return _container->GetHead(); }
    Node* GetLastPoint() const { return _container->GetTail(); }
    unsigned long GetNumberOfPoints() const { return _container->GetCount(); }
    MStlBase* GetStl() const { return _mesh; }

    void SetSortMode(MStlPointSortMode mode, bool merge, bool keep_order)
    {
        _container->SetSortMode(mode, merge, keep_order);
    }
    MStlPointSortMode GetSortMode() const { return _container->GetSortMode(); }
    void Resort(bool merge) { _container->Resort(merge); }

    // The point at (x, y, z): an existing one, or a new one (a new one also with allow_duplicate, at the
    // next free multiplicity). Widens the extremes; a new point marks fields 0, 10, 2 and raises event 17.
    // In mode 0 every call appends (without marking the fields).
    MStlPoint* AddPoint(long x, long y, long z, bool allow_duplicate);
    // Appends a point at the tail with nothing else updated (bulk loading).
    MStlPoint* AddPointAtEnd(long x, long y, long z);
    // Find or insert in a sorted list only; no extremes, fields or events.
    Node* AddPointElement(long x, long y, long z, bool allow_duplicate);
    // The point at exactly (x, y, z) with multiplicity 0, or null (sorted modes).
    MStlPoint* GetPoint(long x, long y, long z) const;
    // Removes an unused point; false when it is used (triangles, curve entries or graph edges) or not
    // found.
    bool RemovePoint(MStlPoint* point);
    // Removes the node after the iterator's (the head for an end iterator); returns the following one.
    MStlIteratorStlPoint RemovePointAfter(MStlIteratorStlPoint it);
    // Moves a point; returns the point now standing at the new coordinates.
    MStlPoint* ChangePointCoordinates(MStlPoint* point, long x, long y, long z, bool merge);
    // Copies the other list's points and marks fields 0, 10, 2.
    void AddPointsFromOtherStl(std::map<MStlPoint*, MStlPoint*>& map, MStlPointList const& other);
    void EnableShadowList() { _container->_BuildShadowList(); }
    void DisableShadowList() { _container->_FreeShadowList(); }
    void Reserve(unsigned long const& n) { _container->_Reserve(n); }

    MStlPointContainer& GetContainer() { return *_container; }

private:
    void _InvalidatePointFields();
    // Sorted insertion of (x, y, z) (the container must have a comparator): returns the existing equal
    // point, or with allow_duplicate a new one of the next free multiplicity; `inserted` tells which.
    Node* _FindOrInsertSorted(long x, long y, long z, bool allow_duplicate, bool& inserted);

    MStlPointContainer* _container;
    MStlBase* _mesh;
};

namespace TrevSDK::Triangles::Data
{
// Puts the mesh's point list into another sort mode for the scope; restores the saved mode at the end
// (merging equal points when asked). Never throws from the destructor.
class TemporarySortModeSwitcher
{
public:
    TemporarySortModeSwitcher(MStlBase* mesh, MStlPointSortMode mode, bool merge_on_restore);
    ~TemporarySortModeSwitcher();
    TemporarySortModeSwitcher(TemporarySortModeSwitcher const&) = delete;
    TemporarySortModeSwitcher& operator=(TemporarySortModeSwitcher const&) = delete;

private:
    MStlPointSortMode _saved;
    MStlBase* _mesh;
    bool _merge;
};
} // namespace TrevSDK::Triangles::Data
