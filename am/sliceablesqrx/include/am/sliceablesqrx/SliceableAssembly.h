#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <optional>
#include <vector>

class MMTransform;

namespace TrevAM
{

class Assembly;
class AssemblyComponent;
class SliceableAssemblyComponent;

/// The sliceable of a mesh that carries an assembly: the main component with its whole tree, combined by
/// build mode into one slice, or with `composedParts.perComponent` spread over one target stack per
/// component (in the order of AssemblyUtilities::GetAllComponents). While a stack is sliced every
/// component carries a "ComponentIndex"; stack end puts back what the components held before. The
/// assembly and the transform are not owned. One thread at a time.
class SliceableAssembly : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    SliceableAssembly(Assembly const* assembly, MMTransform const* transform,
                      ITrevAMSliceable::Options const& options);
    ~SliceableAssembly() override;
    SliceableAssembly(SliceableAssembly const&) = delete;
    SliceableAssembly& operator=(SliceableAssembly const&) = delete;

    /// Frees the component sliceable; a later hook makes a new one.
    void _DestroyComponentSlicers();

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override;
    /// One target: everything into it. Several: one piece per component index into the target of that
    /// position. The errors of the components are appended to the context's.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _PrepareComponentSlicer() const;
    void _RestoreComponentIndices() const;

    /// A component's "ComponentIndex" before stack begin numbered the components.
    struct SavedIndex
    {
        AssemblyComponent const* component;
        std::optional<long> value; ///< none: the component had none
    };

    Assembly const* m_assembly;
    MMTransform const* m_transform;
    M2DSliceVectorTypeInfo m_typeInfo;
    mutable std::unique_ptr<SliceableAssemblyComponent> m_main;
    mutable unsigned long m_numPreferredTargets = 0;
    mutable std::vector<SavedIndex> m_savedIndices;
};

} // namespace TrevAM
