#pragma once
// Slices one part instance of a build database into slice stacks under the generic pre-slicing
// (scaling) and slicing parameters.

#include "am/buildparams/generic/ParametersSlicing.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <vector>

class ISliceable;
class M2DSliceStack;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace TrevAM
{
class PartInstance;
}

namespace GenericProcessing
{

/// Builds a chain of sliceable decorators over a part instance from the two parameter sets and runs
/// the slice-stack operator on it. Keeps no state between calls.
class GenericSlicer
{
public:
    /// Holds both sets by reference; they must outlive every call.
    GenericSlicer(GenericBuildParameters::ParametersPreSlicing& preSlicing,
                  GenericBuildParameters::ParametersSlicing& slicing);

    /// Slices `instance` into `stacks`: the vector gets exactly one new, empty stack per preferred
    /// target of the sliceable chain (whatever it held before is released), each with the slice
    /// thickness of the slicing parameters, and the operator fills them. True on success; false when
    /// the operator failed or was cancelled through `delegate` (the stacks then hold what was made
    /// before it stopped). Throws nothing.
    bool SliceInstance(std::vector<boost::shared_ptr<M2DSliceStack>>& stacks, TrevAM::PartInstance const& instance,
                       TrevAM::ITrevAMSliceable::Options const& options,
                       std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate) const;

    // ---- steps, public for their own tests ----

    /// Wraps `inner` in the decorators the parameters ask for, from the inside out: fixing (gap fill
    /// or unify on), scaling (a factor not exactly 1.0), filtering (point reduction or contour filter
    /// on), beam compensation (not 0). Returns the outermost sliceable.
    std::shared_ptr<ISliceable const> _Decorate(std::shared_ptr<ISliceable const> inner) const;
    /// Slices `sliceable` into `stacks` as SliceInstance does.
    bool _Slice(std::vector<boost::shared_ptr<M2DSliceStack>>& stacks, ISliceable const& sliceable,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate) const;

private:
    GenericBuildParameters::ParametersPreSlicing& m_preSlicing;
    GenericBuildParameters::ParametersSlicing& m_slicing;
};

} // namespace GenericProcessing
