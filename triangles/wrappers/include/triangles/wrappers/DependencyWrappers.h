#pragma once

// The mesh dependencies that carry attached objects for the handle family, and the look-ups on them.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/wrappers/DependencySlots.h"

#include <map>
#include <string>

namespace TrevMesh::StlBase::Handle
{

// Named attached values of one type (`Attached`: a pointer or a shared pointer) in a mesh slot. The
// table owns the wrapper; destroying it releases the values.
template <class Attached> class NamedValuesDependency : public IStlDependency
{
public:
    explicit NamedValuesDependency(MStlBase*) : IStlDependency(nullptr) {}
    std::map<std::string, Attached> values; ///< attached values by name ("" for the single one)
};

template <class Policy, class Attached>
class StlConstDependencyWrapper : public NamedValuesDependency<Attached>
{
public:
    using NamedValuesDependency<Attached>::NamedValuesDependency;
};
template <class Attached> class FeatureConstDependencyWrapper : public NamedValuesDependency<Attached>
{
public:
    using NamedValuesDependency<Attached>::NamedValuesDependency;
};
template <class Attached> class SurfaceConstDependencyWrapper : public NamedValuesDependency<Attached>
{
public:
    using NamedValuesDependency<Attached>::NamedValuesDependency;
};

// The wrapper W of the mesh (its process-wide slot); with create a missing one is made empty. Null when
// the slot holds another type or (without create) nothing.
template <class W> W* GetWrapper(MStlBase const* mesh, bool create)
{
    if (mesh == nullptr)
        return nullptr;
    return mesh->GetDependencies().GetStlDependency<W>(GetDepTypeIndex<W>(mesh), create);
}

// Whether the mesh's wrapper W holds a value under `name`; with create a missing wrapper is made on the
// way.
template <class W> bool exist(MStlBase const* mesh, std::string const& name, bool create)
{
    W* w = GetWrapper<W>(mesh, create);
    return w != nullptr && w->values.count(name) != 0;
}

// Stores the value under the empty name, replacing (and releasing) an earlier one.
template <class W, class V> void put(MStlBase const* mesh, V const& value)
{
    if (W* w = GetWrapper<W>(mesh, true))
        w->values[std::string()] = value;
}

} // namespace TrevMesh::StlBase::Handle
