#include "triangles/data/mesh/MeshOrder.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevSDK::Triangles::Data
{
namespace
{
// The innermost MeshOrderScope of this thread.
thread_local MeshOrderScope* t_scope = nullptr;
} // namespace

MeshOrderScope::MeshOrderScope(MStlBase& mesh)
    : _mesh(mesh), _valid(mesh.GetValidity()._IndexToPtr(MStlValidity::Topology), "Triangles in mesh order"),
      _previous(t_scope)
{
    _triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        _triangles.push_back(&node->element);
        _last = std::max(_last, node->element.GetMaskIndex());
    });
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
    if (scope == nullptr || &scope->_mesh != &mesh || !scope->_valid.IsValid() ||
        scope->_triangles.size() != mesh.GetNumTriangles())
        return nullptr;
    return scope;
}
} // namespace TrevSDK::Triangles::Data
