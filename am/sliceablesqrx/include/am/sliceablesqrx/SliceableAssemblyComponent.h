#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <vector>

class MMTransform;

namespace TrevAM
{

class AssemblyComponent;
class AssemblySubComponents;
class SliceableAssemblyComponentInstance;

/// One assembly component: one instance sliceable per shape instance, each placed by the component
/// sliceable's transform first and the shape instance's position after it. The component and the
/// transform are not owned. One thread at a time.
class SliceableAssemblyComponent : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    SliceableAssemblyComponent(AssemblyComponent const* component, MMTransform const* transform,
                               ITrevAMSliceable::Options const& options);
    ~SliceableAssemblyComponent() override;
    SliceableAssemblyComponent(SliceableAssemblyComponent const&) = delete;
    SliceableAssemblyComponent& operator=(SliceableAssemblyComponent const&) = delete;

    AssemblyComponent const* GetComponent() const { return m_component; }
    /// The instance sliceables, made or refreshed first.
    std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>> const& GetInstances() const;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// Every instance into the context. Through a plain context the instances' results accumulate in the
    /// current slice; through a component context each instance merges into the parent slice. True.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _PrepareSubSlicers() const;

    AssemblyComponent const* m_component;
    MMTransform const* m_transform;
    mutable std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>> m_instances;
};

/// A list of sub-components sliced into the current slice, each merged by its build mode. The list and
/// the transform are not owned.
class SliceableSubComponents : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    SliceableSubComponents(AssemblySubComponents const* components, MMTransform const* transform,
                           ITrevAMSliceable::Options const& options);
    ~SliceableSubComponents() override;
    SliceableSubComponents(SliceableSubComponents const&) = delete;
    SliceableSubComponents& operator=(SliceableSubComponents const&) = delete;

    /// Frees every component sliceable; the next hook makes them again.
    void _DestroyComponentSlicers();

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _PrepareComponentSlicers() const;

    AssemblySubComponents const* m_components;
    MMTransform const* m_transform;
    M2DSliceVectorTypeInfo m_typeInfo;
    mutable std::vector<std::unique_ptr<SliceableAssemblyComponent>> m_sliceables;
};

} // namespace TrevAM
