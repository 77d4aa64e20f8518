#pragma once

// The read-only handle of a compact mesh: triangles are indices into its triangle array.
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/storage/MStlCompact.h"

namespace TrevMesh::StlCompact::Handle
{

// The triangle handle: an index into the compact mesh's triangle array.
using Triangle = unsigned long;

// Index checks of the handle: none in release builds (callers pass valid indices).
struct FeaturesCheckerAssert
{
};

template <class Checker> class MeshConst
{
public:
    using TriangleHandle = Triangle;
    // The index of no triangle.
    static constexpr Triangle INVALID_TRIANGLE = ~0ul;

    MeshConst() = default;
    explicit MeshConst(::MStlCompact const* mesh) : _mesh(mesh) {}

    ::MStlCompact const* GetMeshContainerConst() const { return _mesh; }
    unsigned long GetNumberOfTriangles() const { return _mesh != nullptr ? _mesh->GetNumTriangles() : 0; }
    // Corner k of triangle t as doubles (internal units).
    MMPoint3d<double> GetVertex(Triangle t, int k) const
    {
        auto const* v = _mesh->GetTriangle(t).corners[k];
        return MMPoint3d<double>(static_cast<double>(v->x), static_cast<double>(v->y), static_cast<double>(v->z));
    }

private:
    ::MStlCompact const* _mesh = nullptr;
};

} // namespace TrevMesh::StlCompact::Handle
