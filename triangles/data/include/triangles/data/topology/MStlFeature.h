#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <algorithm>
#include <vector>

class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlFeatureCurveList;
class MStlFeatureCurveSetList;
class MStlGraph;
class MStlGraphList;

// What every item of the feature tree has: its mesh, its parent feature and a name. Items can be referred to
// from structured files (ISAXReference).
class MStlFeatureItem : public virtual ISAXReference
{
public:
    explicit MStlFeatureItem(MStlBase* mesh) : _mesh(mesh) {}
    virtual ~MStlFeatureItem() { delete[] _name; }
    MStlFeatureItem(MStlFeatureItem const&) = delete;
    MStlFeatureItem& operator=(MStlFeatureItem const&) = delete;

    // The own name, or "NoName" while none is set (item kinds override the default).
    virtual char const* GetName() const { return _name != nullptr ? _name : "NoName"; }
    // Stores a copy of the text (null clears the name).
    void SetName(char const* name);
    // Whether a name of its own is set.
    bool HasOwnName() const { return _name != nullptr; }

    MStlBase* GetStl() const { return _mesh; }
    MStlFeature* GetParentFeature() const { return _parent; }
    void _SetParentFeature(MStlFeature* parent) { _parent = parent; }
    bool GetVisibility() const { return _visible; }
    void SetVisibility(bool visible) { _visible = visible; }

protected:
    char const* _GetOwnName() const { return _name; }

private:
    MStlBase* _mesh;
    MStlFeature* _parent = nullptr;
    char* _name = nullptr;
    bool _visible = true;
};

// An ordered list of feature items that does not own them; adding sets the item's parent feature.
template <class T> class MStlFeatureItemList
{
public:
    explicit MStlFeatureItemList(MStlFeature* parent) : _parent(parent) {}
    virtual ~MStlFeatureItemList() = default;

    MStlFeature* GetParentFeature() const { return _parent; }
    unsigned long GetNumItems() const { return static_cast<unsigned long>(_items.size()); }
    // Item i (i below GetNumItems).
    T* GetItem(unsigned long i) const { return _items[i]; }
    void AddItem(T* item)
    {
        _items.push_back(item);
        item->_SetParentFeature(_parent);
    }
    // Inserts directly after `after`, at the front when it is null (or not listed).
    void AddItemAfter(T* item, T const* after)
    {
        auto it = std::find(_items.begin(), _items.end(), after);
        _items.insert(after == nullptr || it == _items.end() ? _items.begin() : it + 1, item);
        item->_SetParentFeature(_parent);
    }
    // Takes the item out (not deleted); false when it was not listed.
    bool RemoveItem(T* item)
    {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end())
            return false;
        _items.erase(it);
        return true;
    }
    void ClearFeatureItemList() { _items.clear(); }
    // Index of the item, or -1.
    long IndexOf(T const* item) const
    {
        auto it = std::find(_items.begin(), _items.end(), item);
        return it == _items.end() ? -1 : static_cast<long>(it - _items.begin());
    }
    // Replaces the order (same items); used by sorting.
    void _SetItems(std::vector<T*> items)
    {
        _items = std::move(items);
        for (T* item : _items)
            item->_SetParentFeature(_parent);
    }
    std::vector<T*> const& _GetItems() const { return _items; }

private:
    MStlFeature* _parent;
    std::vector<T*> _items;
};

// Sort keys of the feature lists: 1 name, 2 lower-cased name, 3 triangle count, 4 surface area (surfaces
// and sub-features). Any other value keeps the order.
enum eSortType
{
    eSortNone = 0,
    eSortName = 1,
    eSortNameNoCase = 2,
    eSortNumTriangles = 3,
    eSortArea = 4
};

class MStlFeatureSurfaceList : public MStlFeatureItemList<MStlSurface>
{
public:
    using MStlFeatureItemList<MStlSurface>::MStlFeatureItemList;
    // Reorders the list by the key (stable: ties keep their order; reverse inverts the whole comparison).
    void Sort(eSortType type, bool reverse);
};

class MStlFeatureFeatureList : public MStlFeatureItemList<MStlFeature>
{
public:
    using MStlFeatureItemList<MStlFeature>::MStlFeatureItemList;
    void Sort(eSortType type, bool reverse);
};

// A container of the feature tree: ordered sub-features and surfaces, with accept flags deciding which
// kinds it may hold. It owns its items: removing one deletes it, deleting the feature deletes its subtree.
// Changes mark the mesh's validity fields (surfaces: 0 and 1).
class MStlFeature : public MStlFeatureItem, public MRegisteredObject<MRegisteredID<MStlFeature>, MStlFeature>
{
public:
    MStlFeature(MStlBase* mesh, bool acceptsFeatures, bool acceptsSurfaces, bool acceptsCurves,
                bool acceptsGraphs);
    // A feature of `mesh` with the source's flags and contents (as operator=).
    MStlFeature(MStlBase* mesh, MStlFeature const& source);
    MStlFeature& operator=(MStlFeature const& source);
    // Deletes the subtree and leaves the feature registry.
    ~MStlFeature() override;

    // The own name, else the default of the feature's role and flags ("Surface List", "Surface Set"...).
    char const* GetName() const override;

    // Switching on always works; switching off is ignored while items of that kind exist.
    void SetAcceptsFeatures(bool on);
    void SetAcceptsSurfaces(bool on);
    void SetAcceptsCurves(bool on);
    void SetAcceptsGraphs(bool on);
    bool AcceptsFeatures() const { return _acceptsFeatures; }
    bool AcceptsSurfaces() const { return _acceptsSurfaces; }
    bool AcceptsCurves() const { return _acceptsCurves; }
    bool AcceptsGraphs() const { return _acceptsGraphs; }

    // Item i of the own lists (i below the own count).
    MStlFeature* GetFeature(unsigned long i) const { return _features->GetItem(i); }
    MStlSurface* GetSurface(unsigned long i) const { return _surfaces->GetItem(i); }
    MStlFeatureItemCurve* GetCurve(unsigned long i) const;
    MStlFeatureItemCurveSet* GetCurveSet(unsigned long i) const;
    // Own curves; recursive adds the sub-features' and the contours of the own curve sets.
    unsigned long GetNumCurves(bool recursive) const;
    unsigned long GetNumCurveSets(bool recursive) const;
    MStlFeatureCurveList& GetCurveList() { return *_curves; }
    MStlFeatureCurveSetList& GetCurveSetList() { return *_curveSets; }
    // Counts; recursive adds the sub-features' counts.
    unsigned long GetNumFeatures(bool recursive) const;
    unsigned long GetNumSurfaces(bool recursive) const;

    MStlFeatureSurfaceList& GetSurfaceList() { return *_surfaces; }
    MStlFeatureFeatureList& GetFeatureList() { return *_features; }

    // Graph i of the own list (i below the own count); own graphs, recursive adds the sub-features'.
    MStlGraph* GetGraph(unsigned long i) const;
    unsigned long GetNumGraphs(bool recursive) const;
    MStlGraphList& GetGraphList() { return *_graphs; }
    // A new empty graph appended / inserted after `after` (front when null); null when graphs are not
    // accepted. Marks fields 3 and 0.
    MStlGraph* AddNewGraph();
    MStlGraph* AddNewGraphAfter(MStlGraph const* after);
    // Moves a graph of this mesh into this feature (appended); nothing when not accepted, already here or
    // of another mesh.
    void MoveGraph(MStlGraph* graph);
    // A graph of another mesh is copied into a new graph of this feature (named after it; with
    // removeSource the source is deleted); a graph of this mesh is moved and returned. Null when not
    // accepted.
    MStlGraph* CopyGraph(MStlGraph* source, bool removeSource);
    // Removes and deletes a graph of this feature's list (fields 3 and 0).
    void RemoveGraph(MStlGraph* graph);
    // Removes and deletes every own graph.
    void ClearGraphList();
    // Edges of every graph of the subtree.
    virtual unsigned long GetNumEdges() const;

    // New items (null when the kind is not accepted). A template surface passes its identifier on.
    MStlSurface* AddNewSurface(MStlSurface const* templateSurface = nullptr);
    MStlSurface* AddNewSurfaceAfter(MStlSurface const* after);
    MStlFeature* AddNewFeature();
    MStlFeature* AddNewFeatureAfter(MStlFeature const* after);
    MStlFeatureItemCurve* AddNewCurve();
    MStlFeatureItemCurve* AddNewCurveAfter(MStlFeatureItemCurve const* after);
    MStlFeatureItemCurveSet* AddNewCurveSet();
    MStlFeatureItemCurveSet* AddNewCurveSetAfter(MStlFeatureItemCurveSet const* after);

    // Moves an item of any feature into this one (appended); nothing when not accepted or already here.
    void MoveSurface(MStlSurface* surface);
    void MoveFeature(MStlFeature* feature);
    // A curve of a curve set is taken out of the set.
    void MoveCurve(MStlFeatureItemCurve* curve);
    void MoveCurveSet(MStlFeatureItemCurveSet* set);
    MStlFeatureItemCurve* CopyCurve(MStlFeatureItemCurve* source, bool removeSource);
    MStlFeatureItemCurveSet* CopyCurveSet(MStlFeatureItemCurveSet* source, bool removeSource);
    // Copies an item of another mesh into this feature (an item of this mesh is moved and returned).
    MStlSurface* CopySurface(MStlSurface* source, bool removeSource, bool invert);
    MStlFeature* CopyFeature(MStlFeature* source, bool removeSource, bool invert);

    // Remove and delete an item of this feature's list.
    void RemoveSurface(MStlSurface* surface);
    virtual void RemoveFeature(MStlFeature* feature);
    void RemoveCurve(MStlFeatureItemCurve* curve);
    void RemoveCurveSet(MStlFeatureItemCurveSet* set);

    void ClearSurfaceList();
    void ClearFeatureList();
    // Every curve set / every curve (field 4).
    void ClearCurveList();
    void ClearCurveSegmentsList();
    // Surfaces, curve sets, sub-features, curves, graphs, in that order.
    void ClearFeature();
    // Removes, bottom-up, every sub-feature that ends up without items.
    void ClearEmptyFeatures();

    // True when no list holds an item.
    bool IsEmpty() const;
    // Triangles of every surface of the subtree.
    virtual unsigned long GetNumTriangles() const;
    // The first surface of the subtree (surface iteration order) with that identifier, or null.
    MStlSurface* FindSurfaceWithID(unsigned long id) const;
    // Inverts every triangle of the subtree.
    void InvertTriangles();

    // Every surface of the subtree in iteration order: own surfaces first, then each sub-feature's, depth
    // first.
    void _CollectSurfaces(std::vector<MStlSurface*>& out) const;

protected:
    void _AssignFeature(MStlFeature const& source);

private:
    void _MarkSurfaceFields(MStlBase* mesh) const;
    // CopyGraph of every graph of the source, in order.
    void _CopyGraphsFrom(MStlFeature const& source);
    bool _IsDescendantOrSelf(MStlFeature const* feature) const;

    MStlFeatureSurfaceList* _surfaces;
    MStlFeatureFeatureList* _features;
    MStlFeatureCurveSetList* _curveSets;
    MStlFeatureCurveList* _curves;
    MStlGraphList* _graphs;
    bool _acceptsFeatures;
    bool _acceptsSurfaces;
    bool _acceptsCurves;
    bool _acceptsGraphs;
};
