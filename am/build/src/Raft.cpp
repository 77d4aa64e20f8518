// The raft: one base layer and identical following layers under the whole build.

#include "am/build/OperatorProcessing.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <stdexcept>

namespace FDMProcessing
{
namespace
{
/// The footprint's contours grown by `extension`, at z.
boost::shared_ptr<M2DSlice> GrownFootprint(M2DSlice const& lowest, std::int64_t z, std::int64_t extension)
{
    // The grown outline is built on a fresh slice, so the lowest slice passed in keeps its own
    // border and can be used again for the next layer.
    boost::shared_ptr<M2DSlice> slice(new M2DSlice(z));
    auto update = slice->GetBorderUpdate();
    update->Add(lowest.GetBorder());
    // Offset2D grows the contours for a negative distance, hence the flipped sign: an extension of
    // 500 is passed as -500. Source and target are the same border here.
    M2DSliceUtilities::Offset2D(*update, long(-extension));
    return slice;
}

/// The raft toolpaths of one layer into `target`.
void Hatch(boost::shared_ptr<M2DSlice> const& slice, M2DSliceStack& target,
           GenericBuildParameters::ParametersHatching const& parameters)
{
    Source2DSlicesVectorOfSlices source;
    source.GetVector().push_back(slice);
    M2DSliceStackPostProcess::Operator postProcess;
    postProcess.SetInput(&source);
    postProcess.SetOutputs({&target});
    postProcess.SetParameters(parameters);
    // A failed run throws only when the operator left an error text. A false result with an empty
    // text passes, and the target then holds whatever was written up to that point.
    if (!postProcess.Operate(nullptr) && !postProcess.GetLastError().empty())
        throw std::invalid_argument("raft toolpath: " + postProcess.GetLastError());
}

GenericBuildParameters::ParametersHatching RaftParameters(GenericBuildParametersFDM::TotalStrategy& strategy,
                                                          bool following)
{
    GenericBuildParameters::ParametersHatching parameters;
    GenericBuildParametersFDM::CreateHatchParametersForRaft(parameters, strategy, following);
    return parameters;
}

M2DSliceVectorTypeInfo PrintHeadInfo(std::int64_t nozzleIndex)
{
    M2DSliceVectorTypeInfo info;
    info.SetIndex(e2DSliceVectorTypeIndexPrintHead, PrintHead(nozzleIndex));
    return info;
}
} // namespace

// Builds m_raftStack from the bottom up: the base layer first, then the following layers above it.
// It reads the footprint from m_lowestSlice, so anything that should lie on the raft must have
// been added to that slice beforehand.
void OperatorProcessing::_ProcessRaft()
{
    auto& strategy = m_project->m_strategy;
    if (!RaftRuns(strategy))
        return;
    auto const& raft = strategy.SupportAndRaft.Raft;
    std::int64_t const zl = m_project->m_lowestSlice->GetZArea().z;
    // Height of the uppermost raft layer, one layer thickness plus the extra gap below the lowest
    // slice. With the lowest slice at 1000, ExtraToPart 100 and ResolutionZ 200, top is 700.
    std::int64_t const top = zl - raft.ExtraToPart - strategy.Resolution.ResolutionZ;
    std::int64_t const n = std::int64_t(raft.NumFollowing);
    std::int64_t const f = raft.Following.Thickness;

    m_project->m_raftStack.reset(new M2DSliceStack());
    M2DSliceStack& stack = *m_project->m_raftStack;
    // The base lies below all n following layers. With top 700, n 2 and a following thickness of
    // 150 it gets z 400.
    Hatch(GrownFootprint(*m_project->m_lowestSlice, top - n * f, raft.Base.Extension), stack,
          RaftParameters(strategy, false));
    M2DSliceUtilities::MergeTypeInfo(stack, PrintHeadInfo(raft.Base.Extrusion.NozzleIndex), true, true);

    if (n > 0)
    {
        // The following layers are identical, so one is hatched in a local stack and then copied,
        // which saves running the operator n times.
        M2DSliceStack following;
        Hatch(GrownFootprint(*m_project->m_lowestSlice, top, raft.Following.Extension), following,
              RaftParameters(strategy, true));
        // The print head is merged in before the copying below, so that each copy carries it.
        M2DSliceUtilities::MergeTypeInfo(following, PrintHeadInfo(raft.Following.Extrusion.NozzleIndex), true,
                                         true);
        // Hatching can yield no slice at all, for which GetSlice(0) would have nothing to return.
        if (following.GetNumSlices() > 0)
        {
            M2DSlice const& layer = *static_cast<M2DSliceStack const&>(following).GetSlice(0);
            // Copies run downward from top. In the example above they land at 700 and 550, one
            // thickness above the base at 400.
            for (std::int64_t k = 0; k < n; ++k)
                *stack.AddSlicePosition(long(top - k * f)) = layer;
        }
    }
    stack.GetProperties()->SetProperty<bool>("FDMProject.IsRaft", true);
}

} // namespace FDMProcessing
