/*
 * Cuts the meshes of the listed build instances into layers and rebuilds `m_buildInstances` so
 * that each entry holds at most one slice stack. Parts are sliced one after another, each
 * reporting progress within its own share of 0.15 to 0.60. A refused mesh or an open contour in a
 * solid part ends the run through `_Fail`, after a warning that tells the user more where the
 * cause can be found. A part that gives no layer is only warned about and stays in the list.
 */
#include "am/buildprocessing/FabrivoOperatorProcessing.h"
#include "am/buildprocessing/GenericSlicer.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstdio>
#include <string>

namespace FabrivoProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

// `count` must not be zero; the caller returns early in that case. With 3 parts each share is
// 0.15, so the part with index 1 reports from 0.30 to 0.45.
std::pair<float, float> OperatorProcessing::_SlicingRange(std::size_t index, std::size_t count)
{
    float const share = 0.45f / float(count);
    return {0.15f + float(index) * share, 0.15f + float(index + 1) * share};
}

void OperatorProcessing::_SliceBuildInstances()
{
    std::vector<std::shared_ptr<BuildInstance>> instances;
    // Swapping empties the member, so it can be refilled while the loop walks the old list. If a
    // part fails, the member holds only what was finished before it.
    instances.swap(m_buildInstances);
    std::size_t const count = instances.size();
    if (count == 0)
        return;

    for (std::size_t i = 0; i < count; ++i)
    {
        std::shared_ptr<BuildInstance> const& instance = instances[i];
        std::string const text = "Slicing part " + std::to_string(i + 1) + " of " + std::to_string(count);
        auto const [start, end] = _SlicingRange(i, count);
        auto delegate = _ProgressDelegate(text, start, end);
        _SliceBuildInstance(*instance, delegate);

        // An instance with one stack, or with none, is kept as it is.
        if (instance->m_sliceStacks.size() < 2)
        {
            m_buildInstances.push_back(instance);
            continue;
        }
        // Each remaining stack becomes a build instance of its own that refers to the same part
        // instance. Stacks that carry an assembly component id are dropped, with one warning per
        // stack.
        for (auto const& stack : instance->m_sliceStacks)
        {
            PersistentProperties const* properties = stack ? stack->GetProperties() : nullptr;
            if (properties != nullptr &&
                properties->GetProperty<std::string>(TrevAM::PropertyNames::SliceStack::GuidAssemblyComponent) !=
                    nullptr)
            {
                _Log(Handler::Warning, "Composed parts not supported by Fabrivo build processor.");
                continue;
            }
            auto single = std::make_shared<BuildInstance>();
            single->m_partInstance = instance->m_partInstance;
            single->m_sliceStacks.push_back(stack);
            m_buildInstances.push_back(std::move(single));
        }
    }
}

// Fills `instance.m_sliceStacks` and then examines the result. Since `_Fail` does not return, the
// later checks can rely on slicing having succeeded.
void OperatorProcessing::_SliceBuildInstance(BuildInstance& instance,
                                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    GenericBuildParameters::ParametersPreSlicing preSlicing;
    GenericBuildParameters::ParametersSlicing slicing = *m_profile.Slicing;
    TrevAM::ITrevAMSliceable::Options const options;
    GenericProcessing::GenericSlicer const slicer(preSlicing, slicing);
    MStlBase const* mesh = instance.m_partInstance->GetStl();
    std::string const part = "Part \"" + instance.m_partInstance->GetName() + "\"";
    if (!slicer.SliceInstance(instance.m_sliceStacks, *instance.m_partInstance, options, std::move(delegate)))
    {
        // A solid mesh with open edges is refused by the slicer before it cuts anything.
        unsigned long const open = mesh != nullptr ? mesh->GetProperties().GetNumBadEdges() : 0;
        // `open` is above zero only if there is a mesh, so the pointer needs no second test.
        // Refusals for other reasons get just the general message.
        if (open > 0 && mesh->GetProperties().GetIsSupposedSolid())
            _Log(Handler::Warning, part + " is not closed: its mesh has " + std::to_string(open) +
                                       " open edges. Repair the STL file and try again.");
        _Fail("Failed to generate slices.");
    }

    // Open contours are an error only for a mesh that is supposed to be solid.
    bool const solid = mesh != nullptr && mesh->GetProperties().GetIsSupposedSolid();
    if (solid && !instance.m_sliceStacks.empty() && instance.m_sliceStacks.front() &&
        !instance.m_sliceStacks.front()->GetIsClosed())
    {
        M2DSliceStack const& stack = *instance.m_sliceStacks.front();
        unsigned long first = 0;
        // Finds the lowest slice with an open border. If no slice shows one, `first` equals the
        // slice count and the failure is reported without naming a layer.
        while (first < stack.GetNumSlices() && stack.GetSlice(first)->GetBorderComponent().GetIsClosed())
            ++first;
        if (first < stack.GetNumSlices())
        {
            double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
            // A slice stands for the layer above its position.
            double const z = double(stack.GetSliceZPosition(first)) / unitsPerMm;
            char range[64];
            // A slice at 0.8 mm with a layer thickness of 0.2 mm is reported as "z 0.800 to 1.000
            // mm". The layer number counts from 1, so index 4 appears as layer 5.
            std::snprintf(range, sizeof range, "z %.3f to %.3f mm", z, z + double(slicing.Thickness) / unitsPerMm);
            _Log(Handler::Warning, part + ": layer " + std::to_string(first + 1) + " (" + range +
                                       ") has an open contour; the mesh has " +
                                       std::to_string(mesh->GetProperties().GetNumBadEdges()) +
                                       " open edges. Repair the STL file and try again.");
        }
        _Fail("Unexpected open contours after slicing.");
    }

    // One stack with one slice is enough. Finding none is not a failure, so the other parts can
    // still be printed.
    bool layers = false;
    for (auto const& stack : instance.m_sliceStacks)
        layers = layers || (stack && stack->GetNumSlices() > 0);
    if (!layers && mesh != nullptr)
    {
        double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
        double const height = double(mesh->GetZMax() - mesh->GetZMin()) / unitsPerMm;
        double const layer = double(slicing.Thickness) / unitsPerMm;
        char text[200];
        // Tells two causes apart: with 0.2 mm layers, a mesh 0.15 mm high is too thin for one,
        // while a mesh 5 mm high without layers is reported as enclosing no volume.
        if (height < layer)
            std::snprintf(text, sizeof text,
                          " is %.3f mm high, thinner than the first layer (%.3f mm): it gives no layer.", height, layer);
        else
            std::snprintf(text, sizeof text, " gives no layer: its mesh (%.3f mm high) encloses no volume.", height);
        _Log(Handler::Warning, part + text);
    }
}

} // namespace FabrivoProcessing
