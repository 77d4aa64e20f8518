#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MValidity.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlSurface;
class MStlTriangleCollectionManagerBase;

// A numbered subset of a mesh's triangles with running totals (count, surface in square internal units,
// signed volume in cubic internal units) and a selected and a visible flag. Collections below 500000
// triangles also keep their triangles in an array; larger ones are iterated through the mesh.
class MMTriangleCollection
{
public:
    // Walks the collection's triangles in mesh order.
    class MIterator
    {
    public:
        MStlTriangle* operator*() const;
        MIterator& operator++();
        bool AtEnd() const { return m_position >= m_collection->GetNumberTriangles(); }

    private:
        friend class MMTriangleCollection;
        explicit MIterator(MMTriangleCollection const* collection);
        void _SkipToOwn();
        MMTriangleCollection const* m_collection;
        std::uint64_t m_position = 0;
        std::vector<MStlSurface*> m_surfaces;
        std::size_t m_surface = 0;
        DLIST_ELEMENT<MStlTriangle>* m_node = nullptr;
    };

    MMTriangleCollection(MStlTriangleCollectionManagerBase* manager, bool keepsTriangles);
    virtual ~MMTriangleCollection() = default;
    MMTriangleCollection(MMTriangleCollection const&) = delete;
    MMTriangleCollection& operator=(MMTriangleCollection const&) = delete;

    std::uint64_t GetNumberTriangles() const { return m_count; }
    std::uint64_t GetIndex() const { return m_index; }
    double GetSurface() const { return m_surface; }
    double GetVolume() const { return m_volume; }
    bool IsSelected() const { return m_selected; }
    bool GetVisible() const { return m_visible; }
    bool KeepsTriangles() const { return m_keeps; }
    MStlTriangleCollectionManagerBase* GetManager() const { return m_manager; }

    // Stores the flag and marks (selected) or unmarks every triangle; the second argument has no effect.
    void SetSelected(bool selected, bool);
    // Marks or unmarks every triangle, leaving the flag.
    void _SetMarked(bool marked);
    // Shows or hides every triangle, then stores the flag.
    void SetVisible(bool visible);
    // Inverts the orientation of every triangle.
    void InvertTriangles();
    // The i-th triangle; null when i is not below the count.
    MStlTriangle* FindTriangle(std::uint64_t i) const;
    MIterator BeginTriangle() const { return MIterator(this); }
    // For a collection that keeps its triangles: the count becomes the array size.
    void SynchronizeTriangleCount();
    // Adds one triangle to the totals (and to the array when kept).
    void _OnAddTriangle(MStlTriangle& triangle);
    // The same with the volume taken over the given height (the middle of the mesh's z range).
    void _OnAddTriangle(MStlTriangle& triangle, long height);

private:
    friend class MStlTriangleCollectionManagerBase;
    friend class MStlShellManager;
    void _ResetTotals();

    MStlTriangleCollectionManagerBase* m_manager;
    std::uint64_t m_index = 0;
    std::uint64_t m_count = 0;
    bool m_selected = false;
    bool m_visible = true;
    double m_surface = 0.0;
    double m_volume = 0.0;
    bool m_keeps;
    std::vector<MStlTriangle*> m_triangles;
};

// Owns the triangle collections of one mesh and a per-triangle mask of each triangle's collection. Its
// validity bit follows the mesh's topology; subclasses rebuild lazily in _ValidateTriangleCollectionMask.
// Not thread-safe. Must be destroyed before the mesh's mask registry.
class MStlTriangleCollectionManagerBase : public IStlDependency
{
public:
    explicit MStlTriangleCollectionManagerBase(MStlBase* mesh);
    ~MStlTriangleCollectionManagerBase() override;

    // After validation: the number of collections, the collection at a position (below the number),
    // or a triangle's collection (null for a null triangle or none).
    std::uint64_t GetNumberTriangleCollections();
    MMTriangleCollection* GetTriangleCollection(std::uint64_t i);
    MMTriangleCollection* GetTriangleCollection(MStlTriangle* triangle);
    // The validity bit's state.
    bool IsValid() const { return m_valid.IsValid(); }
    // Marks the triangle's collection: whole, all of it (and sets its selected flag); otherwise the
    // visible triangles of the collection reached from the triangle over shared points. Nothing for a
    // null triangle or one without collection. Unmark likewise.
    void MarkTriangleCollection(MStlTriangle* triangle, bool whole);
    void UnmarkTriangleCollection(MStlTriangle* triangle, bool whole);
    // For collections first to last (inclusive): stores the flag and marks or unmarks their triangles;
    // nothing when either is out of range or last < first.
    void SetSelected(std::uint64_t first, std::uint64_t last, bool selected, bool);
    // Copies the collection's triangles into the target's main surface; nothing for a bad index.
    void CopyTriangleCollection(std::uint64_t i, MStlBase* target);
    // Removes the collection's triangles from the mesh; nothing for a bad index.
    void RemoveTriangleCollection(std::uint64_t i);
    // Copy, then remove.
    void MoveTriangleCollection(std::uint64_t i, MStlBase* target);
    MStlBase* GetMesh() const { return m_mesh; }

    // While set, validation leaves the collections as they are.
    bool m_keep_collections = false;
    static constexpr std::uint64_t KeepArrayLimit = 500000;

    virtual void _ValidateTriangleCollectionMask() {}
    // The triangle's collection straight from the mask (null also for the value -1).
    MMTriangleCollection* _GetCollectionFromMask(MStlTriangle const& triangle) const;

protected:
    friend class MMTriangleCollection;
    void _AddTriangleCollection(MMTriangleCollection* collection);
    void _RemoveTriangleCollection(MMTriangleCollection* collection, bool destroy);
    void _DeleteTriangleCollections();
    void _FillCollectionTriangles();
    // Appends a triangle to the array of a collection below the keep limit (nothing for null or larger ones).
    static void _KeepTriangle(MMTriangleCollection* collection, MStlTriangle* triangle);
    void _SynchronizeCollectionTriangleCounts();
    void _FilterDeletedTriangles();
    void _MergeTriangleCollections(MMTriangleCollection* into, MMTriangleCollection* from, bool reassign);
    void _SetMarked(MMTriangleCollection* collection, bool marked);
    void _SetVisible(MMTriangleCollection* collection, bool visible);
    void _InvertCollection(MMTriangleCollection* collection);
    // Replaces the mask by another one (the old one is deleted).
    void _ReplaceMask(MDataMask<MStlTriangle, MMTriangleCollection*>* mask);
    // Replaces the mask by another one and hands the old one to the caller.
    MDataMask<MStlTriangle, MMTriangleCollection*>* _ExchangeMask(MDataMask<MStlTriangle, MMTriangleCollection*>* mask);
    MDataMask<MStlTriangle, MMTriangleCollection*>& _GetMask() { return *m_mask; }

    MStlBase* m_mesh;
    MValidityBit m_valid;
    std::vector<MMTriangleCollection*> m_collections;

private:
    MDataMask<MStlTriangle, MMTriangleCollection*>* m_mask;
};

// Orders triangles by their corners' coordinates (corner 0, 1, 2; x, y, z each).
struct StlTriangleComparatorByCoordinates
{
    bool operator()(MStlTriangle const* a, MStlTriangle const* b) const;
};

// Orders triangles by mask index.
struct StlTriangleComparatorByMaskIndex
{
    bool operator()(MStlTriangle const* a, MStlTriangle const* b) const
    {
        return a->GetMaskIndex() < b->GetMaskIndex();
    }
};
