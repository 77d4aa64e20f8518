/*
 * Stores a build project on a database platform as part instances without mesh, one for each slice
 * stack. The platform's properties take the instance count and the build-wide strategy, and each
 * part instance takes an index and a stack type, by which OperatorConvertPlatformToProject finds
 * the right member again. An instance's own strategy travels with its part slices. The stacks are
 * shared with the project, not copied, so a later change to one shows on both sides.
 */
#include "am/build/OperatorConvertProjectToPlatform.h"

#include "ProjectPlatformProperties.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"

namespace FDMProcessing
{

using namespace ProjectPlatform;

namespace
{

/// A unique part without mesh over `stack` (shared, never owned) and its part instance on the platform,
/// marked with the data instance's index and the stack's type.
TrevAM::PartInstance* AddStack(TrevAM::Database& database, TrevAM::Platform& platform,
                               boost::shared_ptr<M2DSliceStack> const& stack, std::int64_t index,
                               char const* type)
{
    std::shared_ptr<TrevAM::UniquePart> part = database.AddUniquePart();
    part->SetStl(nullptr, false);
    part->SetSliceStack(stack);
    // The instance is returned so that the caller can attach a strategy to it.
    TrevAM::PartInstance* instance = platform.AddPartInstance(part);
    PersistentProperties& properties = PropertiesOf(*instance);
    properties.SetProperty<std::int64_t>(KeyIndexOfInstance, index);
    properties.SetProperty<std::string>(KeyTypeOfSliceStack, type);
    return instance;
}

} // namespace

bool OperatorConvertProjectToPlatform::Operate()
{
    if (m_project == nullptr || m_database == nullptr)
        return false;
    // The new platform stays in m_platform after the run.
    if (m_platform == nullptr)
        m_platform = m_database->AddPlatform().get();

    bool written = true;
    PersistentProperties& platformProperties = PropertiesOf(*m_platform);
    platformProperties.SetProperty<std::int64_t>(KeyNumInstances, std::int64_t(m_project->m_instances.size()));
    // The write stands left of `&&` so that it runs even after an earlier failure. One strategy
    // that cannot be written does not keep the others from being stored.
    written = WriteStrategy(platformProperties, KeyParameters, m_project->m_strategy) && written;

    std::int64_t index = 0;
    for (DataInstance const& data : m_project->m_instances)
    {
        // Added even when the stack is null, because this part instance carries the strategy of
        // the data instance. The other three stacks are added only when present.
        TrevAM::PartInstance* slices = AddStack(*m_database, *m_platform, data.m_slices, index, TypePartSlices);
        written = WriteStrategy(PropertiesOf(*slices), KeyParameters, data.m_strategy) && written;
        if (data.m_slicesSupport)
            AddStack(*m_database, *m_platform, data.m_slicesSupport, index, TypeSupportSlices);
        if (data.m_toolpath)
            AddStack(*m_database, *m_platform, data.m_toolpath, index, TypePartToolpath);
        if (data.m_toolpathSupport)
            AddStack(*m_database, *m_platform, data.m_toolpathSupport, index, TypeSupportToolpath);
        // Counts each data instance, whatever stacks it has, so the index equals its position in
        // m_instances.
        ++index;
    }
    return written;
}

} // namespace FDMProcessing
