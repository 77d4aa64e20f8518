#pragma once

#include "triangles/data/mesh/MValidity.h"

#include <vector>

class MStlBase;
class MStlTriangle;

namespace TrevSDK::Triangles::Data
{
// A mesh's triangles in mesh order (the order of MStlBase::ForEachTriangle), listed once for a run of steps
// that would each walk the triangle lists again: while a MeshOrderScope of the mesh lives on a thread, the
// steps run there take the list from MeshOrderOf. The list stands until the mesh's topology changes. The
// mesh outlives the scope.
class MeshOrderScope
{
public:
    explicit MeshOrderScope(MStlBase& mesh);
    ~MeshOrderScope();
    MeshOrderScope(MeshOrderScope const&) = delete;
    MeshOrderScope& operator=(MeshOrderScope const&) = delete;

    std::vector<MStlTriangle*> const& Triangles() const { return _triangles; }
    // The largest mask index of the listed triangles (0 for none).
    unsigned long LastMaskIndex() const { return _last; }

private:
    friend MeshOrderScope const* MeshOrderOf(MStlBase const& mesh);

    MStlBase& _mesh;
    std::vector<MStlTriangle*> _triangles;
    unsigned long _last = 0;
    MValidityBit _valid;
    MeshOrderScope* _previous;
};

// The list of the innermost MeshOrderScope of this thread when it was made for this mesh and still stands
// (the mesh's topology and triangle count unchanged since); null otherwise.
MeshOrderScope const* MeshOrderOf(MStlBase const& mesh);

// The mesh's triangles in mesh order: the list of MeshOrderOf(mesh) when there is one, else `own`, filled
// here by a walk of the mesh. With `lastMaskIndex`, also the largest mask index of the triangles (0 for
// none).
std::vector<MStlTriangle*> const& TrianglesInMeshOrder(MStlBase const& mesh, std::vector<MStlTriangle*>& own,
                                                       unsigned long* lastMaskIndex = nullptr);
} // namespace TrevSDK::Triangles::Data
