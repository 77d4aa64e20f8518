/*
 * Splits a mesh's triangles into collections and works on a whole collection at a time: totals,
 * marks, visibility, inversion, copying and removal. Membership lives in a mask that maps a
 * triangle to its collection. The manager holds that mask and owns the listed collections. A
 * collection can also keep an array of its triangles; its iterator then runs over the array, and
 * otherwise walks the mesh's surfaces and filters by the mask. Lookups by index or triangle
 * validate the mask first, and code that then reads the list directly relies on that step.
 */
#include "triangles/data/attributes/MStlTriangleCollection.h"

#include "editing/TriangleMarks.h"

#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"
#include "triangles/data/mesh/MStlBase.h"

#include <deque>

#include <map>
#include <utility>

namespace
{
// Mask value with all address bits set, distinct from null. _GetCollectionFromMask turns it into
// null, so its callers have one case to test.
MMTriangleCollection* const NoCollection = reinterpret_cast<MMTriangleCollection*>(~std::uintptr_t(0));

std::vector<MStlSurface*> Surfaces(MStlBase const& mesh)
{
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}
} // namespace

MMTriangleCollection::MMTriangleCollection(MStlTriangleCollectionManagerBase* manager, bool keepsTriangles)
    : m_manager(manager), m_keeps(keepsTriangles)
{
}

// Leaves m_keeps as it is, so a collection that keeps its triangles refills its array as
// _OnAddTriangle is called again.
void MMTriangleCollection::_ResetTotals()
{
    m_count = 0;
    m_surface = 0.0;
    m_volume = 0.0;
    m_triangles.clear();
}

void MMTriangleCollection::_OnAddTriangle(MStlTriangle& triangle)
{
    MStlBase const* mesh = m_manager->GetMesh();
    // Halves the sum of the z limits to get the reference height: limits 10 and 31 give 20, the
    // fraction being dropped. The volumes are summed, so triangles of one total should be measured
    // from the same height.
    _OnAddTriangle(triangle, (mesh->GetZMin() + mesh->GetZMax()) / 2);
}

void MMTriangleCollection::_OnAddTriangle(MStlTriangle& triangle, long height)
{
    ++m_count;
    m_surface += triangle.SurfaceArea();
    m_volume += triangle.Volume(height);
    if (m_keeps)
        m_triangles.push_back(&triangle);
}

// Records the state in m_selected as well as marking the triangles, while _SetMarked leaves
// m_selected alone. The second argument is ignored.
void MMTriangleCollection::SetSelected(bool selected, bool)
{
    m_selected = selected;
    m_manager->_SetMarked(this, selected);
}

void MMTriangleCollection::_SetMarked(bool marked)
{
    m_manager->_SetMarked(this, marked);
}

void MMTriangleCollection::SetVisible(bool visible)
{
    m_manager->_SetVisible(this, visible);
}

void MMTriangleCollection::InvertTriangles()
{
    m_manager->_InvertCollection(this);
}

// Constant time when the triangles are kept; otherwise i steps of the iterator, so a loop over
// rising i is much dearer than one iterator. Returns null for i at or beyond the count, and also
// when the walk or the array ends before the count says it should.
MStlTriangle* MMTriangleCollection::FindTriangle(std::uint64_t i) const
{
    if (i >= m_count)
        return nullptr;
    if (m_keeps)
        return i < m_triangles.size() ? m_triangles[i] : nullptr;
    MIterator it = BeginTriangle();
    for (std::uint64_t k = 0; k < i && !it.AtEnd(); ++k)
        ++it;
    return it.AtEnd() ? nullptr : *it;
}

// Without an array there is nothing to count from, so the count then stays as it was.
void MMTriangleCollection::SynchronizeTriangleCount()
{
    if (m_keeps)
        m_count = m_triangles.size();
}

MMTriangleCollection::MIterator::MIterator(MMTriangleCollection const* collection) : m_collection(collection)
{
    // A keeping or empty collection needs no surface list: m_node stays unused and the position
    // alone drives the iteration.
    if (collection->m_keeps || collection->m_count == 0)
        return;
    m_surfaces = Surfaces(*collection->m_manager->GetMesh());
    m_node = m_surfaces.empty() ? nullptr : m_surfaces[0]->GetBeginTriangle();
    _SkipToOwn();
}

// Leaves m_node on the first triangle of this collection at or after the current one, or null when
// the last surface is exhausted. A node that already fits is not skipped.
void MMTriangleCollection::MIterator::_SkipToOwn()
{
    for (;;)
    {
        // A loop and not a single step, because several surfaces in a row may hold no triangles.
        while (m_node == nullptr && m_surface + 1 < m_surfaces.size())
            m_node = m_surfaces[++m_surface]->GetBeginTriangle();
        if (m_node == nullptr)
            return;
        // Repeated for each node, since the caller may have changed the mesh between two steps of
        // the iterator.
        m_collection->m_manager->_ValidateTriangleCollectionMask();
        if (m_collection->m_manager->_GetCollectionFromMask(m_node->element) == m_collection)
            return;
        m_node = m_node->next;
    }
}

// Can give null, which is why the loops over a collection test the pointer before using it.
MStlTriangle* MMTriangleCollection::MIterator::operator*() const
{
    if (m_collection->m_keeps)
        return m_position < m_collection->m_triangles.size() ? m_collection->m_triangles[m_position]
                                                             : nullptr;
    return m_node != nullptr ? &m_node->element : nullptr;
}

MMTriangleCollection::MIterator& MMTriangleCollection::MIterator::operator++()
{
    ++m_position;
    if (m_collection->m_keeps || AtEnd() || m_node == nullptr)
        return *this;
    // Steps off the current triangle before searching; _SkipToOwn would otherwise stop at the same
    // one again.
    m_node = m_node->next;
    _SkipToOwn();
    return *this;
}

// The mask starts with null for the triangles, so none belongs to a collection until the mask is
// filled. m_valid is tied to the mesh's topology entry.
MStlTriangleCollectionManagerBase::MStlTriangleCollectionManagerBase(MStlBase* mesh)
    : IStlDependency(nullptr), m_mesh(mesh), m_valid(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology)),
      m_mask(new MDataMask<MStlTriangle, MMTriangleCollection*>(mesh->GetMasks(), nullptr))
{
}

MStlTriangleCollectionManagerBase::~MStlTriangleCollectionManagerBase()
{
    delete m_mask;
    _DeleteTriangleCollections();
}

// Reads the mask as it stands, without validating it. Callers that need a current answer go
// through GetTriangleCollection or validate beforehand.
MMTriangleCollection* MStlTriangleCollectionManagerBase::_GetCollectionFromMask(
    MStlTriangle const& triangle) const
{
    MMTriangleCollection* c = m_mask->GetInfo(triangle);
    return c == NoCollection ? nullptr : c;
}

std::uint64_t MStlTriangleCollectionManagerBase::GetNumberTriangleCollections()
{
    _ValidateTriangleCollectionMask();
    return m_collections.size();
}

// The index must be below GetNumberTriangleCollections(); it is used as it comes.
MMTriangleCollection* MStlTriangleCollectionManagerBase::GetTriangleCollection(std::uint64_t i)
{
    _ValidateTriangleCollectionMask();
    return m_collections[i];
}

MMTriangleCollection* MStlTriangleCollectionManagerBase::GetTriangleCollection(MStlTriangle* triangle)
{
    _ValidateTriangleCollectionMask();
    return triangle != nullptr ? _GetCollectionFromMask(*triangle) : nullptr;
}

void MStlTriangleCollectionManagerBase::_AddTriangleCollection(MMTriangleCollection* collection)
{
    // Keeps the rule that m_collections[c->m_index] is c, on which _RemoveTriangleCollection
    // relies to find its entry without a search.
    collection->m_index = m_collections.size();
    m_collections.push_back(collection);
}

void MStlTriangleCollectionManagerBase::_RemoveTriangleCollection(MMTriangleCollection* collection,
                                                                  bool destroy)
{
    std::uint64_t const at = collection->m_index;
    // The comparison leaves the list alone if the collection is not at its recorded place.
    // Otherwise the later ones move down and are renumbered: taking out index 1 of four turns 2
    // and 3 into 1 and 2.
    if (at < m_collections.size() && m_collections[at] == collection)
    {
        m_collections.erase(m_collections.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::uint64_t i = at; i < m_collections.size(); ++i)
            m_collections[i]->m_index = i;
    }
    if (destroy)
        delete collection;
}

void MStlTriangleCollectionManagerBase::_DeleteTriangleCollections()
{
    for (MMTriangleCollection* c : m_collections)
        delete c;
    m_collections.clear();
}

// Needs final counts and empty arrays: _KeepTriangle decides by m_count and appends, so a second
// run without _ResetTotals would list triangles twice.
void MStlTriangleCollectionManagerBase::_FillCollectionTriangles()
{
    m_mesh->ForEachTriangle([this](DLIST_ELEMENT<MStlTriangle>* node) {
        _KeepTriangle(_GetCollectionFromMask(node->element), &node->element);
    });
}

void MStlTriangleCollectionManagerBase::_KeepTriangle(MMTriangleCollection* c, MStlTriangle* triangle)
{
    // Collections of KeepArrayLimit triangles or more get no array, which bounds the memory; they
    // are iterated through the mask.
    if (c == nullptr || c->m_count >= KeepArrayLimit)
        return;
    // The first triangle switches the collection to keeping and reserves the full count at once,
    // so the array need not grow while it is filled.
    if (c->m_triangles.empty())
    {
        c->m_triangles.reserve(c->m_count);
        c->m_keeps = true;
    }
    c->m_triangles.push_back(triangle);
}

void MStlTriangleCollectionManagerBase::_SynchronizeCollectionTriangleCounts()
{
    for (MMTriangleCollection* c : m_collections)
        c->SynchronizeTriangleCount();
}

// Recounts from the triangles still in the mesh, then drops the collections left with none. The
// mask must still name the collections of the surviving triangles, as the totals are rebuilt from
// it.
void MStlTriangleCollectionManagerBase::_FilterDeletedTriangles()
{
    for (MMTriangleCollection* c : m_collections)
        c->_ResetTotals();
    m_mesh->ForEachTriangle([this](DLIST_ELEMENT<MStlTriangle>* node) {
        if (MMTriangleCollection* c = _GetCollectionFromMask(node->element))
            c->_OnAddTriangle(node->element);
    });
    std::vector<MMTriangleCollection*> kept;
    for (MMTriangleCollection* c : m_collections)
    {
        // A count of zero means that no triangle met in the walk maps to this collection, so
        // deleting it leaves none of them with a dangling entry.
        if (c->m_count == 0)
            delete c;
        else
        {
            c->m_index = kept.size();
            kept.push_back(c);
        }
    }
    m_collections.swap(kept);
}

// Adds up the totals and, with reassign, redirects the mask entries. The source stays in the list
// with its own totals; taking it out is a separate call to _RemoveTriangleCollection.
void MStlTriangleCollectionManagerBase::_MergeTriangleCollections(MMTriangleCollection* into,
                                                                  MMTriangleCollection* from, bool reassign)
{
    into->m_count += from->m_count;
    into->m_surface += from->m_surface;
    into->m_volume += from->m_volume;
    if (!reassign)
        return;
    m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (m_mask->GetInfo(node->element) == from)
            m_mask->SetInfo(node->element, into);
    });
}

void MStlTriangleCollectionManagerBase::_SetVisible(MMTriangleCollection* collection, bool visible)
{
    for (auto it = collection->BeginTriangle(); !it.AtEnd(); ++it)
        if (MStlTriangle* t = *it)
            t->SetVisibleFlag(visible);
    m_mesh->InvalidateField(7);
    collection->m_visible = visible;
}

void MStlTriangleCollectionManagerBase::_InvertCollection(MMTriangleCollection* collection)
{
    for (auto it = collection->BeginTriangle(); !it.AtEnd(); ++it)
        if (MStlTriangle* t = *it)
            t->Invert(0);
}

// Takes ownership of the new mask and destroys the old one. _ExchangeMask instead hands the old
// one back, and its caller then has to keep or delete it.
void MStlTriangleCollectionManagerBase::_ReplaceMask(MDataMask<MStlTriangle, MMTriangleCollection*>* mask)
{
    delete m_mask;
    m_mask = mask;
}

MDataMask<MStlTriangle, MMTriangleCollection*>* MStlTriangleCollectionManagerBase::_ExchangeMask(
    MDataMask<MStlTriangle, MMTriangleCollection*>* mask)
{
    std::swap(m_mask, mask);
    return mask;
}

void MStlTriangleCollectionManagerBase::CopyTriangleCollection(std::uint64_t i, MStlBase* target)
{
    // The count is asked for first because that validates the mask; m_collections[i] is read only
    // after the list is current.
    if (i >= GetNumberTriangleCollections() || m_collections[i] == nullptr || target == nullptr)
        return;
    MMTriangleCollection* c = m_collections[i];
    MStlBaseCopyTriangleAttributes attributes(m_mesh, target, true);
    m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (_GetCollectionFromMask(node->element) != c)
            return;
        MStlPoint* p[3];
        // The corners are entered as points of the target, as its triangles cannot share the
        // points of the source mesh.
        for (int k = 0; k < 3; ++k)
            p[k] = target->AddPoint(node->element.GetPoint(k), false);
        // AddTriangle may yield null; that triangle is then passed over and the copy goes on.
        if (DLIST_ELEMENT<MStlTriangle>* added = target->AddTriangle(p, nullptr))
            added->element.CopyStateFrom(node->element, true, true, true, false);
    });
}

void MStlTriangleCollectionManagerBase::RemoveTriangleCollection(std::uint64_t i)
{
    if (i >= GetNumberTriangleCollections())
        return;
    MMTriangleCollection* c = m_collections[i];
    // Collect first: removing triangles invalidates the manager, which the iterator would rebuild.
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(c->GetNumberTriangles());
    for (auto it = c->BeginTriangle(); !it.AtEnd(); ++it)
        if (MStlTriangle* t = *it)
            triangles.push_back(t);
    // From here on c is no longer used, since a rebuild set off by the removals could replace it.
    for (MStlTriangle* t : triangles)
        m_mesh->RemoveTriangle(t);
}

void MStlTriangleCollectionManagerBase::MoveTriangleCollection(std::uint64_t i, MStlBase* target)
{
    CopyTriangleCollection(i, target);
    RemoveTriangleCollection(i);
}

// Orders by the first differing coordinate, corner by corner and x before y before z. With first
// corners (1,2,3) and (1,2,5), the first triangle comes first whatever the rest holds. The same
// three corners listed from a different start count as different. Equal triangles give false, as
// the ordering of standard containers and sorts requires.
bool StlTriangleComparatorByCoordinates::operator()(MStlTriangle const* a, MStlTriangle const* b) const
{
    for (int k = 0; k < 3; ++k)
        for (int axis = 0; axis < 3; ++axis)
        {
            long const u = a->GetPoint(k)->Get(axis), v = b->GetPoint(k)->Get(axis);
            if (u != v)
                return u < v;
        }
    return false;
}

void MStlTriangleCollectionManagerBase::_SetMarked(MMTriangleCollection* collection, bool marked)
{
    for (auto it = collection->BeginTriangle(); !it.AtEnd(); ++it)
        if (MStlTriangle* t = *it)
            SetTriangleMarked(*t, marked);
}

namespace
{
// Breadth-first spread from the start triangle through shared points, so touching at one corner is
// enough. It stays within visible triangles of collection c.
void GrowMarks(MStlTriangleCollectionManagerBase& manager, MStlTriangle* start, MMTriangleCollection* c,
               bool mark)
{
    std::deque<MStlTriangle*> queue{start};
    // Set before the walk, as a triangle already in the wanted state is skipped: this keeps one
    // from being queued twice and makes the loop end. It also means that the spread does not pass
    // through triangles marked that way earlier.
    SetTriangleMarked(*start, mark);
    while (!queue.empty())
    {
        MStlTriangle* t = queue.front();
        queue.pop_front();
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = t->GetPoint(k);
            for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
            {
                MStlTriangle* n = &p->GetNeighbour(i)->element;
                if (!n->IsVisible() || n->IsMarked() == mark)
                    continue;
                if (manager.GetTriangleCollection(n) != c)
                    continue;
                SetTriangleMarked(*n, mark);
                queue.push_back(n);
            }
        }
    }
}
} // namespace

// With whole, the entire collection is marked and flagged as selected; without it, just the
// connected visible part around the triangle, and m_selected is untouched.
void MStlTriangleCollectionManagerBase::MarkTriangleCollection(MStlTriangle* triangle, bool whole)
{
    MMTriangleCollection* c = GetTriangleCollection(triangle);
    if (c == nullptr)
        return;
    if (whole)
        c->SetSelected(true, false);
    else
        GrowMarks(*this, triangle, c, true);
}

void MStlTriangleCollectionManagerBase::UnmarkTriangleCollection(MStlTriangle* triangle, bool whole)
{
    MMTriangleCollection* c = GetTriangleCollection(triangle);
    if (c == nullptr)
        return;
    if (whole)
        c->SetSelected(false, false);
    else
        GrowMarks(*this, triangle, c, false);
}

void MStlTriangleCollectionManagerBase::SetSelected(std::uint64_t first, std::uint64_t last, bool selected,
                                                    bool)
{
    std::uint64_t const n = GetNumberTriangleCollections();
    // Both ends are inclusive, so 2 to 4 selects three collections. A range that reaches past the
    // list is ignored as a whole, not clipped.
    if (first >= n || last >= n || last < first)
        return;
    for (std::uint64_t i = first; i <= last; ++i)
        m_collections[i]->SetSelected(selected, false);
}
