#pragma once

// The triangle tree cached on a mesh: built on the first request, rebuilt on the first request after the
// mesh's geometry changed, destroyed with the mesh.
#include "triangles/data/mesh/MValidity.h"
#include "triangles/dataqueries/M3DTriangleTree.h"
#include "triangles/wrappers/DependencyWrappers.h"

#include <boost/shared_ptr.hpp>

#include <mutex>

namespace MeshQueries
{

template <class Container> class MeshQueriesForMStlCommonImp
{
public:
    class M3DTriangleTreeProperty
    {
    public:
        using Tree = M3DTriangleTree<Container>;
        // The mesh slot object that holds the property.
        using Wrapper = TrevMesh::StlBase::Handle::StlConstDependencyWrapper<
            typename Container::TrianglePolicy, boost::shared_ptr<M3DTriangleTreeProperty>>;

        // The construction mode of every cached tree (leaves of at most 30 triangles).
        static constexpr int default_mode = 1;

        // A property over the handle's mesh, not valid yet (the first GetInstance builds its tree); its
        // validity bit is registered with the mesh's geometry field as "TriangleSearchTree".
        explicit M3DTriangleTreeProperty(Container const& handle);
        M3DTriangleTreeProperty(M3DTriangleTreeProperty const&) = delete;
        M3DTriangleTreeProperty& operator=(M3DTriangleTreeProperty const&) = delete;

        // The mesh's tree, valid over its current triangles; owned by the mesh and valid while the mesh lives
        // unchanged. All callers of one property type are serialised (also while a tree is built). Null
        // for a handle without a mesh. Exceptions of the build pass out and leave the property invalid.
        static Tree const* GetInstance(Container const& handle);

        bool IsValid() const { return _validity.IsValid(); }

    private:
        boost::shared_ptr<Tree> _tree;
        MValidityBit _validity;
        static std::recursive_mutex mg_mutex;
    };
};

} // namespace MeshQueries

// The slot of the cached tree of the read-only whole-mesh handle, drawn once for the process here.
extern template unsigned long GetDepTypeIndex<
    MeshQueries::MeshQueriesForMStlCommonImp<TrevMesh::StlBase::Handle::StlConstImpl<
        TrevMesh::StlBase::Handle::StlBasePolicy>>::M3DTriangleTreeProperty::Wrapper>(MStlBase const*);
