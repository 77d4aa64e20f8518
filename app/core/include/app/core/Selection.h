#pragma once

#include "app/core/ApplicationState.h"

class IScene3D;
class PartDatabase;

/// Selection by a click in the 3D view.
struct Selection
{
    /// Picks the scene at the view position (pixels, origin top left). With Control or Shift the hit part's
    /// selection is toggled and a miss changes nothing; otherwise every visible part is deselected and the
    /// hit part selected. The pick result (and with it the part's mesh lock) is gone on return.
    static void SelectPart(Vector2 const& position, IApplicationStateManager::EKeyModifiers modifiers,
                           PartDatabase& parts, IScene3D& scene);
};
