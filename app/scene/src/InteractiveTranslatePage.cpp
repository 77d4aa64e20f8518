/*
 * Binds the translate page's properties and actions to the selection data and to the mouse tool.
 * Activating the page pushes the tool's state, which works on the page's own data object;
 * deactivating it pops that state again. Box changes flow back into the x, y and z fields, while
 * typed values move parts only once an apply action runs.
 */
#include "app/scene/InteractiveTranslatePage.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ApplicationState.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/scene/InteractiveTranslateApplicationState.h"

#include "PageLog.h"
#include "SelectionGeometry.h"

using namespace SelectionGeometry;

// The data object gets a reference to a page still under construction, and the property pointers
// are set only in the body. Nothing may trigger OnBoundingBoxUpdate before they are.
InteractiveTranslatePage::InteractiveTranslatePage(BaseMembers& members)
    : OperationPageBase(members), _data(_GetApplicationContext().GetPartDatabase(), *this)
{
    IPropertySet& set = _GetPropertySet();
    auto& logger = _GetApplicationContext().GetLogger();
    _x = set.AddReal("m_x", 1.0);
    _y = set.AddReal("m_y", 1.0);
    _z = set.AddReal("m_z", 1.0);
    _snap = set.AddBoolean("m_snap", false);
    _snapAmount = set.AddInteger("m_snap_amount", 1);
    set.AddAction("m_action_apply", [this] { _OnPlatform(); });
    set.AddAction("m_action_to_center_apply",
                  [this] { _data.TranslateToCenter(_GetApplicationContext().GetSelectedPlatform()); });
    // The three actions share one handler that reads all three fields, so applying x also applies
    // a y or z typed before.
    set.AddAction("m_apply_x", [this] { _TranslateSelectedParts(); });
    set.AddAction("m_apply_y", [this] { _TranslateSelectedParts(); });
    set.AddAction("m_apply_z", [this] { _TranslateSelectedParts(); });
    _lock[0] = set.AddBoolean("m_lock_x", false);
    _lock[1] = set.AddBoolean("m_lock_y", false);
    _lock[2] = set.AddBoolean("m_lock_z", false);
    _hasSelection = set.AddBoolean("m_has_selection", false);
    // A snap of 0 means no snapping; the tool tests for exactly that value.
    _data.SetSnap(0.0);

    // These handlers only trace. OnBoundingBoxUpdate writes the same fields, so moving parts from
    // here would feed each move back into another.
    _x->RegisterValueChangedHandler([&logger](double& v) { TraceValue(logger, "mp_x ", v); });
    _y->RegisterValueChangedHandler([&logger](double& v) { TraceValue(logger, "mp_y ", v); });
    _z->RegisterValueChangedHandler([&logger](double& v) { TraceValue(logger, "mp_z ", v); });
    for (IPropertyBool* lock : _lock)
        lock->RegisterValueChangedHandler([this](bool&) { _UpdateLocks(); });
    _snap->RegisterValueChangedHandler([this, &logger](bool& on) {
        TraceValue(logger, "mp_snap ", on);
        _data.SetSnap(on ? static_cast<double>(_snapAmount->GetValue()) : 0.0);
    });
    // A new amount takes effect at once only while snapping is on. Otherwise it waits in the
    // property until the switch is turned on and reads it.
    _snapAmount->RegisterValueChangedHandler([this, &logger](int& amount) {
        TraceValue(logger, "mp_snap_amount ", amount);
        if (_snap->GetValue())
            _data.SetSnap(static_cast<double>(amount));
    });
}

InteractiveTranslatePage::~InteractiveTranslatePage()
{
    // The state refers to _data, so it has to be popped before the members are destroyed.
    _Deactivate();
}

void InteractiveTranslatePage::_Activate()
{
    // A second activation would push a second state, of which _Deactivate would pop only one.
    if (_active)
        return;
    ApplicationContext& context = _GetApplicationContext();
    InteractiveTranslateApplicationState::Context state{context.GetScene(), context.GetPartDatabase(),
                                                        *context._GetMembers().resourceLoader, _data,
                                                        context.GetLogger()};
    context.GetApplicationStateManager().Push<InteractiveTranslateApplicationState>(state);
    _active = true;
}

void InteractiveTranslatePage::_Deactivate()
{
    // PopState names no state and takes whichever is on top, so it may run only to match an
    // earlier Push.
    if (!_active)
        return;
    _active = false;
    _GetApplicationContext().GetApplicationStateManager().PopState();
}

// Shows the middle of the box's bottom face, the same point that _TranslateSelectedParts takes as
// the target when the fields are applied.
void InteractiveTranslatePage::OnBoundingBoxUpdate()
{
    Vector3 const origin = _data.GetAxisOrigin();
    _x->SetValue(origin.x);
    _y->SetValue(origin.y);
    _z->SetValue(origin.z);
    _hasSelection->SetValue(_data.HasSelection());
}

// Drops or lifts each selected part on its own until its lowest point is at z = 0: a minZ of 3
// gives a shift of -3, a minZ of -2 a shift of 2.
void InteractiveTranslatePage::_OnPlatform()
{
    for (Part& part : _GetApplicationContext().GetPartDatabase().GetSelectedParts())
        TranslatePart(part, {0.0, 0.0, -PartBox(part).minZ});
    // The parts may have moved by different amounts, so the box has to be measured again rather
    // than shifted.
    _data.UpdateBoundingBox(true, true);
}

void InteractiveTranslatePage::_TranslateSelectedParts()
{
    Vector3 const target{_x->GetValue(), _y->GetValue(), _z->GetValue()};
    // The fields hold a position, not a distance: with 50 typed and the origin at 20, the parts
    // move by 30. The page is not notified, as its fields already show the target.
    _data.TranslateSelectedParts(Sub(target, _data.GetAxisOrigin()), false, true);
}

void InteractiveTranslatePage::_UpdateLocks()
{
    TraceLine(_GetApplicationContext().GetLogger(), "_UpdateLocks ");
    _data.SetLocks(_lock[0]->GetValue(), _lock[1]->GetValue(), _lock[2]->GetValue());
}
