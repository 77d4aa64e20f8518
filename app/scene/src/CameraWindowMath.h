#pragma once

#include "app/core/SceneTypes.h"

namespace SceneMath
{
/// The smallest extent a window side or depth range is given, millimetres.
inline constexpr float MinimumExtent = 1.0f;

/// Makes lo..hi a usable range: a range that is not above 0 (or not finite) becomes MinimumExtent wide
/// about its centre (about 0 when even the centre is not finite).
void WidenRange(float& lo, float& hi);

/// `window` widened in one direction to the aspect ratio width / height; without a viewport (a side not
/// above 0) the window as it is. Degenerate sides are widened first.
CameraWindow EffectiveWindow(CameraWindow window, float width, float height);
} // namespace SceneMath
