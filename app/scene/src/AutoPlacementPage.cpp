#include "app/scene/AutoPlacementPage.h"

#include "app/core/ApplicationContext.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"

#include "PageLog.h"

#include <stdexcept>
#include <string>

AutoPlacementPage::AutoPlacementPage(BaseMembers& members)
    : OperationPageBase(members),
      _preferences(
          _GetApplicationContext().GetPreferences().GetOperationPreferences().GetAutoplacementPreferences())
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
    AutoplacementPreferences const& p = *_preferences;
    _data.SetAutoplacementOptions(p.m_center.Get(), p.m_parts_all.Get(), p.m_part_distance.Get(),
                                  p.m_platform_margin.Get());
    std::string unplaced;
    switch (_data.Autoplace(context.GetPartDatabase(), context.GetSelectedPlatform(), logger, &unplaced))
    {
    case AutoplaceOutcome::Placed:
        // The parts that did not find their place are named.
        if (!unplaced.empty())
            context.GetNotificationService().ShowWarningDetail(EWarningCode::PartsOutsidePlatform, unplaced);
        break;
    case AutoplaceOutcome::NotPlaced:
        context.GetNotificationService().ShowWarning(EWarningCode::PartsOutsidePlatform);
        break;
    case AutoplaceOutcome::PartBusy:
        context.GetNotificationService().ShowWarning(EWarningCode::OperationStillRunning);
        break;
    }
}
