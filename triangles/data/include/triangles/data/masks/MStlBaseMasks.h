#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <mutex>

#include <vector>

class MStlBase;
class MStlSurface;

// A mask container whose indices belong to the slots of one of the mesh's element pools (the triangle
// pool for E = MStlTriangle, the point pool for E = MStlPoint).
template <class E> class MStlPooledMaskContainer : public MDataMaskContainer<E>
{
public:
    explicit MStlPooledMaskContainer(MStlBase* mesh) : _mesh(mesh) {}
    // Makes every index below the pool's slot count belong to a slot and drops the rest.
    void Optimise() override;
    // Builds the index-to-element map from every pool slot / deletes it.
    virtual void EnableMap();
    virtual void DisableMap();
    // Gives the element mask index `index` by exchanging indices with the element that holds it (the map
    // must be on); every mask swaps the two slots, so each value stays with its element. Nothing when the
    // element holds the index already or no element holds it.
    void ForceMaskIndex(E& element, unsigned long index);
    // With grow: raises the index count to n (sizing every mask) when below; without: sizes every mask to
    // the index count.
    void _ForceSize(unsigned long n, bool grow);

private:
    MStlBase* _mesh;
};

extern template class MStlPooledMaskContainer<MStlTriangle>;
extern template class MStlPooledMaskContainer<MStlPoint>;

// The triangle mask container of a mesh, over the triangle pool.
class MStlTriangleMaskContainer : public MStlPooledMaskContainer<MStlTriangle>
{
public:
    using MStlPooledMaskContainer::MStlPooledMaskContainer;
};

// The point mask container of a mesh, over the point pool.
class MStlPointMaskContainer : public MStlPooledMaskContainer<MStlPoint>
{
public:
    using MStlPooledMaskContainer::MStlPooledMaskContainer;
};

// The surface mask container of a mesh; Optimise does nothing.
class MStlSurfaceMaskContainer : public MDataMaskContainer<MStlSurface>
{
public:
    explicit MStlSurfaceMaskContainer(MStlBase* mesh) : _mesh(mesh) {}

private:
    MStlBase* _mesh;
};

// The process-wide container of whole-mesh masks; every mesh is one of its elements. Index hand-out and
// mask registration take a lock, since meshes are made and destroyed on many threads.
class MStlBaseMaskContainer : public MDataMaskContainer<MStlBase>, public IDataMaskOwner
{
public:
    MStlBaseMaskContainer() = default;
    // Sizes and appends a mask of MStlBase; false for any other mask.
    bool RegisterMask(IDataMask* mask) override;
    // Removes the first occurrence.
    void UnregisterMask(IDataMask const* mask) override;
    // Locked index hand-out and release for meshes.
    unsigned long _GetNewIDLocked();
    void _ReleaseIDLocked(unsigned long index);

private:
    std::recursive_mutex _lock;
};

// The data-mask registry of one mesh: the owner of every per-point, per-triangle, per-surface and
// per-graph-edge mask, with one index container per element kind, and a second set of lists for compact
// and on-disk storage.
class MStlBaseMasks : public IDataMaskOwner
{
public:
    explicit MStlBaseMasks(MStlBase* mesh);
    // Deletes the edge containers; deletes no mask.
    ~MStlBaseMasks() override;
    MStlBaseMasks(MStlBaseMasks const&) = delete;
    MStlBaseMasks& operator=(MStlBaseMasks const&) = delete;

    // Under the lock: records the mask and places it by kind and storage state; whether it was placed.
    bool RegisterMask(IDataMask* mask) override;
    // Under the lock: removes the mask from where it is placed and from the records.
    void UnregisterMask(IDataMask const* mask) override;
    bool IsMaskRegistered(IDataMask* mask) const;

    // Forcing sizes: with compact, the compact size only grows to n; without, every standard mask is sized
    // to its container's index count.
    void _ForceTriangleSize(unsigned long n, bool compact);
    void _ForcePointSize(unsigned long n, bool compact);
    void _ForceEdgeSize(unsigned long n, bool compact);

    // Index compaction of triangles (and graph edges) and points; the third flag has no effect.
    void Optimise(bool points, bool triangles, bool unused);

    // The storage switches: the standard lists move to the compact lists and back.
    void _OnSwitchToCompactOnDisk();
    void _OnSwitchToStandard();

    // The edge takes the index (standard edge container; needs its element map).
    void ForceMaskIndex(MStlGraphEdge& edge, unsigned long index);

    // The process-wide container of whole-mesh masks.
    static MStlBaseMaskContainer& GetStlMasks();

    MStlTriangleMaskContainer& GetTriangleMasks() { return _triangles; }
    MStlPointMaskContainer& GetPointMasks() { return _points; }
    MStlSurfaceMaskContainer& GetSurfaceMasks() { return _surfaces; }
    MStlGraphEdgeMaskContainer& GetEdgeMasks() { return *_edges; }
    MStlTriangleMaskContainer& GetCompactTriangleMasks() { return _compactTriangles; }
    MStlPointMaskContainer& GetCompactPointMasks() { return _compactPoints; }
    MStlGraphEdgeMaskContainer& GetCompactEdgeMasks() { return *_compactEdges; }

private:
    bool _IsStandard() const;

    mutable std::recursive_mutex _lock;
    MStlBase* _mesh;
    MStlTriangleMaskContainer _triangles;
    MStlPointMaskContainer _points;
    MStlSurfaceMaskContainer _surfaces;
    MStlGraphEdgeMaskContainer* _edges = nullptr;
    std::vector<IDataMask*> _registered;
    MStlTriangleMaskContainer _compactTriangles;
    MStlPointMaskContainer _compactPoints;
    MStlGraphEdgeMaskContainer* _compactEdges = nullptr;
};
