/*
 * Connects the rotate page's properties to InteractiveRotateData and to the tool state. Snap and
 * lock changes are passed on as they happen, while the typed angles are read when an apply action
 * runs. In the other direction, a drag reports its running totals through an event that fills the
 * delta fields. _Activate pushes the tool state and _Deactivate pops it; that state works on this
 * page's data, so it has to go first.
 */
#include "app/scene/InteractiveRotatePage.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ApplicationState.h"
#include "app/core/IScene3D.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/InteractiveRotateApplicationState.h"

#include "PageLog.h"
#include "SelectionGeometry.h"

#include <numbers>

using namespace SelectionGeometry;

namespace
{
// The page shows degrees, while the data's snap and rotation angles are in radians.
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

InteractiveRotatePage::InteractiveRotatePage(BaseMembers& members)
    : OperationPageBase(members), _data(_GetApplicationContext().GetPartDatabase(), *this)
{
    IPropertySet& set = _GetPropertySet();
    auto& logger = _GetApplicationContext().GetLogger();
    _angle[0] = set.AddReal("m_x", 90.0, 3, 2, -180.0, 180.0);
    _angle[1] = set.AddReal("m_y", 90.0, 3, 2, -180.0, 180.0);
    _angle[2] = set.AddReal("m_z", 90.0, 3, 2, -180.0, 180.0);
    _delta[0] = set.AddReal("m_x_delta", 0.0, 3, 2, -180.0, 180.0);
    _delta[1] = set.AddReal("m_y_delta", 0.0, 3, 2, -180.0, 180.0);
    _delta[2] = set.AddReal("m_z_delta", 0.0, 3, 2, -180.0, 180.0);
    _dragging = set.AddBoolean("m_dragging", false);
    _snap = set.AddBoolean("m_snap", false);
    _snapAmount = set.AddInteger("m_snap_amount", 45);
    _lock[0] = set.AddBoolean("m_lock_x", false);
    _lock[1] = set.AddBoolean("m_lock_y", false);
    _lock[2] = set.AddBoolean("m_lock_z", false);
    set.AddAction("m_action_apply", [this] { _OnApply(); });
    set.AddAction("m_apply_x", [this] { _OnApplyAxis(0); });
    set.AddAction("m_apply_z", [this] { _OnApplyAxis(2); });
    set.AddAction("m_apply_y", [this] { _OnApplyAxis(1); });
    // Zero means free rotation: the drag code rounds to steps for any other value.
    _data.SetSnap(0.0);

    static char const* const tags[3] = {"mp_x ", "mp_y ", "mp_z "};
    for (int i = 0; i < 3; ++i)
    {
        // The lambda copies this pointer, and the static table it points into outlives the
        // constructor.
        char const* tag = tags[i];
        _angle[i]->RegisterValueChangedHandler([&logger, tag](double& v) { TraceValue(logger, tag, v); });
        _lock[i]->RegisterValueChangedHandler([this](bool&) { _UpdateLocks(); });
    }
    _snap->RegisterValueChangedHandler([this, &logger](bool& on) {
        TraceValue(logger, "mp_snap ", on);
        // An amount of 45 becomes about 0.785 radians; switching off sends 0.
        _data.SetSnap(on ? _snapAmount->GetValue() * kDegToRad : 0.0);
    });
    _snapAmount->RegisterValueChangedHandler([this, &logger](int& amount) {
        TraceValue(logger, "mp_snap_amount ", amount);
        // Passed on just while snapping is on, since a nonzero value here would itself turn
        // snapping on. The switch reads the latest amount when it is turned on.
        if (_snap->GetValue())
            _data.SetSnap(amount * kDegToRad);
    });
    // The id is kept because the handler captures this page and must be removed in the destructor.
    _changedHandler =
        _data.Event_InteractiveRotationChanged().AddHandler([this](double x, double y, double z, bool on) {
            _delta[0]->SetValue(x);
            _delta[1]->SetValue(y);
            _delta[2]->SetValue(z);
            _dragging->SetValue(on);
        });
}

InteractiveRotatePage::~InteractiveRotatePage()
{
    // The state is popped while _data still exists, because its exit uses the data.
    _Deactivate();
    _data.Event_InteractiveRotationChanged().RemoveHandler(_changedHandler);
}

void InteractiveRotatePage::_Activate()
{
    if (_active)
        return;
    ApplicationContext& context = _GetApplicationContext();
    // The context carries this page's _data to the tool, so page and tool work on the same centre,
    // snap and locks.
    InteractiveRotateApplicationState::Context state{context.GetScene(), context.GetPartDatabase(), _data,
                                                     context.GetLogger()};
    context.GetApplicationStateManager().Push<InteractiveRotateApplicationState>(state);
    _active = true;
}

void InteractiveRotatePage::_Deactivate()
{
    if (!_active)
        return;
    // Cleared before the pop, so a nested call returns at once and does not pop a second state.
    _active = false;
    _GetApplicationContext().GetApplicationStateManager().PopState();
}

void InteractiveRotatePage::_OnApplyAxis(int axis)
{
    // Turns about the shared centre. The tool state is notified instead of the page, which also
    // finishes the rotation: thumbnails are invalidated and the delta fields go back to zero.
    _data.RotateSelectedParts(AxisVector(axis), _angle[axis]->GetValue() * kDegToRad, false, true);
}

void InteractiveRotatePage::_OnApply()
{
    TraceLine(_GetApplicationContext().GetLogger(), "on rotate ok ");
    double const x = _angle[0]->GetValue(), y = _angle[1]->GetValue(), z = _angle[2]->GetValue();
    for (auto const& part : _GetApplicationContext().GetPartDatabase().GetAllParts())
    {
        BoundingBox const b = PartBox(*part);
        // Each part turns about the middle of its own box, so it stays where it is, unlike the
        // single-axis actions.
        MMPoint3d<double> const centre((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, (b.minZ + b.maxZ) / 2);
        MMTransformMatrix rotation;
        // This call takes degrees, so the angles are not converted here.
        rotation.MakeRotationXYZ(centre, x, y, z);
        MMTransformMatrix transform = part->GetTransformToWorld();
        transform.PreMultiply(rotation);
        part->SetTransformToWorld(transform);
    }
}

void InteractiveRotatePage::_UpdateLocks()
{
    TraceLine(_GetApplicationContext().GetLogger(), "_UpdateLocks ");
    _data.SetLocks(_lock[0]->GetValue(), _lock[1]->GetValue(), _lock[2]->GetValue());
    // Locked rings are not drawn, so a lock change needs a new frame; the scene pointer may be
    // null.
    if (IScene3D* scene = _GetApplicationContext()._GetMembers().scene.get())
        scene->RequestRedraw();
}
