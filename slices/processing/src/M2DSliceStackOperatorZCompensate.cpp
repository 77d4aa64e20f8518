/*
 * Removes the lowest layers of down-facing regions from a slice stack to compensate in z, then
 * restores areas where the removal would cost too much of the outline. _InitialCompensate writes
 * the core of the slices to the output and records what was taken away in removedAreas.
 * _PreserveXY reads that record and unites parts of it with higher output layers, so it depends on
 * the first pass having run. With preserveLayers at 0 there is no record and the second pass does
 * nothing.
 */
#include "slices/processing/M2DSliceStackOperatorZCompensate.h"

#include "M2DSliceStackSkinWalk.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"

#include <cstdlib>
#include <stdexcept>

namespace
{
constexpr char const* kName = "M2DSliceStackOperatorZCompensate";
constexpr char const* kProject = "ZCompensator";

void CheckCount(char const* what, std::int64_t count)
{
    // The sign is tested before the conversion, because -1 would turn into a huge unsigned count.
    if (count < 0)
        throw std::invalid_argument(std::string(kName) + ": " + what + " " + std::to_string(count) +
                                    " is below 0");
    M2DSliceStackSkinWalk::CheckLayerCount(kName, what, std::uint64_t(count));
}
} // namespace

M2DSliceStackOperatorZCompensate::Parameters::Parameters()
    : tolerance(M2DSliceStackPostProcess::MmToUnits(0.02))
{
}

bool M2DSliceStackOperatorZCompensate::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_input == nullptr || m_output == nullptr)
        throw std::invalid_argument(std::string(kName) + ": the input and the output stack must be set");
    CheckCount("compensationLayers", m_parameters.compensationLayers);
    CheckCount("preserveLayers", m_parameters.preserveLayers);
    // Every run starts with its own record of removed areas.
    m_parametersAux.removedAreas.reset(m_parameters.preserveLayers != 0 ? new M2DSliceStack : nullptr);
    // An incomplete first pass doesn't stop the second one. It then works on the layers recorded
    // so far, and the caller still gets the result of the first pass.
    bool const complete = _InitialCompensate(progress);
    _PreserveXY(progress);
    return complete;
}

bool M2DSliceStackOperatorZCompensate::_InitialCompensate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    using namespace M2DSliceStackSkinWalk;
    Parameters const& a = m_parameters;
    M2DSliceLocalBuffer::Parameters b;
    b.downSkinLayers = std::uint64_t(a.compensationLayers);
    b.upSkinLayers = std::uint64_t(a.preserveLayers);
    b.downSkinTolerance = a.tolerance;
    b.upSkinTolerance = a.tolerance;
    b.downSkinOverlap = false;
    b.upSkinOverlap = true;

    M2DSliceStackCachingLock lock;
    lock.Add(m_output);
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
        lock.Add(stack);
    // Debugging forces batches of a single slice; otherwise the caching lock suggests the size
    // from the stacks registered above.
    long const n = m_debugging.enabled ? 1 : long(lock.GetMaxAdvicedDataBuffer(3, 1));
    M2DSliceLocalBuffer buffer(b, static_cast<unsigned long>(n));
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "Trev2DSlices.M2DSliceStackOperatorZCompensate.Operate", m_input->GetSize(), true);

    M2DSliceStack* removed = m_parametersAux.removedAreas.get();
    Walk walk;
    walk.input = m_input;
    walk.buffer = &buffer;
    walk.lock = &lock;
    walk.reporter = &reporter;
    // The buffer looks for up-skin across preserveLayers slices, so the walk has to stay that many
    // slices ahead.
    walk.ahead = long(a.preserveLayers);
    walk.batch = n;
    return Run(walk, [&](M2DSliceAreaInfo const& info) {
        M2DSliceZArea const& area = info.GetInputSlice()->GetZArea();
        M2DSlice& out = EmptySliceAt(*m_output, area);
        out.GetBorderUpdate()->Add(info.GetContourLayer(M2DSliceAreaInfo::Core));
        if (m_debugging.enabled)
        {
            M2DSliceDebugUtilities::SetCurrentProject(kProject, area.z);
            M2DSliceDebugUtilities::Add(info.GetContourLayer(M2DSliceAreaInfo::SliceArea), "Input");
            M2DSliceDebugUtilities::Add(info.GetContourLayer(M2DSliceAreaInfo::DownSkinHatchArea), "Removed");
            M2DSliceDebugUtilities::Add(out.GetBorder(), "Out1");
        }
        // A slice is recorded even if nothing was removed from it. _PreserveXY counts layers by
        // their index in this stack, and a gap would shift every later target.
        if (removed != nullptr)
            EmptySliceAt(*removed, area)
                .GetBorderUpdate()
                ->Add(info.GetContourLayer(M2DSliceAreaInfo::DownSkinHatchArea));
        auto border = out.GetBorderUpdate();
        M2DSliceVectorTypeInfo const type(e2DSliceVectorTypeBorder);
        // The default type alone isn't enough: contours that are already in the border carry their
        // own type, so each one is set as well.
        border->SetDefaultTypeInfo(type);
        for (M2DSliceContour* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            c->GetTypeInfo() = type;
    });
}

// Puts removed areas back into layers further up. Each footprint is limited to what the next layer
// no longer removes, so a region removed over several layers is handled mainly where its removal
// ends. The last recorded layer has no successor and uses its whole removed area.
bool M2DSliceStackOperatorZCompensate::_PreserveXY(std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    M2DSliceStack const* removed = m_parametersAux.removedAreas.get();
    Parameters const& a = m_parameters;
    if (removed == nullptr || a.preserveLayers == 0)
        return true;
    // The removed-area stack holds exactly the layers of this run, in input order; output layers are
    // found by their z, so layers the output held before the run are never touched.
    unsigned long const count = removed->GetNumSlices();
    auto const grow = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    for (unsigned long i = 0; i < count; ++i)
    {
        M2DSlice const& layer = *removed->GetSlice(i);
        M2DSliceContourLayer footprint(layer.GetBorder());
        if (i + 1 < count)
        {
            M2DSliceUtilities::BooleanSubtract(footprint, removed->GetSlice(i + 1)->GetBorder(), footprint);
            // The difference can be a thin sliver, so it is widened by the tolerance. The
            // intersection afterwards keeps it inside the area that was really removed in this
            // layer.
            M2DSliceUtilities::Offset2D(footprint, -long(std::llabs(a.tolerance)), &grow);
            M2DSliceUtilities::BooleanIntersect(footprint, layer.GetBorder(), footprint);
        }
        for (std::int64_t j = 0; j < a.preserveLayers; ++j)
        {
            // Targets start compensationLayers above the recorded layer and cover preserveLayers
            // layers. With 2 and 3, layer 5 is added to layers 7, 8 and 9.
            std::uint64_t const q = i + std::uint64_t(j + a.compensationLayers);
            // The index rises with j, so once it passes the last recorded layer no further target
            // can exist.
            if (q >= count)
                break;
            if (M2DSlice* target = m_output->GetSliceAtPosition(removed->GetSlice(q)->GetZArea().z))
            {
                auto border = target->GetBorderUpdate();
                M2DSliceUtilities::BooleanUnite(*border, footprint, *border);
            }
        }
        if (m_debugging.enabled)
        {
            M2DSliceDebugUtilities::SetCurrentProject(kProject, layer.GetZArea().z);
            M2DSliceDebugUtilities::Add(footprint, "Guarantee");
            // Footprints go only to the same index or higher, so nothing added later can change
            // this layer and Out2 shows its final state.
            if (M2DSlice const* out = m_output->GetSliceAtPosition(layer.GetZArea().z))
                M2DSliceDebugUtilities::Add(out->GetBorder(), "Out2");
        }
    }
    return true;
}
