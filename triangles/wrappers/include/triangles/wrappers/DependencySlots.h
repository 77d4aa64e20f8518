#pragma once

// The dependency types of the handle family and their process-wide slots in every mesh's dependency table.
// The wrappers, dispatchers and property registries themselves belong to the libraries that attach them to
// meshes; they are only declared here, so that each type's slot number is drawn in this library, once for the
// process.
#include "triangles/wrappers/HandleElements.h"

namespace boost
{
template <class T> class shared_ptr;
}

namespace TrevMesh::Generic
{
class MEdgesDispatcher;
namespace Handle
{
template <class View, class Predicate> class PredicativeConst;
template <class View> class PropertyRegistry;
} // namespace Handle
} // namespace TrevMesh::Generic

namespace TrevMesh::StlBase::Handle
{

// Whole-mesh and marked-triangle views of a mesh and the triangle filters of predicate views.
struct StlBasePolicy;
struct MarkedTrianglesPolicy;
template <class Policy> class StlConstImpl;
struct BitMaskTringlesPredicate;
struct MarkedTrianglesPredicate;

// Change notifications of the mesh, feature and surface views.
class StlCallbackDispatcher;
class FeatureCallbackDispatcher;
class SurfaceCallbackDispatcher;

// A mesh dependency that carries one attached object (`Attached`: a pointer or a shared pointer) for a view
// of the whole mesh or of its marked triangles (`Policy`), of features or of surfaces.
template <class Policy, class Attached> class StlConstDependencyWrapper;
template <class Attached> class FeatureConstDependencyWrapper;
template <class Attached> class SurfaceConstDependencyWrapper;

namespace Dependency
{
template <class Predicate>
using StlPropertyRegistry = Generic::Handle::PropertyRegistry<
    Generic::Handle::PredicativeConst<StlConstImpl<StlBasePolicy>, Predicate>>;

// The ten dependency types of the family: what each attaches, for which view.
using StlBitMaskProperties =
    StlConstDependencyWrapper<StlBasePolicy, StlPropertyRegistry<BitMaskTringlesPredicate>*>;
using StlMarkedProperties =
    StlConstDependencyWrapper<StlBasePolicy, StlPropertyRegistry<MarkedTrianglesPredicate>*>;
using StlCallbacks = StlConstDependencyWrapper<StlBasePolicy, boost::shared_ptr<StlCallbackDispatcher>>;
using MarkedCallbacks =
    StlConstDependencyWrapper<MarkedTrianglesPolicy, boost::shared_ptr<StlCallbackDispatcher>>;
using StlEdges = StlConstDependencyWrapper<StlBasePolicy, boost::shared_ptr<Generic::MEdgesDispatcher>>;
using MarkedEdges =
    StlConstDependencyWrapper<MarkedTrianglesPolicy, boost::shared_ptr<Generic::MEdgesDispatcher>>;
using FeatureCallbacks = FeatureConstDependencyWrapper<boost::shared_ptr<FeatureCallbackDispatcher>>;
using FeatureEdges = FeatureConstDependencyWrapper<boost::shared_ptr<Generic::MEdgesDispatcher>>;
using SurfaceCallbacks = SurfaceConstDependencyWrapper<boost::shared_ptr<SurfaceCallbackDispatcher>>;
using SurfaceEdges = SurfaceConstDependencyWrapper<boost::shared_ptr<Generic::MEdgesDispatcher>>;
} // namespace Dependency

} // namespace TrevMesh::StlBase::Handle

// The slot numbers of the ten types are drawn in this library (GetDepTypeIndex, the mesh library's template):
// the first call for a type takes the next number of the process-wide counter, every later call, from any
// library and for any mesh, answers the same number. The first calls are thread-safe.
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::StlBitMaskProperties>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::StlMarkedProperties>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::StlCallbacks>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::MarkedCallbacks>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::StlEdges>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::MarkedEdges>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::FeatureCallbacks>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::FeatureEdges>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::SurfaceCallbacks>(
    MStlBase const*);
extern template unsigned long GetDepTypeIndex<TrevMesh::StlBase::Handle::Dependency::SurfaceEdges>(
    MStlBase const*);
