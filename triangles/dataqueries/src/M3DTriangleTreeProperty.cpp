/*
 * Keeps one triangle search tree per mesh, stored with the mesh itself, and rebuilds it on request
 * once the mesh geometry has changed. GetInstance finds or creates the property, refreshes a stale
 * tree and hands out a pointer that the property still owns.
 */
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

namespace MeshQueries
{

template <class Container>
std::recursive_mutex MeshQueriesForMStlCommonImp<Container>::M3DTriangleTreeProperty::mg_mutex;

template <class Container>
MeshQueriesForMStlCommonImp<Container>::M3DTriangleTreeProperty::M3DTriangleTreeProperty(Container const& handle)
    : _tree(new Tree(handle, default_mode))
{
    auto* mesh = const_cast<MStlBase*>(handle.GetMeshContainerConst());
    if (mesh != nullptr)
        _validity.Register(mesh->GetValidity()._IndexToPtr(MStlValidity::Geometry), "TriangleSearchTree");
}

template <class Container>
typename MeshQueriesForMStlCommonImp<Container>::M3DTriangleTreeProperty::Tree const*
MeshQueriesForMStlCommonImp<Container>::M3DTriangleTreeProperty::GetInstance(Container const& handle)
{
    // Held through lookup, creation and rebuild, so two threads cannot create or build the same
    // tree at once.
    std::lock_guard<std::recursive_mutex> lock(mg_mutex);
    MStlBase const* mesh = handle.GetMeshContainerConst();
    if (mesh == nullptr)
        return nullptr;
    boost::shared_ptr<M3DTriangleTreeProperty> property;
    if (TrevMesh::StlBase::Handle::exist<Wrapper>(mesh, std::string(), true))
        property = TrevMesh::StlBase::Handle::GetWrapper<Wrapper>(mesh, false)->values[std::string()];
    else
    {
        property.reset(new M3DTriangleTreeProperty(handle));
        TrevMesh::StlBase::Handle::put<Wrapper>(mesh, property);
    }
    if (!property->_validity.IsValid())
    {
        property->_tree->SetHandle(handle);
        property->_tree->BuildTree();
        // Marked valid only after the build, so a build that throws is tried again at the next
        // call.
        property->_validity.SetValidated();
    }
    return property->_tree.get();
}

// The member definitions live in this source file, so another handle type needs its own
// instantiation here to link.
template class MeshQueriesForMStlCommonImp<
    TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>>;

} // namespace MeshQueries

template unsigned long GetDepTypeIndex<
    MeshQueries::MeshQueriesForMStlCommonImp<TrevMesh::StlBase::Handle::StlConstImpl<
        TrevMesh::StlBase::Handle::StlBasePolicy>>::M3DTriangleTreeProperty::Wrapper>(MStlBase const*);
