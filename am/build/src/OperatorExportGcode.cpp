// The G-code export of a processed build project.

#include "am/build/OperatorExportGcode.h"

#include "GcodeLayerStack.h"

#include "am/build/OperatorProcessing.h"
#include "am/build/Source2DSlicesFDMBuildProject.h"
#include "am/buildparams/fdm/StrategyConversions.h"

#include "am/sliceio/GCodeProfile.h"
#include "am/sliceio/INozzleSwitchHook.h"
#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_gcode.h"
#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace FDMProcessing
{
namespace
{
using GenericBuildParametersFDM::TotalStrategy;

// The most the written layers' vectors and contour points may take for all of them to stay in memory
// until the file is written.
constexpr std::uint64_t kLayersInMemoryBytes = std::uint64_t(4) << 20;

// Used for the main layers and for the raft, so that both move by the same Z shift and keep their
// distance.
void CopyCommonSettings(Source2DSlicesFDMBuildProject::Settings& settings, TotalStrategy const& s,
                        std::int64_t shift)
{
    settings.ZShift = shift;
    settings.ReduceNozzleSwitches = s.ProcessAndMaterial.Process.ReduceNozzleSwitches;
    settings.AuxiliaryStructure = s.ProcessAndMaterial.Process.AuxiliaryStructure;
}

// The copy takes the new height while the project's slice keeps its own, so exporting again starts
// from the same data.
boost::shared_ptr<M2DSlice const> AtZ(M2DSlice const& slice, std::int64_t z)
{
    boost::shared_ptr<M2DSlice> copy(new M2DSlice(z));
    copy->Add(slice);
    return copy;
}
} // namespace

// Expects a project that has been through OperatorProcessing. What the user can correct is refused
// with false and a text in m_error, while a first-layer percentage that is not positive throws.
bool OperatorExportGcode::WriteFile(std::string const& path)
{
    m_error.clear();
    if (m_project == nullptr)
        return _Refuse("There is no build project to write.");
    TotalStrategy& strategy = m_project->m_strategy;
    auto const& process = strategy.ProcessAndMaterial.Process;

    Source2DSlicesFDMBuildProject main;
    // The three maps are keyed by the position of the instance in the project. The same number is
    // written into the vectors' type info below, which ties each vector to the settings of its
    // instance.
    std::map<std::int64_t, GCodeParameters::Speeds> speeds;
    std::map<std::int64_t, GCodeParameters::Extrusions> extrusions;
    std::map<std::int64_t, GCodeParameters::ZOffsets> zOffsets;
    for (std::size_t i = 0; i < m_project->m_instances.size(); ++i)
    {
        DataInstance& instance = m_project->m_instances[i];
        std::int64_t const model = std::int64_t(i);
        GenericBuildParametersFDM::ConvertSpeeds(instance.m_strategy, speeds[model]);
        GenericBuildParametersFDM::ConvertExtrusions(instance.m_strategy, extrusions[model]);
        GenericBuildParametersFDM::ConvertZOffsets(instance.m_strategy, zOffsets[model]);
        M2DSliceVectorTypeInfo info;
        info.SetIndex(e2DSliceVectorTypeIndexModel, model);
        for (auto const* stack : {&instance.m_toolpathSupport, &instance.m_toolpath})
            if (HasLayers(*stack))
            {
                // This marks the project's own toolpaths, not copies. The index has to be on the
                // vectors before the layers are converted for the writer.
                M2DSliceUtilities::MergeTypeInfo(**stack, info, true, true);
                main.AddSource(stack->get());
            }
    }
    // The build-wide support belongs to no single instance, so it gets no model index here.
    if (HasLayers(m_project->m_globalSupportToolpath))
        main.AddSource(m_project->m_globalSupportToolpath.get());
    // Everything below relies on at least one layer: slice 0 is read, and GetNumSlices() - 1 would
    // wrap around at zero.
    if (main.GetNumSlices() == 0)
        return _Refuse("No layers were detected: no part has a layer to print. A part thinner than the first "
                       "layer or a mesh that is not closed gives none; check the parts' size or thickness, or "
                       "repair the STL files.");

    bool const raft = strategy.SupportAndRaft.Raft.Enabled;
    // The raft switch without raft layers (raft and brim both on make none) leaves no first height.
    if (raft && !HasLayers(m_project->m_raftStack))
        return _Refuse("The raft is switched on but has no layer (a raft and a brim together make none).");
    // z0 is the height of the lowest layer to print, a raft layer if there is a raft, and zFirst
    // is the height it should have. The shift is their difference: z0 = 1000 and zFirst = 200 give
    // -800.
    std::int64_t const z0 = raft ? std::int64_t(m_project->m_raftStack->GetSliceZPosition(0))
                                 : std::int64_t(main.GetSliceZPosition(0));
    std::int64_t const zFirst =
        raft ? strategy.SupportAndRaft.Raft.Base.Thickness : strategy.Resolution.ResolutionZ;
    // At least the last layer is left out of the scaled first layers. With 10 layers and NumLayers
    // 20, n is 9; with a single layer it is 0 and nothing is scaled.
    std::uint64_t const n = std::min<std::uint64_t>(main.GetNumSlices() - 1, process.FirstLayers.NumLayers);
    if (n > 0 && !(process.FirstLayers.Percentage > 0))
        throw std::invalid_argument(
            "ProcessAndMaterial/Process/FirstLayers/Percentage: must be positive with scaled "
            "first layers");

    auto& settings = main.m_settings;
    CopyCommonSettings(settings, strategy, zFirst - z0);
    settings.MoveInsideDistance =
        process.MoveInsideContour.Enabled ? 2 * strategy.Resolution.WireWidthDefault : 0;
    if (n > 0)
    {
        // The range begins one layer thickness below the first layer and ends at layer n. With
        // ResolutionZ 200, layers at 200, 400 and 600 and n = 2, it runs from 0 to 400.
        settings.FirstLayersZMin = std::int64_t(main.GetSliceZPosition(0)) - strategy.Resolution.ResolutionZ;
        settings.FirstLayersZMax = std::int64_t(main.GetSliceZPosition(n - 1));
        // The percentage becomes a factor: 50 gives 0.5.
        settings.FirstLayersFactor = process.FirstLayers.Percentage / 100.0;
    }

    // The build-wide strategy fills the profile first, then each instance's speeds, extrusions and
    // Z offsets are set under its model index.
    GCodeProfile profile;
    GenericBuildParametersFDM::CreateGCodeProfile(profile, strategy);
    for (auto const& [model, record] : speeds)
        profile.SetSpeeds(long(model), record);
    for (auto const& [model, record] : extrusions)
        profile.SetExtrusions(long(model), record);
    for (auto const& [model, record] : zOffsets)
        profile.SetZOffsets(long(model), record);

    if (raft)
    {
        // The raft layers reach the writer through the profile and not through `main`, so they do
        // not count among the first layers scaled above.
        Source2DSlicesFDMBuildProject raftSource;
        raftSource.AddSource(m_project->m_raftStack.get());
        CopyCommonSettings(raftSource.m_settings, strategy, zFirst - z0);
        for (unsigned long j = 0; j < raftSource.GetNumSlices(); ++j)
        {
            if (profile.raftSlices.size() <= j)
                profile.raftSlices.resize(j + 1);
            profile.raftSlices[j] = raftSource.GetSlice(j);
        }
    }
    // Brim and skirt are both placed at the height of the first printed layer, whatever Z their
    // slices have in the project.
    if (BrimRuns(strategy) && m_project->m_brimSlice)
        profile.brimSlice = AtZ(*m_project->m_brimSlice, zFirst);
    if (strategy.SupportAndRaft.Skirt.Enabled && m_project->m_skirtSlice)
        profile.skirtSlice = AtZ(*m_project->m_skirtSlice, zFirst);
    // Slice 0 of `main` is the first layer above the raft, as the raft is not part of `main`.
    profile.useFinalRaftLayerTemperature = _ConfigureFinalRaftLayerTemperature(main.GetSlice(0));
    profile.moveArea = m_moveArea;

    M2DSliceContainerIO container(50);
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // Converts internal units to millimetres: at 10000 units per mm, a ResolutionZ of 2000 gives
    // 0.2.
    profile.layerHeight = float(double(strategy.Resolution.ResolutionZ) / unitsPerMm);
    // Profile fields are set above this call, and toolSwitchLines is read below it. Keep that
    // order when adding a field.
    profile.update();
    auto hook = std::make_unique<NozzleSwitchHook>(profile.toolSwitchLines);
    // A container whose format is another writer gets neither the profile nor the hook.
    if (auto* writer = dynamic_cast<M2DSliceIO_gcode*>(container.format.get()))
    {
        writer->SetGCodeProfile(profile);
        writer->SetNozzleSwitchHook(std::move(hook));
    }

    // The project keeps the converted layers after the export, also when writing fails. Up to 4
    // MiB of layer data stays in memory.
    m_project->m_gcodeOutput = ConvertLayersForWriting(main, kLayersInMemoryBytes);
    if (!container.WriteContainer(*m_project->m_gcodeOutput, path, long(std::llround(unitsPerMm)), 1, nullptr))
    {
        // The writer's own reason where it gave one (a move off the platform, a nozzle it lacks).
        if (container.format && container.format->HasWriteError())
            return _Refuse(container.format->GetLastError());
        return _Refuse("The G-code file \"" + path + "\" could not be written (is its folder writable, is the "
                       "disk full?).");
    }
    return true;
}

// Returns false in every case, so that a caller can store the reason and leave in one statement.
bool OperatorExportGcode::_Refuse(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

// Tells whether the first layer above the raft uses no print head other than that of the last raft
// layer. With fewer than two raft layers the answer is no.
bool OperatorExportGcode::_ConfigureFinalRaftLayerTemperature(
    boost::shared_ptr<M2DSlice const> const& firstLayer) const
{
    if (!m_project->m_strategy.SupportAndRaft.Raft.Enabled || !m_project->m_raftStack ||
        m_project->m_raftStack->GetNumSlices() < 2)
        return false;
    std::set<std::int64_t> heads;
    for (M2DSliceVectorBlock const* b = firstLayer->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        heads.insert(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead));
    M2DSliceStack const& raft = *m_project->m_raftStack;
    M2DSliceVectorBlock const* first = raft.GetSlice(raft.GetNumSlices() - 1)->GetVectors().GetFirstBlock();
    // Only the first vector block of the last raft layer is asked for its head. A layer without
    // vectors gives -1.
    std::int64_t const r =
        first != nullptr ? first->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead) : -1;
    // Vectors without a head (-1) do not count. With r = 0, heads {-1, 0} give true and {0, 1}
    // give false. With r = -1, any assigned head gives false.
    for (std::int64_t h : heads)
        if (h != -1 && h != r)
            return false;
    return true;
}

} // namespace FDMProcessing
