/*
 * Supplies the defaults a run uses when no other providers are set, and creates the empty stacks
 * of a build instance. The parameter providers overwrite whatever the caller passed in.
 */
#include "am/buildprocessing/sylvaro/SylvaroBuildInstance.h"

#include "am/qrxdatabase/PartInstance.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

namespace SylvaroProcessing
{

void BuildInstance::Init(std::size_t count)
{
    m_sliceStacks.resize(count);
    // Existing entries get new stacks too rather than being cleared, so another instance that
    // shares the old stacks keeps their contents.
    for (auto& stack : m_sliceStacks)
        stack.reset(new M2DSliceStack());
}

std::string DefaultPartNameProvider::GetPartName(std::shared_ptr<BuildInstance> const& instance)
{
    TrevAM::PartInstance const* part = instance->m_partInstance;
    if (part != nullptr)
    {
        // The part's own name wins, then a mesh name that is neither null nor empty, and last the
        // name the instance already has.
        if (!part->GetName().empty())
            return part->GetName();
        MStlBase const* mesh = part->GetStl();
        if (mesh != nullptr && mesh->GetName() != nullptr && *mesh->GetName() != '\0')
            return mesh->GetName();
    }
    return instance->m_name;
}

void DefaultParameterProvider::ProvideSlicingParameters(std::shared_ptr<BuildInstance> const& instance,
                                                        GenericBuildParameters::ParametersSlicing& parameters)
{
    GenericBuildParameters::ParametersSlicing defaults;
    // The thickness of 1000 applies only to an instance with a part; otherwise the default of the
    // parameter type stays.
    if (instance->m_partInstance != nullptr)
        defaults.Thickness = 1000;
    parameters = defaults;
}

void DefaultParameterProvider::ProvidePostProcessParameters(std::shared_ptr<BuildInstance> const&,
                                                            M2DSliceStackPostProcess::Parameters& parameters)
{
    parameters = M2DSliceStackPostProcess::Parameters();
}

} // namespace SylvaroProcessing
