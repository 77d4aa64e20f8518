/*
 * Lists a mesh's triangles once and lets code on the same thread reuse that list while a
 * MeshOrderScope lives. TrianglesInMeshOrder takes the list from the current scope if it still
 * fits the mesh, and otherwise walks the mesh into the caller's vector. Scopes chain through
 * _previous, so they must end in the reverse order of their creation.
 */
#include "triangles/data/mesh/MeshOrder.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevSDK::Triangles::Data
{
namespace
{
// The innermost MeshOrderScope of this thread.
thread_local MeshOrderScope* t_scope = nullptr;

// Walks the mesh: its triangles in mesh order into `triangles`, their largest mask index into `last`.
void ListInMeshOrder(MStlBase const& mesh, std::vector<MStlTriangle*>& triangles, unsigned long& last)
{
    last = 0;
    triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        triangles.push_back(&node->element);
        last = std::max(last, node->element.GetMaskIndex());
    });
}
} // namespace

MeshOrderScope::MeshOrderScope(MStlBase& mesh)
    : _mesh(mesh), _valid(mesh.GetValidity()._IndexToPtr(MStlValidity::Topology), "Triangles in mesh order"),
      _previous(t_scope)
{
    ListInMeshOrder(mesh, _triangles, _last);
    // Validated after the walk; a later invalidation of Topology then makes this scope unusable.
    _valid.SetValidated();
    t_scope = this;
}

MeshOrderScope::~MeshOrderScope()
{
    t_scope = _previous;
}

MeshOrderScope const* MeshOrderOf(MStlBase const& mesh)
{
    MeshOrderScope const* scope = t_scope;
    // Just the innermost scope is looked at, so one for another mesh hides an outer match and the
    // mesh is walked again.
    if (scope == nullptr || &scope->_mesh != &mesh || !scope->_valid.IsValid() ||
        scope->_triangles.size() != mesh.GetNumTriangles())
        return nullptr;
    return scope;
}

std::vector<MStlTriangle*> const& TrianglesInMeshOrder(MStlBase const& mesh, std::vector<MStlTriangle*>& own,
                                                       unsigned long* lastMaskIndex)
{
    if (MeshOrderScope const* const order = MeshOrderOf(mesh))
    {
        if (lastMaskIndex != nullptr)
            *lastMaskIndex = order->LastMaskIndex();
        return order->Triangles();
    }
    unsigned long last = 0;
    // The walk appends without clearing, so own should come in empty.
    ListInMeshOrder(mesh, own, last);
    if (lastMaskIndex != nullptr)
        *lastMaskIndex = last;
    return own;
}
} // namespace TrevSDK::Triangles::Data
