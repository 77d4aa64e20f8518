// Support: per part or over the whole build, through one core step.

#include "am/build/OperatorProcessing.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/processing/M2DSliceStackOperatorOffset.h"
#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/slicedata/M2DSliceSourceVector.h"

#include <limits>
#include <stdexcept>

namespace FDMProcessing
{
namespace
{
using GenericBuildParametersFDM::ParametersSupportAndRaft;
using GenericBuildParametersFDM::TotalStrategy;

// Picks the nozzle by vector type: contour-like types use the perimeter nozzle, the two up types
// the roof nozzle, and anything else the volume nozzle. The word struct in the parameter is needed
// because a data member named Support hides the type of the same name.
std::int64_t SupportNozzle(struct ParametersSupportAndRaft::Support const& s, std::int32_t type)
{
    switch (type)
    {
    case e2DSliceVectorTypeGeneral:
    case e2DSliceVectorTypeBorder:
    case e2DSliceVectorTypeBorderAdditional:
    case e2DSliceVectorTypeBorderAdditionalOutside:
        return s.ExtrusionPerimeter.NozzleIndex;
    case e2DSliceVectorTypeBorderUp:
    case e2DSliceVectorTypeHatchingUp:
        return s.Roof.Extrusion.NozzleIndex;
    default:
        return s.ExtrusionVolume.NozzleIndex;
    }
}

/// The part stack grown downward (and upward) by the gap: one shifted layer for a one-layer stack,
/// else the stack offset in Z.
boost::shared_ptr<M2DSliceStack> GrownCopy(M2DSliceStack& part, std::int64_t gap)
{
    boost::shared_ptr<M2DSliceStack> copy(new M2DSliceStack());
    if (part.GetNumSlices() == 1)
    {
        M2DSlice const* only = part.GetSlice(0);
        // For a layer at 1000 and a gap of 200 the copy lies at 800, with the contours unchanged.
        copy->AddSlicePosition(long(std::int64_t(part.GetSliceZPosition(0)) - gap))->Add(*only);
        return copy;
    }
    M2DSliceStackOperatorOffset offset;
    offset.inputStack = &part;
    offset.outputStack = copy.get();
    offset.xyOffset = 0;
    offset.zOffset = -gap;
    offset.Operate(nullptr);
    return copy;
}
} // namespace

// Lies outside the unnamed namespace so that other sources can map support vectors to the same
// head as the toolpaths made here.
std::int64_t SupportPrintHead(struct ParametersSupportAndRaft::Support const& support,
                              std::int32_t vectorType)
{
    return PrintHead(SupportNozzle(support, vectorType));
}

// Global variant: one support under all parts together. It and the per-instance overload test
// m_globalSupport in opposite ways, so for a given setting only one of them does any work.
void OperatorProcessing::_ProcessSupport(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    TotalStrategy& strategy = m_project->m_strategy;
    if (!m_options.m_globalSupport || !strategy.SupportAndRaft.Support.Enabled)
        return;
    std::vector<boost::shared_ptr<M2DSliceStack>> parts;
    // Auxiliary structures get no support, and neither do instances without slices.
    for (DataInstance& instance : m_project->m_instances)
        if (!instance.m_isAuxiliaryStructure && instance.m_slices)
            parts.push_back(instance.m_slices);
    std::int64_t gap = 0;
    auto const& roof = strategy.SupportAndRaft.Support.Roof;
    if (roof.Enabled && roof.Gap > 0)
    {
        std::vector<boost::shared_ptr<M2DSliceStack>> grown;
        for (auto const& part : parts)
            if (part->GetNumSlices() > 0)
                grown.push_back(GrownCopy(*part, roof.Gap));
        // The grown copies must move into parts, since combined below keeps raw pointers to them.
        // Left in grown, they would be destroyed at the end of this block.
        parts.swap(grown);
        gap = roof.Gap;
    }
    M2DSliceSourceVector combined;
    // Parts may start and end at different heights or lack layers that others have, so the
    // combined source is told to fill such layers.
    combined.GetOptions().fillMissingLayers = true;
    for (auto const& part : parts)
        combined.AddSource(part.get());
    if (combined.GetNumSlices() == 0)
        return;

    boost::shared_ptr<M2DSliceStack> area(new M2DSliceStack());
    boost::shared_ptr<M2DSliceStack> toolpath(new M2DSliceStack());
    _ProcessSupportInternal(combined, area, toolpath, strategy, gap, progress);
    if (area->GetNumSlices() > 0)
    {
        // Support can exist without a lowest slice having been set; an empty one is then created
        // at the height of the support's first layer.
        if (!m_project->m_lowestSlice)
            m_project->m_lowestSlice.reset(new M2DSlice(std::int64_t(area->GetSliceZPosition(0))));
        // The support's first layer becomes part of the footprint. Raft and skirt read that
        // footprint, so they have to run after this step to reach around the support as well.
        m_project->m_lowestSlice->Add(*static_cast<M2DSliceStack const&>(*area).GetSlice(0));
    }
    // Only the toolpath is kept; the area was needed for the footprint and ends with this
    // function.
    m_project->m_globalSupportToolpath = toolpath;
}

// Per-instance variant. It skips an instance that already holds both area and toolpath; if one of
// them is missing, both are computed again.
void OperatorProcessing::_ProcessSupport(DataInstance& instance,
                                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_options.m_globalSupport || instance.m_isAuxiliaryStructure ||
        !instance.m_strategy.SupportAndRaft.Support.Enabled ||
        (instance.m_slicesSupport && instance.m_toolpathSupport) || !HasLayers(instance.m_slices))
        return;
    boost::shared_ptr<M2DSliceStack> input = instance.m_slices;
    std::int64_t gap = 0;
    auto const& roof = instance.m_strategy.SupportAndRaft.Support.Roof;
    if (roof.Enabled && roof.Gap >= 1)
    {
        input = GrownCopy(*instance.m_slices, roof.Gap);
        gap = roof.Gap;
    }
    boost::shared_ptr<M2DSliceStack> area(new M2DSliceStack());
    boost::shared_ptr<M2DSliceStack> toolpath(new M2DSliceStack());
    _ProcessSupportInternal(*input, area, toolpath, instance.m_strategy, gap, progress);
    // Both results are stored even when they are empty, so an instance that needs no support is
    // not computed again on the next call. If the toolpath step throws, neither is stored.
    instance.m_slicesSupport = area;
    instance.m_toolpathSupport = toolpath;
}

// Shared core of both variants: computes the support volume, trims it, hatches it and tags the
// result. Both stacks are passed by reference because they are replaced by new ones here, so a
// caller must not hold on to the earlier pointers.
void OperatorProcessing::_ProcessSupportInternal(ISource2DSlices const& parts,
                                                 boost::shared_ptr<M2DSliceStack>& supportArea,
                                                 boost::shared_ptr<M2DSliceStack>& supportToolpath,
                                                 TotalStrategy& strategy, std::int64_t gap,
                                                 std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    supportArea.reset(new M2DSliceStack());
    if (parts.GetNumSlices() == 0)
        return;
    M2DSliceStackOperatorSupportVolume volume;
    GenericBuildParametersFDM::CreateSupportVolumeParameters(volume.parameters, strategy);
    // The platform is taken from the lowest slice of all instances, not just of the parts passed
    // in, so that every instance's support ends on the same plate. The instances' own slices are
    // used, not the copies lowered by the gap.
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (DataInstance const& instance : m_project->m_instances)
        if (HasLayers(instance.m_slices))
            lowest = std::min<std::int64_t>(lowest, instance.m_slices->GetSliceZPosition(0));
    // The maximum still standing means that no instance has layers. In that case, or with a lowest
    // height below 1, the platform from the strategy conversion stays.
    if (lowest != std::numeric_limits<std::int64_t>::max() && lowest >= 1)
        volume.parameters.platformZ = lowest;
    // A single layer has no neighbour from which a layer distance could be read, so the thickness
    // is given explicitly.
    if (parts.GetNumSlices() == 1)
        volume.parameters.sliceThickness = strategy.Resolution.ResolutionZ;
    volume.input = &parts;
    volume.output = supportArea.get();
    volume.Operate();

    // Trimmed first so that slice 0 is the lowest layer with content, which the gap step below and
    // the global footprint both build on.
    supportArea->RemoveEmptyLayersAtFrontAndEnd();
    if (supportArea->GetNumSlices() == 0)
        return;
    if (gap > 0)
    {
        // The first height is read before its layer goes, as the distance of the others is
        // measured from it. With layers at 0, 200, 400 and 600 and a gap of 400, those at 0 and
        // 200 are removed and 400 becomes the lowest.
        std::int64_t const z0 = supportArea->GetSliceZPosition(0);
        supportArea->RemoveSlicePosition(long(z0));
        while (supportArea->GetNumSlices() > 0 && std::int64_t(supportArea->GetSliceZPosition(0)) - z0 < gap)
            supportArea->RemoveSlicePosition(long(supportArea->GetSliceZPosition(0)));
    }

    M2DSliceStackPostProcess::Operator postProcess;
    GenericBuildParameters::ParametersHatching hatching;
    GenericBuildParametersFDM::CreateHatchParametersForSupport(hatching, strategy);
    supportToolpath.reset(new M2DSliceStack());
    postProcess.SetInput(supportArea.get());
    postProcess.SetOutputs({supportToolpath.get()});
    postProcess.SetParameters(hatching);
    if (!postProcess.Operate(progress) && !postProcess.GetLastError().empty())
        throw std::invalid_argument("support toolpath: " + postProcess.GetLastError());

    supportToolpath->GetProperties()->SetProperty<bool>("IsSupport", true);
    // The support flag is set on each block as well as on the stack, since blocks can later be
    // mixed with part blocks in one layer, where the stack's property no longer tells them apart.
    for (unsigned long i = 0; i < supportToolpath->GetNumSlices(); ++i)
    {
        M2DSliceComponentVectors& component = supportToolpath->GetSlice(i)->GetVectorsComponent();
        for (std::uint64_t b = 0; b < component.GetNumVectorBlocks(); ++b)
            component.GetTypeInfo(b).SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    }
    supportToolpath->RemoveEmptyLayersAtFrontAndEnd();
    supportToolpath->GetProperties()->SetProperty<bool>("FDMProject.IsSupport", true);
    // A copy, which the lambda below captures by value, so it does not depend on the lifetime of
    // the strategy.
    struct ParametersSupportAndRaft::Support const support = strategy.SupportAndRaft.Support;
    _AddVectorTypeInfo(*supportToolpath, [support](M2DSliceVectorTypeInfo& info) {
        // The head depends on the type of each block, so the contour, roof and filling of one
        // support can go to different heads.
        info.SetIndex(e2DSliceVectorTypeIndexPrintHead, SupportPrintHead(support, info.GetTypeID()));
    });
}

} // namespace FDMProcessing
