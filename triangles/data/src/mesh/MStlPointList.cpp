/*
 * Adds, finds, moves and removes the points of one mesh. The list has two modes: without a
 * comparator new points go to the end and lookup by coordinates finds nothing; with one, points
 * are kept sorted and looked up through a shadow list that is built on first need. Sorted
 * insertion and lookup work with a temporary key point that holds the wanted coordinates. Changes
 * are passed on to the mesh as invalidated fields and, for added and moved points, as events
 * raised when callbacks are registered.
 */
#include "triangles/data/mesh/MStlPointList.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

// The container belongs to this list and is deleted in the destructor; the mesh is only
// referenced.
MStlPointList::MStlPointList(MStlBase* mesh) : _container(new MStlPointContainer(mesh)), _mesh(mesh) {}

// The mesh must still be usable here, because its fields are invalidated before the container
// goes.
MStlPointList::~MStlPointList()
{
    _container->ClearContainer();
    _InvalidatePointFields();
    delete _container;
}

void MStlPointList::_InvalidatePointFields()
{
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Extremes);
    _mesh->InvalidateField(MStlValidity::PointPositions);
}

void MStlPointList::ClearList()
{
    _container->ClearContainer();
    _InvalidatePointFields();
}

void MStlPointList::_ClearListBeforePoolClear()
{
    _container->ClearContainerBeforePoolClear();
    _InvalidatePointFields();
}

// In a sorted list without allow_duplicate, the result may be a point that already existed, so a
// returned pointer does not prove that a point was added.
MStlPoint* MStlPointList::AddPoint(long x, long y, long z, bool allow_duplicate)
{
    _mesh->_WidenExtremes(x, y, z);
    auto announce = [this](MStlPoint* p) {
        if (_mesh->_HasCallbacks(STL_EVENT_POINT_ADDED))
        {
            MStlCallBackEventParameters parameters;
            parameters.m_point = p;
            _mesh->_RaiseEvent(STL_EVENT_POINT_ADDED, parameters);
        }
    };
    // With no sort order there is no duplicate search: allow_duplicate is ignored and equal
    // coordinates give a second point.
    if (_container->GetComparator() == nullptr)
    {
        MStlPoint* p = AddPointAtEnd(x, y, z);
        announce(p);
        return p;
    }
    bool inserted = false;
    Node* node = _FindOrInsertSorted(x, y, z, allow_duplicate, inserted);
    // The point was already there and the list is unchanged, so nothing is invalidated or
    // announced.
    if (!inserted)
        return &node->element;
    node->element._SetOwnerPointList(this);
    _InvalidatePointFields();
    announce(&node->element);
    return &node->element;
}

// Appends without regard to sort order or duplicates and raises no event itself; AddPoint does
// that for it.
MStlPoint* MStlPointList::AddPointAtEnd(long x, long y, long z)
{
    Node* node = _container->_NewElement();
    node->element._SetRaw(x, y, z);
    node->element.ResetMultiplicity();
    _container->_AppendNode(node);
    node->element._SetOwnerPointList(this);
    return &node->element;
}

// Sorted lists only; returns null otherwise. Unlike AddPoint it does not widen the extremes,
// invalidate fields or raise the event.
MStlPointList::Node* MStlPointList::AddPointElement(long x, long y, long z, bool allow_duplicate)
{
    if (_container->GetComparator() == nullptr)
        return nullptr;
    bool inserted = false;
    Node* node = _FindOrInsertSorted(x, y, z, allow_duplicate, inserted);
    node->element._SetOwnerPointList(this);
    return node;
}

// GESORTEERD_ELEMENT either finds or inserts, and the point count tells which: 10 before and 10
// after means found, 11 means inserted.
MStlPointList::Node* MStlPointList::_FindOrInsertSorted(long x, long y, long z, bool allow_duplicate,
                                                        bool& inserted)
{
    if (_container->GetShadow() == nullptr)
        _container->_BuildShadowList();
    MStlPoint key;
    key._SetRaw(x, y, z);
    unsigned long const before = _container->GetCount();
    Node* node = _container->GESORTEERD_ELEMENT(&key);
    while (allow_duplicate && _container->GetCount() == before)
    {
        // An equal point exists, so the key's multiplicity goes up by one until it differs from
        // those present. With two equal points of successive multiplicities from the key's start
        // value, the third try inserts.
        key.SetMultiplicity(static_cast<unsigned short>(key.GetMultiplicity() + 1));
        node = _container->GESORTEERD_ELEMENT(&key);
    }
    inserted = _container->GetCount() != before;
    return node;
}

// Null can mean that the list is unsorted, not just that no such point exists. Although const, the
// call may build the shadow list.
MStlPoint* MStlPointList::GetPoint(long x, long y, long z) const
{
    if (_container->GetComparator() == nullptr)
        return nullptr;
    if (_container->GetShadow() == nullptr)
        _container->_BuildShadowList();
    MStlPoint key;
    key._SetRaw(x, y, z);
    Node* node = _container->GESORTEERD_ELEMENT_ZOEKEN(&key);
    return node != nullptr ? &node->element : nullptr;
}

bool MStlPointList::RemovePoint(MStlPoint* point)
{
    // A point that ends a graph edge is in use like one with triangles or curves.
    MStlGraphFeature const* graphs = _mesh->GetGraphsFeature();
    if (point->GetNumTriangles() != 0 ||
        (point->GetCurveInfo() != nullptr && point->GetCurveInfo()->size() > 0) ||
        (graphs != nullptr && graphs->GetInfo(*point).GetNumEdges() != 0))
        return false;
    Node* before = _container->FindPointBefore(point);
    // A null predecessor has two meanings: the point is the head, which can be removed, or it is
    // not in this list.
    if (before == nullptr && (_container->GetHead() == nullptr || &_container->GetHead()->element != point))
        return false;
    _container->_RemovePointAfter(before, true);
    return true;
}

// Removes the point behind the iterator's position and makes none of the in-use tests of
// RemovePoint.
MStlIteratorStlPoint MStlPointList::RemovePointAfter(MStlIteratorStlPoint it)
{
    return MStlIteratorStlPoint(_container->_RemovePointAfter(it.GetNode(), true));
}

// Callers must go on with the returned pointer: with merge set, a sorted list may hand back
// another point that already lies at the new position.
MStlPoint* MStlPointList::ChangePointCoordinates(MStlPoint* point, long x, long y, long z, bool merge)
{
    long const ox = point->GetX(), oy = point->GetY(), oz = point->GetZ();
    _InvalidatePointFields();
    MStlPoint* result = point;
    if (_container->GetComparator() != nullptr)
    {
        if (_container->GetShadow() == nullptr)
            _container->_BuildShadowList();
        Node* before = _container->FindPointBefore(point);
        Node* node = SListNodeOf(point);
        // Coordinates are the sort key, so the node leaves the list before they change. The false
        // flag keeps the node, which is inserted again below.
        _container->_RemovePointAfter(before, false);
        point->_SetRaw(x, y, z);
        point->ResetMultiplicity();
        result = &_container->_AddPointElement(node, merge)->element;
    }
    else
    {
        point->_SetRaw(x, y, z);
    }
    if (_mesh->_HasCallbacks(STL_EVENT_POINT_MOVED))
    {
        MStlCallBackEventParameters p;
        // The event carries the resulting point together with the old coordinates, saved before
        // they were overwritten.
        p.m_point = result;
        p.m_x = ox;
        p.m_y = oy;
        p.m_z = oz;
        _mesh->_RaiseEvent(STL_EVENT_POINT_MOVED, p);
    }
    return result;
}

void MStlPointList::AddPointsFromOtherStl(std::map<MStlPoint*, MStlPoint*>& map, MStlPointList const& other)
{
    _container->AddPointsFromOtherStl(map, *other._container);
    _InvalidatePointFields();
}

namespace TrevSDK::Triangles::Data
{
// The current mode is read before the switch, so the destructor can restore it. The mesh must
// outlive this object. Merging is off here and takes effect, if requested, on restore.
TemporarySortModeSwitcher::TemporarySortModeSwitcher(MStlBase* mesh, MStlPointSortMode mode,
                                                     bool merge_on_restore)
    : _saved(mesh->GetPointList().GetSortMode()), _mesh(mesh), _merge(merge_on_restore)
{
    mesh->GetPointList().SetSortMode(mode, false, false);
}

TemporarySortModeSwitcher::~TemporarySortModeSwitcher()
{
    try
    {
        _mesh->GetPointList().SetSortMode(_saved, _merge, false);
    }
    catch (...)
    {
        // A failed re-sort leaves the list as it is; a destructor must not throw.
    }
}
} // namespace TrevSDK::Triangles::Data
