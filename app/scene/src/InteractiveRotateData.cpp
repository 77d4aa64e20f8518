/*
 * Holds what the rotate tool and its page share: the rotation centre, the locks and the turning of
 * the selected parts. While active it follows the part database and recomputes the centre when
 * geometry, selection or the set of parts changes. The two notify flags let a caller choose who is
 * told, so the side that starts a rotation can leave itself out.
 */
#include "app/scene/InteractiveRotateData.h"

#include "app/scene/InteractiveRotateApplicationState.h"
#include "app/scene/InteractiveRotatePage.h"

#include "SelectionGeometry.h"

using namespace SelectionGeometry;

InteractiveRotateData::InteractiveRotateData(PartDatabase& parts, InteractiveRotatePage& page)
    : _parts(parts), _page(page)
{
}

InteractiveRotateData::~InteractiveRotateData() { Deactivate(); }

void InteractiveRotateData::SetLocks(bool x, bool y, bool z)
{
    _locks[0] = x;
    _locks[1] = y;
    _locks[2] = z;
}

Vector3 InteractiveRotateData::GetRotationCenter() const
{
    std::lock_guard lock(_centreMutex);
    return _centre;
}

void InteractiveRotateData::UpdateRotationCenter(bool notifyPage, bool notifyState)
{
    BoundingBox box = SelectedBox(_parts);
    _hasSelection = !box.IsEmpty();
    // With nothing selected a stand-by box is used, which puts the centre at (0, 0, 0.5).
    if (box.IsEmpty())
        box = BoundingBox{-1.0, -1.0, 0.0, 1.0, 1.0, 1.0};
    {
        std::lock_guard lock(_centreMutex);
        _centre = {(box.minX + box.maxX) / 2.0, (box.minY + box.maxY) / 2.0, (box.minZ + box.maxZ) / 2.0};
    }
    // Listeners are called after the lock is released, because GetRotationCenter takes the same
    // lock.
    if (notifyPage)
        _page.OnRotationUpdate();
    if (notifyState && _state != nullptr)
        _state->OnRotationUpdate();
}

void InteractiveRotateData::RotateSelectedParts(Vector3 const& axis, double angle, bool notifyPage, bool notifyState)
{
    MMTransformMatrix rotation;
    // The centre is read once, so all parts turn about the same point. If no rotation can be made
    // the parts stay put, but the notifications below still go out.
    if (rotation.MakeRotation(ToPoint(GetRotationCenter()), ToPoint(axis), angle))
        for (Part& part : _parts.GetSelectedParts())
        {
            MMTransformMatrix transform = part.GetTransformToWorld();
            transform.PreMultiply(rotation);
            part.SetTransformToWorld(transform);
        }
    if (notifyPage)
        _page.OnRotationUpdate();
    if (notifyState && _state != nullptr)
    {
        _state->OnRotationUpdate();
        DoneRotatingPart();
    }
}

void InteractiveRotateData::DoneRotatingPart()
{
    for (Part& part : _parts.GetSelectedParts())
        part.InvalidateThumbnail();
    // Zero totals with the flag off tell listeners that the drag is over.
    _changed.NotifyChanged(0.0, 0.0, 0.0, false);
}

void InteractiveRotateData::UpdateTotalRotation(Vector3 const& axis, double degrees)
{
    _changed.NotifyChanged(axis.x * degrees, axis.y * degrees, axis.z * degrees, true);
}

void InteractiveRotateData::Activate(InteractiveRotateApplicationState* state)
{
    // Drops an earlier subscription first; overwriting its id would leave it registered for good.
    Deactivate();
    _state = state;
    UpdateRotationCenter(true, true);
    _handler = _parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& change) {
        if (change.geometry_changed || change.selection_changed || change.parts_added)
            UpdateRotationCenter(true, true);
    });
}

void InteractiveRotateData::Deactivate()
{
    _state = nullptr;
    if (_handler != InvalidEventId)
        _parts.RemoveDataChangedHandler(_handler);
    _handler = InvalidEventId;
}
