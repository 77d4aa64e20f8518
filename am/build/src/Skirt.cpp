// The skirt: one loop per print head of the build, at a distance around the footprint.

#include "am/build/OperatorProcessing.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <set>
#include <stdexcept>

namespace FDMProcessing
{
namespace
{
using GenericBuildParametersFDM::TotalStrategy;

// Adds the print head of each nozzle index in the strategy, whether or not the feature that uses
// it is enabled. Several nozzles may map to one head; the set keeps it once and in ascending
// order, which the skirt relies on when it pairs loops with heads.
void CollectPrintHeads(TotalStrategy const& s, std::set<std::int64_t>& heads)
{
    auto const& part = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    for (std::int64_t nozzle :
         {part.Perimeter.Extrusion.NozzleIndex, part.Volume.Extrusion.NozzleIndex,
          part.Down.Extrusion.NozzleIndex, part.Up.Extrusion.NozzleIndex,
          sr.Support.ExtrusionVolume.NozzleIndex, sr.Support.ExtrusionPerimeter.NozzleIndex,
          sr.Support.Roof.Extrusion.NozzleIndex, sr.Raft.Base.Extrusion.NozzleIndex,
          sr.Raft.Following.Extrusion.NozzleIndex, sr.Skirt.Extrusion.NozzleIndex})
        heads.insert(PrintHead(nozzle));
}
} // namespace

// Makes one closed loop per print head around the footprint and stores it as m_skirtSlice. With
// the skirt disabled, or a lowest slice without contours, the member stays as it was.
void OperatorProcessing::_ProcessSkirt()
{
    TotalStrategy& strategy = m_project->m_strategy;
    auto const& sr = strategy.SupportAndRaft;
    M2DSlice const& lowest = *m_project->m_lowestSlice;
    if (!sr.Skirt.Enabled || lowest.GetBorder().GetFirstContour() == nullptr)
        return;
    bool const raft = sr.Raft.Enabled;
    std::int64_t const zl = lowest.GetZArea().z;
    // With a raft the skirt lies level with the raft's base layer, so this must stay the same sum
    // as in _ProcessRaft. With the lowest slice at 1000, a gap of 100, a layer of 200 and two
    // following layers of 150, z is 400.
    std::int64_t const z = raft ? zl - sr.Raft.ExtraToPart - strategy.Resolution.ResolutionZ -
                                      std::int64_t(sr.Raft.NumFollowing) * sr.Raft.Following.Thickness
                                : zl;
    boost::shared_ptr<M2DSlice> skirt(new M2DSlice(z));

    std::set<std::int64_t> heads;
    CollectPrintHeads(strategy, heads);
    // Instances carry strategies of their own and can bring in heads that the project's strategy
    // does not name.
    for (DataInstance const& instance : m_project->m_instances)
        CollectPrintHeads(instance.m_strategy, heads);

    // The footprint does not include the raft's margin, so the base extension is added: a skirt
    // distance of 5000 and a base extension of 3000 give 8000, which leaves 5000 free around the
    // raft.
    std::int64_t const distance = sr.Skirt.Extension + (raft ? sr.Raft.Base.Extension : 0);
    {
        auto update = skirt->GetBorderUpdate();
        M2DSliceUtilities::Offset2D(lowest.GetBorder(), *update, long(-distance));
    }
    GenericBuildParameters::ParametersHatching parameters;
    GenericBuildParametersFDM::CreateHatchParametersForSkirt(parameters, strategy);
    // Replaces the loop count filled in by the call above, so it has to follow that call.
    parameters.Borders.NumberOfBorders = heads.size();

    Source2DSlicesVectorOfSlices source;
    source.GetVector().push_back(skirt);
    M2DSliceStack loops;
    M2DSliceStackPostProcess::Operator postProcess;
    postProcess.SetInput(&source);
    postProcess.SetOutputs({&loops});
    postProcess.SetParameters(parameters);
    if (!postProcess.Operate(nullptr) && !postProcess.GetLastError().empty())
        throw std::invalid_argument("skirt toolpath: " + postProcess.GetLastError());

    boost::shared_ptr<M2DSlice> result(new M2DSlice(z));
    if (loops.GetNumSlices() > 0)
        result->Add(*static_cast<M2DSliceStack const&>(loops).GetSlice(0));
    {
        auto update = result->GetVectorsUpdate();
        M2DSliceVectorLayer& vectors = *update;
        // Heads are handed out only if there is exactly one block per head. A footprint of several
        // separate outlines may give more loops than heads; the blocks then keep the type info
        // they came with.
        if (vectors.GetNumBlocks() == heads.size())
        {
            auto head = heads.begin();
            // Blocks and heads advance in step, so the first block gets the lowest head number.
            // The equal counts checked above keep the iterator from running past the end of the
            // set.
            for (M2DSliceVectorBlock* block = vectors.GetFirstBlock(); block != nullptr;
                 block = block->next, ++head)
            {
                M2DSliceVectorTypeInfo info;
                info.SetIndex(e2DSliceVectorTypeIndexPrintHead, *head);
                M2DSliceUtilities::MergeTypeInfo(block->GetTypeInfo(), info, true, true);
            }
        }
    }
    // Stored even if no loops came out, so after a full run the member points to a slice that may
    // be empty.
    m_project->m_skirtSlice = result;
}

} // namespace FDMProcessing
