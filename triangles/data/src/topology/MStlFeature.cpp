/*
 * Builds and edits a tree in which a feature owns surfaces, sub-features, curve sets, curves and
 * graphs, with one list for each kind. Four accept flags decide what may be added; the add, move
 * and copy calls check them first and do nothing when the kind is refused. A copy between two
 * meshes creates new items, while a copy inside one mesh becomes a move of the same object.
 * Adding, moving or removing surfaces and curves also invalidates the matching fields of the mesh.
 * Items are taken out of their list before they are deleted.
 */
#include "triangles/data/topology/MStlFeature.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

#include "mesh/OwnedName.h"

#include <cctype>
#include <cstring>
#include <string>

void MStlFeatureItem::SetName(char const* name)
{
    ReplaceOwnedName(_name, name);
}

namespace
{
// One record of a sort: position in the list, numeric key, text key.
struct SortInfo
{
    unsigned long m_index = 0;
    double m_value = 0.0;
    std::string m_text;
    // Compares by number, then text, then list position. Keys that a sort does not fill stay equal
    // and drop out, and the position settles ties, so std::sort, which is not stable, still gives
    // a repeatable order.
    bool operator<(SortInfo const& o) const
    {
        if (m_value != o.m_value)
            return m_value < o.m_value;
        if (m_text != o.m_text)
            return m_text < o.m_text;
        return m_index < o.m_index;
    }
};

std::string Lower(char const* text)
{
    std::string s(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Sums the areas of the feature's own surfaces and those of all its descendants, so a parent's
// area includes its children's.
double SubtreeArea(MStlFeature const* feature)
{
    std::vector<MStlSurface*> surfaces;
    feature->_CollectSurfaces(surfaces);
    double sum = 0.0;
    for (MStlSurface* s : surfaces)
        sum += s->SurfaceArea();
    return sum;
}

// Sorts a list by keys that the callback writes into a SortInfo. Each key is computed once, before
// sorting, so costly ones such as an area are not recomputed for every comparison. The list gets
// the same pointers back in a new order; no item is created or deleted.
template <class T, class Key> void SortList(MStlFeatureItemList<T>& list, bool reverse, Key key)
{
    std::vector<std::pair<SortInfo, T*>> records;
    auto const& items = list._GetItems();
    for (unsigned long i = 0; i < items.size(); ++i)
    {
        SortInfo info;
        info.m_index = i;
        key(items[i], info);
        records.emplace_back(info, items[i]);
    }
    std::sort(records.begin(), records.end(), [reverse](auto const& a, auto const& b) {
        // Reversing swaps the operands, so ties are reversed too: two equal names at positions 0
        // and 1 come out as 1, 0.
        return reverse ? b.first < a.first : a.first < b.first;
    });
    std::vector<T*> sorted;
    for (auto const& r : records)
        sorted.push_back(r.second);
    list._SetItems(std::move(sorted));
}
} // namespace

// Fills one key for each surface, text or number. A type without a case leaves all keys equal, so
// the forward sort keeps the present order and the reverse sort flips the list.
void MStlFeatureSurfaceList::Sort(eSortType type, bool reverse)
{
    SortList(*this, reverse, [type](MStlSurface* s, SortInfo& info) {
        switch (type)
        {
        case eSortName:
            info.m_text = s->GetName();
            break;
        case eSortNameNoCase:
            info.m_text = Lower(s->GetName());
            break;
        case eSortNumTriangles:
            info.m_value = static_cast<double>(s->GetNumTriangles());
            break;
        case eSortArea:
            info.m_value = s->SurfaceArea();
            break;
        default:
            break;
        }
    });
}

// Uses the same keys as the surface list, but triangles and area are totals over each feature's
// whole subtree. Only this list is reordered; the lists inside the sub-features stay as they are.
void MStlFeatureFeatureList::Sort(eSortType type, bool reverse)
{
    SortList(*this, reverse, [type](MStlFeature* f, SortInfo& info) {
        switch (type)
        {
        case eSortName:
            info.m_text = f->GetName();
            break;
        case eSortNameNoCase:
            info.m_text = Lower(f->GetName());
            break;
        case eSortNumTriangles:
            info.m_value = static_cast<double>(f->GetNumTriangles());
            break;
        case eSortArea:
            info.m_value = SubtreeArea(f);
            break;
        default:
            break;
        }
    });
}

MStlFeature::MStlFeature(MStlBase* mesh, bool acceptsFeatures, bool acceptsSurfaces, bool acceptsCurves,
                         bool acceptsGraphs)
    : MStlFeatureItem(mesh), _surfaces(new MStlFeatureSurfaceList(this)),
      _features(new MStlFeatureFeatureList(this)), _curveSets(new MStlFeatureCurveSetList(this)),
      _curves(new MStlFeatureCurveList(this)), _graphs(new MStlGraphList(this)), _acceptsFeatures(acceptsFeatures),
      _acceptsSurfaces(acceptsSurfaces), _acceptsCurves(acceptsCurves), _acceptsGraphs(acceptsGraphs)
{
}

// Delegates to the main constructor first, so the five lists exist before _AssignFeature clears
// and fills them.
MStlFeature::MStlFeature(MStlBase* mesh, MStlFeature const& source)
    : MStlFeature(mesh, source._acceptsFeatures, source._acceptsSurfaces, source._acceptsCurves,
                  source._acceptsGraphs)
{
    _AssignFeature(source);
}

MStlFeature& MStlFeature::operator=(MStlFeature const& source)
{
    if (this != &source)
        _AssignFeature(source);
    return *this;
}

MStlFeature::~MStlFeature()
{
    // The contents must go first, because the clearing methods work through the list objects that
    // are deleted below.
    ClearFeature();
    _UnregisterObject(this);
    delete _surfaces;
    delete _features;
    delete _curveSets;
    delete _curves;
    delete _graphs;
}

// Falls back to a fixed text when the feature has no name of its own. The mesh's three top
// features are tested before the flags, since their flags alone would give a more general name.
// For example, a feature that accepts surfaces but no curves is a "Surface Set", and one that
// accepts only graphs is a "Graph Set".
char const* MStlFeature::GetName() const
{
    if (HasOwnName())
        return _GetOwnName();
    MStlBase* mesh = GetStl();
    if (mesh != nullptr)
    {
        if (mesh->GetMainFeature() == this)
            return "Surface List";
        if (mesh->GetCurvesFeature() == this)
            return "Curve List";
        if (mesh->GetGraphsFeature() == this)
            return "Graph List";
    }
    if (_acceptsSurfaces)
        return _acceptsCurves ? "Feature" : "Surface Set";
    if (_acceptsCurves)
        return _acceptsFeatures ? "Feature" : "Curve Set";
    return _acceptsGraphs ? "Graph Set" : "Feature";
}

// Switching on works at any time, but switching off is ignored while the list still holds items,
// so a feature never ends up refusing what it already contains through this call. There is no
// return value, so a caller has to read the flag back to learn the outcome. The other three
// setters follow the same rule.
void MStlFeature::SetAcceptsFeatures(bool on)
{
    if (on || _features->GetNumItems() == 0)
        _acceptsFeatures = on;
}

void MStlFeature::SetAcceptsSurfaces(bool on)
{
    if (on || _surfaces->GetNumItems() == 0)
        _acceptsSurfaces = on;
}

void MStlFeature::SetAcceptsCurves(bool on)
{
    // One flag covers two lists, so both the curves and the curve sets must be gone before it can
    // be cleared.
    if (on || (_curves->GetNumItems() == 0 && _curveSets->GetNumItems() == 0))
        _acceptsCurves = on;
}

void MStlFeature::SetAcceptsGraphs(bool on)
{
    if (on || _graphs->GetNumItems() == 0)
        _acceptsGraphs = on;
}

// The feature itself is not counted. With two sub-features, one of which has three of its own, the
// result is 2, or 5 when recursive.
unsigned long MStlFeature::GetNumFeatures(bool recursive) const
{
    unsigned long n = _features->GetNumItems();
    if (recursive)
        for (MStlFeature* f : _features->_GetItems())
            n += f->GetNumFeatures(true);
    return n;
}

unsigned long MStlFeature::GetNumSurfaces(bool recursive) const
{
    unsigned long n = _surfaces->GetNumItems();
    if (recursive)
        for (MStlFeature* f : _features->_GetItems())
            n += f->GetNumSurfaces(true);
    return n;
}

// Takes the mesh as an argument because a move has to mark the surface's mesh as well as this
// feature's. A null mesh is accepted and ignored.
void MStlFeature::_MarkSurfaceFields(MStlBase* mesh) const
{
    if (mesh == nullptr)
        return;
    mesh->InvalidateField(MStlValidity::Geometry);
    mesh->InvalidateField(MStlValidity::Topology);
}

// Creates an empty surface in this feature's mesh, or returns null if surfaces are not accepted.
// Only the ID is taken from the template; name and triangles are left to the caller, as
// CopySurface shows.
MStlSurface* MStlFeature::AddNewSurface(MStlSurface const* templateSurface)
{
    if (!_acceptsSurfaces)
        return nullptr;
    auto* surface = new MStlSurface(GetStl(), true);
    if (templateSurface != nullptr)
        surface->SetSurfaceID(templateSurface->GetSurfaceID());
    _surfaces->AddItem(surface);
    _MarkSurfaceFields(GetStl());
    return surface;
}

MStlSurface* MStlFeature::AddNewSurfaceAfter(MStlSurface const* after)
{
    if (!_acceptsSurfaces)
        return nullptr;
    auto* surface = new MStlSurface(GetStl(), true);
    _surfaces->AddItemAfter(surface, after);
    _MarkSurfaceFields(GetStl());
    return surface;
}

MStlFeature* MStlFeature::AddNewFeature()
{
    if (!_acceptsFeatures)
        return nullptr;
    // A new child accepts sub-features and inherits the other three flags, so it can hold the same
    // kinds of items as its parent.
    auto* feature = new MStlFeature(GetStl(), true, _acceptsSurfaces, _acceptsCurves, _acceptsGraphs);
    _features->AddItem(feature);
    return feature;
}

MStlFeature* MStlFeature::AddNewFeatureAfter(MStlFeature const* after)
{
    if (!_acceptsFeatures)
        return nullptr;
    auto* feature = new MStlFeature(GetStl(), true, _acceptsSurfaces, _acceptsCurves, _acceptsGraphs);
    _features->AddItemAfter(feature, after);
    return feature;
}

// Hands over the same object without copying it. It leaves the old parent's list before it enters
// this one, so two features never both own it; a surface without a parent is simply added.
void MStlFeature::MoveSurface(MStlSurface* surface)
{
    if (!_acceptsSurfaces || surface == nullptr || surface->GetParentFeature() == this)
        return;
    if (MStlFeature* old = surface->GetParentFeature())
        old->_surfaces->RemoveItem(surface);
    _surfaces->AddItem(surface);
    // Both the surface's mesh and this feature's mesh are marked, since either may have changed
    // its set of surfaces.
    _MarkSurfaceFields(surface->GetStl());
    _MarkSurfaceFields(GetStl());
}

// Walks from this feature up to the root and returns true if the argument is met on the way, that
// is, if this feature is the argument or lies below it.
bool MStlFeature::_IsDescendantOrSelf(MStlFeature const* feature) const
{
    for (MStlFeature const* f = this; f != nullptr; f = f->GetParentFeature())
        if (f == feature)
            return true;
    return false;
}

// Refuses any move that would make a feature its own ancestor. If A contains B, then
// B.MoveFeature(A) climbs from B to A and stops, as the branch would otherwise be cut off from the
// tree in a loop. A feature without a parent is not moved either.
void MStlFeature::MoveFeature(MStlFeature* feature)
{
    if (!_acceptsFeatures || feature == nullptr || feature->GetParentFeature() == this ||
        feature->GetParentFeature() == nullptr || _IsDescendantOrSelf(feature))
        return;
    feature->GetParentFeature()->_features->RemoveItem(feature);
    _features->AddItem(feature);
}

// Returns the surface that now stands for the source here. Within one mesh that is the source
// itself, moved, and removeSource and invert have no effect; from another mesh it is a new surface
// with the same ID and name.
MStlSurface* MStlFeature::CopySurface(MStlSurface* source, bool removeSource, bool invert)
{
    if (!_acceptsSurfaces || source == nullptr)
        return nullptr;
    if (source->GetStl() == GetStl())
    {
        MoveSurface(source);
        return source;
    }
    MStlSurface* copy = AddNewSurface(source);
    copy->SetName(source->GetName());
    copy->AddSurface(source, removeSource, invert);
    // AddNewSurface marked the mesh while the surface was still empty, so it is marked again now
    // that the triangles are in.
    _MarkSurfaceFields(GetStl());
    return copy;
}

// Copies a subtree from another mesh by recursion. Within one mesh it only calls MoveFeature and
// returns the source, even when that move was refused, so a non-null result does not prove that
// the feature is now a child of this one.
MStlFeature* MStlFeature::CopyFeature(MStlFeature* source, bool removeSource, bool invert)
{
    if (!_acceptsFeatures || source == nullptr)
        return nullptr;
    if (source->GetStl() == GetStl())
    {
        MoveFeature(source);
        return source;
    }
    // The copy takes its accept flags from this feature and not from the source, so items of a
    // kind refused here are skipped below.
    MStlFeature* copy = AddNewFeature();
    copy->SetName(source->GetName());
    // Sub-features are copied without removal, because the whole source subtree is deleted in one
    // step at the end.
    for (MStlFeature* sub : std::vector<MStlFeature*>(source->_features->_GetItems()))
        copy->CopyFeature(sub, false, invert);
    for (MStlFeatureItemCurve* c : std::vector<MStlFeatureItemCurve*>(source->_curves->_GetItems()))
        copy->CopyCurve(c, false);
    // The loop runs over a snapshot of the list, since CopyCurveSet with removeSource takes sets
    // out of the source's list while the loop is running.
    for (MStlFeatureItemCurveSet* c : std::vector<MStlFeatureItemCurveSet*>(source->_curveSets->_GetItems()))
        copy->CopyCurveSet(c, removeSource);
    if (copy->_acceptsSurfaces)
        for (MStlSurface* s : std::vector<MStlSurface*>(source->_surfaces->_GetItems()))
        {
            MStlSurface* ns = copy->AddNewSurface(s);
            ns->SetName(s->GetName());
            ns->AddSurface(s, false, invert);
            _MarkSurfaceFields(GetStl());
        }
    // This deletes the source and everything below it, so the caller must not use the pointer
    // afterwards. A source without a parent is kept.
    if (removeSource && source->GetParentFeature() != nullptr)
        source->GetParentFeature()->RemoveFeature(source);
    return copy;
}

// Deletes the surface only if it was in this feature's own list. One that belongs to another
// feature, even to a sub-feature, is left alone.
void MStlFeature::RemoveSurface(MStlSurface* surface)
{
    if (!_surfaces->RemoveItem(surface))
        return;
    _MarkSurfaceFields(GetStl());
    delete surface;
}

void MStlFeature::RemoveFeature(MStlFeature* feature)
{
    if (_features->RemoveItem(feature))
        delete feature;
}

void MStlFeature::ClearSurfaceList()
{
    // Takes the first surface each round and reads the list anew. The counter limits the rounds to
    // the starting size, and the second test stops earlier if the list has run empty.
    for (unsigned long n = _surfaces->GetNumItems(); n > 0 && _surfaces->GetNumItems() > 0; --n)
    {
        MStlSurface* s = _surfaces->GetItem(0);
        _surfaces->RemoveItem(s);
        _MarkSurfaceFields(GetStl());
        delete s;
    }
}

void MStlFeature::ClearFeatureList()
{
    // The list is emptied before the children are deleted, so while their destructors run, this
    // feature no longer points to them.
    std::vector<MStlFeature*> features = _features->_GetItems();
    _features->ClearFeatureItemList();
    for (MStlFeature* f : features)
        delete f;
}

void MStlFeature::ClearFeature()
{
    ClearSurfaceList();
    ClearCurveList();
    ClearFeatureList();
    ClearCurveSegmentsList();
    ClearGraphList();
}

void MStlFeature::ClearEmptyFeatures()
{
    // Runs from the back so that a removal does not shift the entries still to be visited: of
    // three features, dropping index 2 leaves 0 and 1 in place.
    for (unsigned long i = _features->GetNumItems(); i > 0; --i)
    {
        MStlFeature* f = _features->GetItem(i - 1);
        // Children are cleaned first, so a feature that held only empty features is empty itself
        // by the time it is tested.
        f->ClearEmptyFeatures();
        if (f->IsEmpty())
            RemoveFeature(f);
    }
}

// Looks at the lists and not at their contents: a surface without triangles, or an empty
// sub-feature, still makes this feature count as not empty.
bool MStlFeature::IsEmpty() const
{
    return _surfaces->GetNumItems() == 0 && _features->GetNumItems() == 0 && _curves->GetNumItems() == 0 &&
           _curveSets->GetNumItems() == 0 && _graphs->GetNumItems() == 0;
}

unsigned long MStlFeature::GetNumTriangles() const
{
    std::vector<MStlSurface*> surfaces;
    _CollectSurfaces(surfaces);
    unsigned long n = 0;
    for (MStlSurface* s : surfaces)
        n += s->GetNumTriangles();
    return n;
}

// Searches the whole subtree in the order of _CollectSurfaces. If several surfaces share the ID,
// the first one wins, so this feature's own surfaces come before those of its descendants.
MStlSurface* MStlFeature::FindSurfaceWithID(unsigned long id) const
{
    std::vector<MStlSurface*> surfaces;
    _CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
        if (s->GetSurfaceID() == id)
            return s;
    return nullptr;
}

void MStlFeature::InvertTriangles()
{
    for (MStlSurface* s : _surfaces->_GetItems())
        s->InvertTriangles();
    for (MStlFeature* f : _features->_GetItems())
        f->InvertTriangles();
}

// Appends to the vector without clearing it, so the caller decides what it starts with.
void MStlFeature::_CollectSurfaces(std::vector<MStlSurface*>& out) const
{
    // Own surfaces first, then every descendant's in pre-order (the surface iterator's order).
    out.insert(out.end(), _surfaces->_GetItems().begin(), _surfaces->_GetItems().end());
    std::vector<MStlFeature const*> pending;
    auto const& children = _features->_GetItems();
    // The vector serves as a stack, so children are pushed last to first to be popped first to
    // last. With children A and B, and A1 and A2 under A, the visits run A, A1, A2, B.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.push_back(*it);
    while (!pending.empty())
    {
        MStlFeature const* f = pending.back();
        pending.pop_back();
        out.insert(out.end(), f->_surfaces->_GetItems().begin(), f->_surfaces->_GetItems().end());
        auto const& sub = f->_features->_GetItems();
        for (auto it = sub.rbegin(); it != sub.rend(); ++it)
            pending.push_back(*it);
    }
}

// Replaces the whole content of this feature with that of the source. The source must not lie
// below this feature, because clearing comes first and would delete it.
void MStlFeature::_AssignFeature(MStlFeature const& source)
{
    ClearFeature();
    // The flags must be taken over before any content, as the copy calls below check them and
    // would otherwise refuse items by the old settings.
    _acceptsFeatures = source._acceptsFeatures;
    _acceptsSurfaces = source._acceptsSurfaces;
    _acceptsCurves = source._acceptsCurves;
    _acceptsGraphs = source._acceptsGraphs;
    std::string const name = source.GetName();
    // A source without its own name passes on the fallback text from GetName, which is then set
    // here as a name.
    SetName(name.c_str());
    // The loops here use snapshots because items from the same mesh are moved, which shortens the
    // source's lists during the loop.
    for (MStlFeature* sub : std::vector<MStlFeature*>(source._features->_GetItems()))
        CopyFeature(sub, false, false);
    if (_acceptsSurfaces)
        for (MStlSurface* s : std::vector<MStlSurface*>(source._surfaces->_GetItems()))
        {
            if (s->GetStl() == GetStl())
            {
                MoveSurface(s);
                continue;
            }
            MStlSurface* ns = AddNewSurface(s);
            ns->SetName(s->GetName());
            ns->AddSurface(static_cast<MStlSurface const*>(s));
            _MarkSurfaceFields(GetStl());
        }
    for (MStlFeatureItemCurve* c : std::vector<MStlFeatureItemCurve*>(source._curves->_GetItems()))
        CopyCurve(c, false);
    for (MStlFeatureItemCurveSet* c : std::vector<MStlFeatureItemCurveSet*>(source._curveSets->_GetItems()))
        CopyCurveSet(c, false);
    _CopyGraphsFrom(source);
}

// ---- curves ----

namespace
{
void MarkCurves(MStlBase* mesh)
{
    if (mesh != nullptr)
        mesh->InvalidateField(MStlValidity::Curves);
}
} // namespace

void MStlFeatureCurveList::Sort(eSortType type, bool reverse)
{
    // Type 1 sorts by name, 2 by number of edges and 3 by length. Other values leave the keys
    // equal, so only the list position counts.
    SortList(*this, reverse, [type](MStlFeatureItemCurve* c, SortInfo& info) {
        if (type == 1)
            info.m_text = c->GetName();
        else if (type == 2)
            info.m_value = static_cast<double>(c->GetNumEdges());
        else if (type == 3)
            info.m_value = c->GetTotalLength();
    });
}

void MStlFeatureCurveSetList::Sort(eSortType type, bool reverse)
{
    // Curve sets have no length key, so type 3 falls through to the list position here.
    SortList(*this, reverse, [type](MStlFeatureItemCurveSet* c, SortInfo& info) {
        if (type == 1)
            info.m_text = c->GetName();
        else if (type == 2)
            info.m_value = static_cast<double>(c->GetNumEdges());
    });
}

MStlFeatureItemCurve* MStlFeature::GetCurve(unsigned long i) const
{
    return _curves->GetItem(i);
}

MStlFeatureItemCurveSet* MStlFeature::GetCurveSet(unsigned long i) const
{
    return _curveSets->GetItem(i);
}

// The plain count covers only curves held directly, while the recursive one adds the contours of
// curve sets. Two curves, a set of three contours and a child with one curve give 2, or 2 + 1 + 3
// = 6 when recursive.
unsigned long MStlFeature::GetNumCurves(bool recursive) const
{
    unsigned long n = _curves->GetNumItems();
    if (!recursive)
        return n;
    for (MStlFeature* f : _features->_GetItems())
        n += f->GetNumCurves(true);
    for (MStlFeatureItemCurveSet* set : _curveSets->_GetItems())
        n += set->GetNumContours();
    return n;
}

unsigned long MStlFeature::GetNumCurveSets(bool recursive) const
{
    unsigned long n = _curveSets->GetNumItems();
    if (recursive)
        for (MStlFeature* f : _features->_GetItems())
            n += f->GetNumCurveSets(true);
    return n;
}

MStlFeatureItemCurve* MStlFeature::AddNewCurve()
{
    // The test for an empty list also keeps the unsigned count from wrapping around when 1 is
    // subtracted.
    return AddNewCurveAfter(_curves->GetNumItems() > 0 ? _curves->GetItem(_curves->GetNumItems() - 1)
                                                       : nullptr);
}

MStlFeatureItemCurve* MStlFeature::AddNewCurveAfter(MStlFeatureItemCurve const* after)
{
    if (!_acceptsCurves)
        return nullptr;
    auto* curve = new MStlFeatureItemCurve(GetStl());
    _curves->AddItemAfter(curve, after);
    MarkCurves(GetStl());
    return curve;
}

MStlFeatureItemCurveSet* MStlFeature::AddNewCurveSet()
{
    return AddNewCurveSetAfter(
        _curveSets->GetNumItems() > 0 ? _curveSets->GetItem(_curveSets->GetNumItems() - 1) : nullptr);
}

MStlFeatureItemCurveSet* MStlFeature::AddNewCurveSetAfter(MStlFeatureItemCurveSet const* after)
{
    if (!_acceptsCurves)
        return nullptr;
    auto* set = new MStlFeatureItemCurveSet(GetStl());
    _curveSets->AddItemAfter(set, after);
    MarkCurves(GetStl());
    return set;
}

// A curve can belong to a feature or to a curve set, and it has to leave that owner before it
// joins this list. It is used again right after RemoveContour, so that call must not delete it.
void MStlFeature::MoveCurve(MStlFeatureItemCurve* curve)
{
    if (!_acceptsCurves || curve == nullptr || curve->GetParentFeature() == this)
        return;
    if (MStlFeature* old = curve->GetParentFeature())
        old->_curves->RemoveItem(curve);
    else if (MStlFeatureItemCurveSet* set = curve->GetParentCurveSet())
        set->RemoveContour(curve, false);
    _curves->AddItem(curve);
    MarkCurves(curve->GetStl());
    MarkCurves(GetStl());
}

void MStlFeature::MoveCurveSet(MStlFeatureItemCurveSet* set)
{
    if (!_acceptsCurves || set == nullptr || set->GetParentFeature() == this)
        return;
    if (MStlFeature* old = set->GetParentFeature())
        old->_curveSets->RemoveItem(set);
    _curveSets->AddItem(set);
    MarkCurves(set->GetStl());
    MarkCurves(GetStl());
}

// Within one mesh the source itself is moved and returned, whatever removeSource says. From
// another mesh a new curve takes over points and name, and the source is deleted only on request
// and only if it has a parent feature.
MStlFeatureItemCurve* MStlFeature::CopyCurve(MStlFeatureItemCurve* source, bool removeSource)
{
    if (!_acceptsCurves || source == nullptr)
        return nullptr;
    if (source->GetStl() == GetStl())
    {
        MoveCurve(source);
        return source;
    }
    MStlFeatureItemCurve* copy = AddNewCurve();
    *copy = *source;
    if (removeSource && source->GetParentFeature() != nullptr)
        source->GetParentFeature()->RemoveCurve(source);
    MarkCurves(GetStl());
    return copy;
}

MStlFeatureItemCurveSet* MStlFeature::CopyCurveSet(MStlFeatureItemCurveSet* source, bool removeSource)
{
    if (!_acceptsCurves || source == nullptr)
        return nullptr;
    if (source->GetStl() == GetStl())
    {
        MoveCurveSet(source);
        return source;
    }
    MStlFeatureItemCurveSet* copy = AddNewCurveSet();
    *copy = *source;
    if (removeSource && source->GetParentFeature() != nullptr)
        source->GetParentFeature()->RemoveCurveSet(source);
    MarkCurves(GetStl());
    return copy;
}

void MStlFeature::RemoveCurve(MStlFeatureItemCurve* curve)
{
    if (!_curves->RemoveItem(curve))
        return;
    MarkCurves(GetStl());
    delete curve;
}

void MStlFeature::RemoveCurveSet(MStlFeatureItemCurveSet* set)
{
    if (!_curveSets->RemoveItem(set))
        return;
    MarkCurves(GetStl());
    delete set;
}

// Despite its name this clears the curve sets; the single curves are cleared by
// ClearCurveSegmentsList.
void MStlFeature::ClearCurveList()
{
    std::vector<MStlFeatureItemCurveSet*> sets = _curveSets->_GetItems();
    _curveSets->ClearFeatureItemList();
    for (MStlFeatureItemCurveSet* set : sets)
    {
        MarkCurves(GetStl());
        delete set;
    }
}

void MStlFeature::ClearCurveSegmentsList()
{
    // Works on a copy of the list and empties the original first, so the list holds no pointer to
    // a curve that is already deleted.
    std::vector<MStlFeatureItemCurve*> curves = _curves->_GetItems();
    _curves->ClearFeatureItemList();
    for (MStlFeatureItemCurve* curve : curves)
    {
        MarkCurves(GetStl());
        delete curve;
    }
}
