#include "am/buildprocessing/FabrivoOperatorProcessing.h"
#include "am/buildprocessing/GenericSlicer.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

#include <string>

namespace FabrivoProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

std::pair<float, float> OperatorProcessing::_SlicingRange(std::size_t index, std::size_t count)
{
    float const share = 0.45f / float(count);
    return {0.15f + float(index) * share, 0.15f + float(index + 1) * share};
}

void OperatorProcessing::_SliceBuildInstances()
{
    std::vector<std::shared_ptr<BuildInstance>> instances;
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

        if (instance->m_sliceStacks.size() < 2)
        {
            m_buildInstances.push_back(instance);
            continue;
        }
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

void OperatorProcessing::_SliceBuildInstance(BuildInstance& instance,
                                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    GenericBuildParameters::ParametersPreSlicing preSlicing;
    GenericBuildParameters::ParametersSlicing slicing = *m_profile.Slicing;
    TrevAM::ITrevAMSliceable::Options const options;
    GenericProcessing::GenericSlicer const slicer(preSlicing, slicing);
    if (!slicer.SliceInstance(instance.m_sliceStacks, *instance.m_partInstance, options, std::move(delegate)))
        _Fail("Failed to generate slices.");

    MStlBase const* mesh = instance.m_partInstance->GetStl();
    if (mesh != nullptr && mesh->GetProperties().GetIsSupposedSolid() && !instance.m_sliceStacks.empty() &&
        instance.m_sliceStacks.front() && !instance.m_sliceStacks.front()->GetIsClosed())
        _Fail("Unexpected open contours after slicing.");
}

} // namespace FabrivoProcessing
