#include "am/build/OperatorConvertPlatformToProject.h"

#include "ProjectPlatformProperties.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"

#include <cstring>

namespace FDMProcessing
{

using namespace ProjectPlatform;

namespace
{

/// The member of `data` that a part instance of `type` carries; null for any other type.
boost::shared_ptr<M2DSliceStack>* MemberOf(DataInstance& data, std::string const& type)
{
    if (type == TypePartSlices)
        return &data.m_slices;
    if (type == TypeSupportSlices)
        return &data.m_slicesSupport;
    if (type == TypePartToolpath)
        return &data.m_toolpath;
    if (type == TypeSupportToolpath)
        return &data.m_toolpathSupport;
    return nullptr;
}

/// The shape's stack under a pointer the project can hold. A stack the shape owns moves into shared
/// ownership that the shape keeps a share of; a shared stack is shared further; a borrowed one is held
/// without ownership, so that no stack ever has two owners.
boost::shared_ptr<M2DSliceStack> TakeStack(TrevAM::Shape& shape)
{
    M2DSliceStack* stack = shape.GetSliceStack();
    if (stack == nullptr)
        return {};
    if (shape.GetOwnsSliceStack())
    {
        boost::shared_ptr<M2DSliceStack> shared(stack);
        shape.SetSliceStack(shared);
        return shared;
    }
    if (shape.GetSharedSliceStack().get() == stack)
        return shape.GetSharedSliceStack();
    return boost::shared_ptr<M2DSliceStack>(stack, [](M2DSliceStack*) {});
}

} // namespace

bool OperatorConvertPlatformToProject::Operate()
{
    if (m_project == nullptr || m_platform == nullptr)
        return false;
    PersistentProperties const* platformProperties = m_platform->GetQRXProperties();
    std::int64_t const count = GetInteger(platformProperties, KeyNumInstances, 0);
    if (count < 0 || count > MaxInstances)
        return false;

    bool read = true;
    if (platformProperties != nullptr)
        read = ReadStrategy(*platformProperties, KeyParameters, m_project->m_strategy) && read;
    m_project->m_instances.resize(std::size_t(count));

    for (std::shared_ptr<TrevAM::PartInstance> const& instance : m_platform->GetPartInstanceList())
    {
        PersistentProperties const* properties = instance->GetQRXProperties();
        std::int64_t const index = GetInteger(properties, KeyIndexOfInstance, 0);
        if (index < 0 || index >= count)
            continue;
        DataInstance& data = m_project->m_instances[std::size_t(index)];
        std::string const type = GetText(properties, KeyTypeOfSliceStack);
        boost::shared_ptr<M2DSliceStack>* member = MemberOf(data, type);
        if (member == nullptr || !instance->GetUniquePart())
            continue;
        *member = TakeStack(*instance->GetUniquePart());
        if (type == TypePartSlices && properties != nullptr)
            read = ReadStrategy(*properties, KeyParameters, data.m_strategy) && read;
    }
    return read;
}

} // namespace FDMProcessing
