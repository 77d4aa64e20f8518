#pragma once

#include "slices/slicer/ISliceable.h"

class M2DSlice;

namespace TrevAM
{

/// The slice context through which an assembly component's result is merged into its parent's slice:
/// the current slice is a fresh working slice of the caller, `parentSlice` the slice that receives the
/// component by its build mode.
class SliceContextAssemblyComponent : public ISliceable::ContextSlice
{
public:
    M2DSlice* parentSlice = nullptr; ///< not owned
};

/// Slices `component` at `zArea` into a fresh working slice that carries the default types of `parent`;
/// the component merges its result into `parent` by its build mode.
void SliceIntoParent(ISliceable const& component, M2DSliceZArea const& zArea, M2DSlice& parent);

} // namespace TrevAM
