#pragma once

#include "app/core/SceneTypes.h"
#include "common/shared/Event.h"

#include <atomic>
#include <mutex>

class InteractiveRotateApplicationState;
class InteractiveRotatePage;
class PartDatabase;

/// What the rotate page and the rotate tool share: the centre the selection turns about, the snap step,
/// the ring locks, the turns of the selected parts and the running total of a drag. Changed on the UI
/// thread; the centre and the locks are also read by the tool's drawing on the render thread.
class InteractiveRotateData
{
public:
    /// The running turn of a drag about X, Y and Z in degrees, and whether a drag goes on.
    using RotationChanged = Event<double, double, double, bool>;

    InteractiveRotateData(PartDatabase& parts, InteractiveRotatePage& page);
    ~InteractiveRotateData();
    InteractiveRotateData(InteractiveRotateData const&) = delete;
    InteractiveRotateData& operator=(InteractiveRotateData const&) = delete;

    void SetLocks(bool x, bool y, bool z);
    bool IsLocked(int axis) const { return _locks[axis].load(); }
    /// Radians; 0 means no snapping.
    void SetSnap(double step) { _snap = step; }
    double GetSnap() const { return _snap; }
    Vector3 GetRotationCenter() const;
    /// Whether some part was selected when the centre was last computed.
    bool HasSelection() const { return _hasSelection.load(); }

    /// The centre of the selected parts' box; (0, 0, 0.5) without a selection.
    void UpdateRotationCenter(bool notifyPage, bool notifyState);
    /// Turns the selected parts by `angle` radians about the line through the centre along `axis`.
    void RotateSelectedParts(Vector3 const& axis, double angle, bool notifyPage, bool notifyState);
    /// The end of a turn: thumbnails are drawn again and the running total is cleared.
    void DoneRotatingPart();
    void UpdateTotalRotation(Vector3 const& axis, double degrees);

    void Activate(InteractiveRotateApplicationState* state);
    void Deactivate();
    RotationChanged& Event_InteractiveRotationChanged() { return _changed; }

private:
    PartDatabase& _parts;
    InteractiveRotatePage& _page;
    InteractiveRotateApplicationState* _state = nullptr;
    EventHandlerId _handler;
    double _snap = 0.0;
    mutable std::mutex _centreMutex;
    Vector3 _centre;
    std::atomic<bool> _hasSelection{false};
    std::atomic<bool> _locks[3] = {false, false, false};
    RotationChanged _changed;
};
