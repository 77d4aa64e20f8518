/*
 * Keeps the bounding box of the selected parts and moves those parts on behalf of the translate
 * page and the mouse tool. Both read the box and its axis origin from here, and each move reports
 * back to either or both through two flags, so a caller need not be notified of its own change.
 * While a state is active, a database handler measures the box again when parts or the selection
 * change. The box has its own mutex because it is also read while drawing.
 */
#include "app/scene/InteractiveTranslateData.h"

#include "app/operations/Autoplacement.h"
#include "app/scene/InteractiveTranslateApplicationState.h"
#include "app/scene/InteractiveTranslatePage.h"

#include "SelectionGeometry.h"

using namespace SelectionGeometry;

InteractiveTranslateData::InteractiveTranslateData(PartDatabase& parts, InteractiveTranslatePage& page)
    : _parts(parts), _page(page)
{
}

// The database handler captures `this`, so it has to be gone before the object is.
InteractiveTranslateData::~InteractiveTranslateData() { Deactivate(); }

// The arrows stand at the middle of the box's bottom face: a box from (0, 0, 2) to (10, 20, 8)
// gives (5, 10, 2).
Vector3 InteractiveTranslateData::GetAxisOrigin() const
{
    BoundingBox const b = GetBoundingBox();
    return {(b.minX + b.maxX) / 2.0, (b.minY + b.maxY) / 2.0, b.minZ};
}

// Returns a copy, so the caller holds six matching values even if the box moves right after.
BoundingBox InteractiveTranslateData::GetBoundingBox() const
{
    std::lock_guard lock(_boxMutex);
    return _box;
}

void InteractiveTranslateData::SetLocks(bool x, bool y, bool z)
{
    _locks[0] = x;
    _locks[1] = y;
    _locks[2] = z;
}

void InteractiveTranslateData::UpdateBoundingBox(bool notifyPage, bool notifyState)
{
    BoundingBox box = SelectedBox(_parts);
    _hasSelection = !box.IsEmpty();
    // Without a selection the box becomes 2 by 2 by 1 around the origin, which puts the axis
    // origin at (0, 0, 0). Callers tell this case apart through HasSelection.
    if (box.IsEmpty())
        box = BoundingBox{-1.0, -1.0, 0.0, 1.0, 1.0, 1.0};
    {
        std::lock_guard lock(_boxMutex);
        _box = box;
    }
    // Must stay outside the lock: the page answers by calling GetAxisOrigin, which takes _boxMutex
    // again.
    _Notify(notifyPage, notifyState);
}

void InteractiveTranslateData::TranslateSelectedParts(Vector3 const& delta, bool notifyPage, bool notifyState)
{
    for (Part& part : _parts.GetSelectedParts())
        TranslatePart(part, delta);
    {
        // The box is shifted by the same delta as the parts instead of being measured again.
        std::lock_guard lock(_boxMutex);
        _box.minX += delta.x, _box.minY += delta.y, _box.minZ += delta.z;
        _box.maxX += delta.x, _box.maxY += delta.y, _box.maxZ += delta.z;
    }
    _Notify(notifyPage, notifyState);
}

void InteractiveTranslateData::TranslateToCenter(PlatformInfo const& platform)
{
    // Measures the selection itself, since _box holds a made-up box when nothing is selected.
    BoundingBox const box = SelectedBox(_parts);
    if (box.IsEmpty())
        return;
    // The platform's middle whatever its lower corner is (a printer homed in its centre has -x..x).
    double const targetX = (platform.values[0] + platform.values[1]) / 2.0;
    double const targetY = (platform.values[2] + platform.values[3]) / 2.0;
    // One delta for the whole group keeps the parts' arrangement, and z is untouched. On a
    // platform from 0 to 200, a selection from 10 to 30 has its middle at 20 and moves by 80.
    Vector3 const delta{targetX - (box.minX + box.maxX) / 2.0, targetY - (box.minY + box.maxY) / 2.0, 0.0};
    for (Part& part : _parts.GetSelectedParts())
        TranslatePart(part, delta);
    UpdateBoundingBox(true, true);
}

void InteractiveTranslateData::Activate(InteractiveTranslateApplicationState* state)
{
    // Drops an earlier registration first; otherwise its identifier would be overwritten and the
    // handler could no longer be removed.
    Deactivate();
    _state = state;
    UpdateBoundingBox(true, true);
    _handler = _parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& change) {
        if (change.geometry_changed || change.selection_changed || change.parts_added)
            UpdateBoundingBox(true, true);
    });
}

void InteractiveTranslateData::Deactivate()
{
    _state = nullptr;
    // The identifier is checked and then reset, so repeated calls, such as the one from the
    // destructor, do nothing more.
    if (_handler != InvalidEventId)
        _parts.RemoveDataChangedHandler(_handler);
    _handler = InvalidEventId;
}

void InteractiveTranslateData::_Notify(bool notifyPage, bool notifyState)
{
    if (notifyPage)
        _page.OnBoundingBoxUpdate();
    if (notifyState && _state != nullptr)
        _state->OnBoundingBoxUpdate();
}
