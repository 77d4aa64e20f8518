#pragma once
// One sliced part of an FDM build: its own strategy, its part slices and the stacks processing adds.

#include "am/buildparams/fdm/TotalStrategy.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <boost/shared_ptr.hpp>

namespace FDMProcessing
{

/// A plain value: copying copies the strategy and shares the four stacks.
class DataInstance
{
public:
    DataInstance() = default;
    DataInstance(DataInstance const&) = default;
    DataInstance(DataInstance&&) = default;
    DataInstance& operator=(DataInstance const&) = default;
    DataInstance& operator=(DataInstance&&) = default;
    /// Releases the support toolpath, the part toolpath, the support slices and the part slices, in
    /// that order, then the strategy.
    ~DataInstance()
    {
        m_toolpathSupport.reset();
        m_toolpath.reset();
        m_slicesSupport.reset();
        m_slices.reset();
    }

    /// True only for the tower that BuildProject::AddAuxiliaryStructure appends; processing leaves
    /// such an instance alone.
    bool m_isAuxiliaryStructure = false;
    GenericBuildParametersFDM::TotalStrategy m_strategy;
    boost::shared_ptr<M2DSliceStack> m_slices;          ///< the sliced contours of the part
    boost::shared_ptr<M2DSliceStack> m_slicesSupport;   ///< per-part support areas
    boost::shared_ptr<M2DSliceStack> m_toolpath;        ///< toolpath layers of the part
    boost::shared_ptr<M2DSliceStack> m_toolpathSupport; ///< toolpath layers of the part's support
};

/// True when the stack exists and has at least one layer.
inline bool HasLayers(boost::shared_ptr<M2DSliceStack> const& stack)
{
    return stack && stack->GetNumSlices() > 0;
}

} // namespace FDMProcessing
