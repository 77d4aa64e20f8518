#pragma once

// Keeps an edit-following triangle tree in step with its mesh and answers box, nearest-triangle, box
// and ray queries on the mesh as it is now.
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/dataqueries/M3DTriangleTreeMutable.h"

#include <set>
#include <vector>

namespace MeshQueries
{

// Listens to the mesh's triangle and point events: a removed triangle leaves the tree at once; added and
// changed triangles wait in a pending set until the next query, which inserts them one by one or, when
// too many changes piled up, rebuilds the whole tree. A translation of the whole mesh, or a moved point
// of a mesh that keeps no neighbour arrays, drops the tree, and the next query builds it again. Construct and
// destroy it while the mesh lives; all use of one manager and all changes to its mesh belong to one thread at
// a time.
class MStl3DTriangleTreeMutableManager : public MStlCallback
{
public:
    using Handle = TrevMesh::StlBase::Handle::StlImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
    using Tree = M3DTriangleTreeMutable<Handle>;
    using Triangle = TrevMesh::StlBase::Handle::Triangle;

    // Builds the tree over the handle's mesh and follows the mesh from then on. The tree is rebuilt at a
    // query once `rebuildThreshold` changes have accumulated since the last build (0: at every query), or
    // when the pending triangles exceed a fifth of the others. Mode 0 or 1 (leaves of 10 or 30
    // triangles). Throws std::invalid_argument for another mode or a handle without a mesh, and
    // std::bad_alloc when the tree cannot be built.
    MStl3DTriangleTreeMutableManager(Handle const& handle, unsigned long rebuildThreshold, int mode);
    // Discards the pending set, destroys the tree and leaves the mesh's event lists.
    ~MStl3DTriangleTreeMutableManager() override;

    // The box of the whole mesh (x min, x max, y min, y max, z min, z max, internal units). False without
    // a tree (output untouched). An empty mesh answers true with the empty box's values (minima at
    // TrianglesGroupBBox3D::EmptyMarker, maxima 0).
    bool GetBBox(M3DBoundingBox<double>& out);
    // The triangle nearest to `point` within `maxDistance` (inclusive, internal units); the empty result
    // when there is none. Ties inside one leaf go to the later triangle.
    NearestTriangleResult<Handle> NearestTriangle(MMPoint3d<double> const& point, double maxDistance);
    // Appends every triangle that meets the closed box [minCorner, maxCorner]; each once; `out` is never
    // cleared.
    void GetTrianglesInsideBBox(std::vector<Triangle>& out, MMPoint3d<double> const& minCorner,
                                MMPoint3d<double> const& maxCorner);
    // The nearest triangle met by the ray from `origin` along `direction` (ray parameter 0 or more); the
    // empty result for a zero direction or when nothing is hit.
    ProjectPointResult<Handle> ProjectPoint(MMPoint3d<double> const& origin,
                                            MMPoint3d<double> const& direction);

    // The tree as it stands (pending triangles not yet in it).
    Tree const& GetTree() const { return _tree; }
    // Changes counted since the last build, and triangles waiting for the next query.
    unsigned long GetChangeCount() const { return _changes; }
    std::size_t GetNumberOfPendingTriangles() const { return _pending.size(); }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    // The triangle waits for the next query.
    void _AddTriangle(Triangle triangle);
    // The triangle leaves its leaf (counted as a change) or the pending set.
    void _RemoveTriangle(Triangle triangle);
    // _RemoveTriangle, then _AddTriangle.
    void _InvalidateTriangle(Triangle triangle);
    // Brings the pending triangles into the tree, or rebuilds it; exceptions of a rebuild pass out with
    // the pending set kept, so that the next query tries again.
    void _UpdateTree();

private:
    struct ByHandle
    {
        bool operator()(Triangle a, Triangle b) const
        {
            return std::less<MStlTriangle const*>()(a.triangle, b.triangle);
        }
    };
    void _InvalidateAround(MStlPoint* point);

    Tree _tree;
    MStlBase* _mesh;
    std::set<Triangle, ByHandle> _pending;
    unsigned long _threshold;
    unsigned long _changes = 0;
};

} // namespace MeshQueries
