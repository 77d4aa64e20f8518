#include "app/scene/BottomTopPage.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ApplicationState.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/BottomTopApplicationState.h"

#include "PageLog.h"

BottomTopPage::BottomTopPage(BaseMembers& members)
    : OperationPageBase(members), _data(_GetApplicationContext().GetPartDatabase())
{
    IPropertySet& set = _GetPropertySet();
    auto& logger = _GetApplicationContext().GetLogger();
    _translateValue = set.AddReal("m_translate_value", 1.0);
    _bottomPlane = set.AddBoolean("m_bottom_plane", true);
    _keepOriginalZ = set.AddBoolean("m_keep_original_z", true);
    set.AddAction("m_action_apply", [this] { _OnApply(); });
    _facePicked = set.AddBoolean("m_face_picked", false);
    _data.Event_PickChanged().AddManagedHandler(_pickListener,
                                                [this](bool picked) { _facePicked->SetValue(picked); });
    _translateValue->RegisterValueChangedHandler(
        [&logger](double& v) { TraceValue(logger, "m_translate_value ", v); });
    _bottomPlane->RegisterValueChangedHandler(
        [&logger](bool& v) { TraceValue(logger, "mp_bottom_plane ", v); });
    _keepOriginalZ->RegisterValueChangedHandler(
        [&logger](bool& v) { TraceValue(logger, "mp_keep_original ", v); });
}

BottomTopPage::~BottomTopPage()
{
    _Deactivate();
}

void BottomTopPage::_Activate()
{
    if (_active)
        return;
    ApplicationContext& context = _GetApplicationContext();
    BottomTopApplicationState::Context state{_data, context.GetScene()};
    context.GetApplicationStateManager().Push<BottomTopApplicationState>(state);
    _active = true;
}

void BottomTopPage::_Deactivate()
{
    if (!_active)
        return;
    _active = false;
    _GetApplicationContext().GetApplicationStateManager().PopState();
}

void BottomTopPage::_OnApply()
{
    _data.Execute(_bottomPlane->GetValue(), _translateValue->GetValue(), _keepOriginalZ->GetValue());
}
