#include "app/scene/AutoPlacementPage.h"

#include "app/core/ApplicationContext.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"

#include "PageLog.h"

#include <set>
#include <stdexcept>

AutoPlacementPage::AutoPlacementPage(BaseMembers& members)
    : OperationPageBase(members),
      _preferences(_GetApplicationContext().GetPreferences().GetOperationPreferences().GetAutoplacementPreferences())
{
    if (_preferences == nullptr)
        throw std::logic_error("The autoplacement page needs the autoplacement preferences.");
    IPropertySet& set = _GetPropertySet();
    auto& logger = _GetApplicationContext().GetLogger();
    AutoplacementPreferences& p = *_preferences;
    IPropertyBool* singleClick = set.AddBoolean("m_single_click", p.m_single_click.Get());
    IPropertyReal* partDistance = set.AddReal("m_part_distance", p.m_part_distance.Get());
    IPropertyBool* center = set.AddBoolean("m_center", p.m_center.Get());
    IPropertyBool* partsAll = set.AddBoolean("m_parts_all", p.m_parts_all.Get());
    IPropertyReal* platformMargin = set.AddReal("m_platform_margin", p.m_platform_margin.Get());
    set.AddAction("m_action_apply", [this] { _OnApply(); });

    center->RegisterValueChangedHandler([&logger, &p](bool& v) {
        TraceValue(logger, "m_center ", v);
        p.m_center.Set(v);
    });
    singleClick->RegisterValueChangedHandler([&logger, &p](bool& v) {
        TraceValue(logger, "mp_single_click ", v);
        p.m_single_click.Set(v);
    });
    partsAll->RegisterValueChangedHandler([&logger, &p](bool& v) {
        TraceValue(logger, "mp_visible_parts_only ", v);
        p.m_parts_all.Set(v);
    });
    partDistance->RegisterValueChangedHandler([&logger, &p](double& v) {
        TraceValue(logger, "mp_part_distance ", v);
        p.m_part_distance.Set(v);
    });
    platformMargin->RegisterValueChangedHandler([&logger, &p](double& v) {
        TraceValue(logger, "mp_platform_margin ", v);
        p.m_platform_margin.Set(v);
    });
}

void AutoPlacementPage::_OnApply()
{
    ApplicationContext& context = _GetApplicationContext();
    auto& logger = context.GetLogger();
    TraceLine(logger, "on autoplacement ok");
    PartDatabase& database = context.GetPartDatabase();
    std::vector<std::shared_ptr<Part>> const parts =
        _preferences->m_parts_all.Get() ? database.GetVisibleParts2() : database.GetSelectedParts2();
    if (parts.empty())
        return;
    AutoplacementResult result;
    {
        std::set<std::uint64_t> ids;
        for (auto const& part : parts)
            ids.insert(part->GetID());
        PartDatabase::PartLocks locks;
        database.GetLockedSTLReferences(ids, locks);
        std::vector<MStlBase const*> meshes;
        for (auto const& part : parts)
        {
            auto const found = locks.find(part->GetID());
            meshes.push_back(found != locks.end() && found->second ? found->second->Get() : nullptr);
        }
        result = ComputeAutoplacement(
            parts, meshes, context.GetSelectedPlatform(),
            AutoplacementOptions(_preferences->m_part_distance.Get(), _preferences->m_platform_margin.Get()), logger);
    }
    if (result.Ok())
        ApplyAutoplacement(result);
    else
        TraceValue(logger, "autoplacement: ", result.error);
}
