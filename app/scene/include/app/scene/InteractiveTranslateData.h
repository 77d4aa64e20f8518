#pragma once

#include "app/core/SceneTypes.h"
#include "common/shared/Event.h"

#include <atomic>
#include <mutex>

class InteractiveTranslateApplicationState;
class InteractiveTranslatePage;
class PartDatabase;
struct PlatformInfo;

/// What the move page and the move tool share: the box of the selected parts, the snap step, the axis
/// locks, and the moves of the selected parts. Changed on the UI thread; the box and the locks are also
/// read by the tool's drawing on the render thread (under the data's lock).
class InteractiveTranslateData
{
public:
    InteractiveTranslateData(PartDatabase& parts, InteractiveTranslatePage& page);
    ~InteractiveTranslateData();
    InteractiveTranslateData(InteractiveTranslateData const&) = delete;
    InteractiveTranslateData& operator=(InteractiveTranslateData const&) = delete;

    /// The centre of the bottom face of the selection's box: the point the tool sits on.
    Vector3 GetAxisOrigin() const;
    /// The selection's box: the unit fallback (-1, -1, 0)..(1, 1, 1) without a selected part.
    BoundingBox GetBoundingBox() const;
    /// Whether some part was selected at the last recomputation of the box.
    bool HasSelection() const { return _hasSelection.load(); }
    void SetLocks(bool x, bool y, bool z);
    bool IsLocked(int axis) const { return _locks[axis].load(); }
    /// Millimetres; 0 means no snapping.
    void SetSnap(double step) { _snap = step; }
    double GetSnap() const { return _snap; }

    void UpdateBoundingBox(bool notifyPage, bool notifyState);
    /// Moves every selected part by `delta` and shifts the stored box with them.
    void TranslateSelectedParts(Vector3 const& delta, bool notifyPage, bool notifyState);
    /// Puts the selection's xy centre on the middle of the platform; heights stay.
    void TranslateToCenter(PlatformInfo const& platform);

    /// Follows the selection for `state` until Deactivate.
    void Activate(InteractiveTranslateApplicationState* state);
    void Deactivate();

private:
    void _Notify(bool notifyPage, bool notifyState);

    PartDatabase& _parts;
    InteractiveTranslatePage& _page;
    InteractiveTranslateApplicationState* _state = nullptr;
    mutable std::mutex _boxMutex;
    BoundingBox _box;
    EventHandlerId _handler;
    double _snap = 0.0;
    std::atomic<bool> _hasSelection{false};
    std::atomic<bool> _locks[3] = {false, false, false};
};
