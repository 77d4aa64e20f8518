/*
 * Slices the build instances and splits those that come back with several stacks.
 * _SliceBuildInstances first slices the whole list, then rebuilds m_buildInstances from it: an
 * instance with fewer than two stacks passes through, while _SplitSlicedInstance makes one
 * instance per stack. The properties stored on a stack decide whether its instance is a part
 * component, a support or left out. OnSlicedBuildInstance sees an instance just before it joins
 * the new list.
 */
#include "am/buildprocessing/sylvaro/SylvaroOperatorProcessing.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/buildprocessing/GenericSlicer.h"
#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

namespace SylvaroProcessing
{

namespace
{

/// A string property of the stack that is present and not marked deleted.
std::string const* StackText(M2DSliceStack const& stack, std::string const& key)
{
    // Null stands for a stack without properties as well as for a missing key. Otherwise the
    // pointer leads into the properties of the stack, so it must not outlive them.
    PersistentProperties const* properties = stack.GetProperties();
    return properties != nullptr ? properties->GetProperty<std::string>(key) : nullptr;
}

} // namespace

std::pair<float, float> OperatorProcessing::_SlicingRange(std::size_t index, std::size_t count)
{
    // Slicing covers 0.15 to 0.4, divided evenly. With five instances the share is 0.05, so index
    // 2 runs from 0.25 to 0.3. The count must not be zero.
    float const share = 0.25f / float(count);
    return {0.15f + float(index) * share, 0.15f + float(index + 1) * share};
}

void OperatorProcessing::_SliceBuildInstances()
{
    std::vector<std::shared_ptr<BuildInstance>> instances;
    // The swap empties the member list so that it can be refilled with split instances while the
    // old list is being walked. If slicing fails, the member list stays empty.
    instances.swap(m_buildInstances);
    std::size_t const count = instances.size();
    if (count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string const text = "Slicing part " + std::to_string(i + 1) + " of " + std::to_string(count);
        auto const [start, end] = _SlicingRange(i, count);
        _SliceBuildInstance(instances[i], _ProgressDelegate(text, start, end));
    }
    // A separate loop, so no instance is split or passed to the hook until slicing has succeeded
    // for the whole list.
    for (auto const& instance : instances)
    {
        if (instance->m_sliceStacks.size() < 2)
        {
            OnSlicedBuildInstance(*instance);
            m_buildInstances.push_back(instance);
        }
        else
            _SplitSlicedInstance(instance);
    }
}

void OperatorProcessing::_SplitSlicedInstance(std::shared_ptr<BuildInstance> const& instance)
{
    namespace Names = TrevAM::PropertyNames;
    for (auto const& stack : instance->m_sliceStacks)
    {
        // The copy shares the part with the original; its stack list is then narrowed to one
        // stack. A stack without a component identifier keeps the properties and support flags of
        // the original.
        auto copy = std::make_shared<BuildInstance>(*instance);
        copy->m_sliceStacks = {stack};
        std::string const* guid = stack ? StackText(*stack, Names::SliceStack::GuidAssemblyComponent) : nullptr;
        if (guid != nullptr)
        {
            std::string const component = *guid;
            copy->m_properties =
                instance->m_properties != nullptr ? TrevAM::GetSubProperties(*instance->m_properties, component)
                                                  : nullptr;
            copy->m_isSolidSupport = component == TrevAM::PropertyIDs::IDComponentSolidSupport;
            copy->m_isNonSolidSupport = component == TrevAM::PropertyIDs::IDComponentNonSolidSupport;
            // Replaces the flag taken from the mesh: within one part, the stack of a support
            // component becomes a support and its neighbours do not.
            copy->m_isSupport = copy->m_isSolidSupport || copy->m_isNonSolidSupport;
            if (copy->m_isSupport)
            {
                std::string const* name = StackText(*stack, Names::SupportBPParameters);
                // The name is cleared when the stack has none, so the copy cannot keep a value
                // inherited from the original.
                copy->m_supportBuildParametersName = name != nullptr ? *name : std::string();
            }
            MStlBase const* mesh = instance->m_partInstance != nullptr ? instance->m_partInstance->GetStl() : nullptr;
            if (TrevAM::Assembly const* assembly = TrevAM::AssemblyStlDependency::GetInstance(mesh, false))
                copy->m_component = TrevAM::AssemblyUtilities::FindComponentWithGuid(*assembly, component);
            // A void component is dropped here: its copy gets neither the hook nor a place in the
            // list, so it is not hatched or exported.
            if (copy->m_component != nullptr &&
                copy->m_component->GetBuildMode().GetMode() == TrevAM::AssemblyComponentBuildMode::Void)
                continue;
        }
        // Asked for again once the component data is set, so a provider can tell the copies apart.
        // The default one looks at the part and mesh first, so three stacks of a part named
        // "Bracket" all become "Bracket".
        copy->m_name = m_nameProvider->GetPartName(copy);
        OnSlicedBuildInstance(*copy);
        m_buildInstances.push_back(std::move(copy));
    }
}

void OperatorProcessing::_SliceBuildInstance(std::shared_ptr<BuildInstance> const& instance,
                                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    GenericBuildParameters::ParametersSlicing slicing;
    m_parameterProvider->ProvideSlicingParameters(instance, slicing);
    GenericBuildParameters::ParametersPreSlicing preSlicing;
    m_parameterProvider->ProvidePreSlicingParameters(instance, preSlicing);

    TrevAM::ITrevAMSliceable::Options options;
    options.triangles.toContours = slicing.options.trianglesToContours;
    options.triangles.distance = slicing.options.trianglesToContoursMinimalWidth;
    // The setting is inverted: edges that are not to become vectors become points.
    options.graphs.toPoints = !slicing.options.edgesToVectors;
    options.composedParts.perComponent = false;
    options.supports.flag3 = true;
    // The provider comes last and receives the options already filled in, so it can override what
    // was derived from the slicing parameters.
    m_parameterProvider->ProvideSliceableOptions(instance, options);

    GenericProcessing::GenericSlicer const slicer(preSlicing, slicing);
    // The part pointer is used without a test because _CreateBuildInstances skips null parts.
    if (!slicer.SliceInstance(instance->m_sliceStacks, *instance->m_partInstance, options, std::move(delegate)))
        _Fail("Failed to generate slices.");

    MStlBase const* mesh = instance->m_partInstance->GetStl();
    // Open contours end the run only for a mesh declared solid, and the test looks at the first
    // stack; an empty result passes.
    if (mesh != nullptr && mesh->GetProperties().GetIsSupposedSolid() && !instance->m_sliceStacks.empty() &&
        instance->m_sliceStacks.front() && !instance->m_sliceStacks.front()->GetIsClosed())
        _Fail("Unexpected open contours after slicing.");
}

} // namespace SylvaroProcessing
