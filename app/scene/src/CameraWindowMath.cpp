/*
 * Repairs camera window ranges and fits a window to a viewport's aspect ratio by widening it about
 * its centre, never by cropping.
 */
#include "CameraWindowMath.h"

#include <cmath>

namespace SceneMath
{

void WidenRange(float& lo, float& hi)
{
    if (std::isfinite(lo) && std::isfinite(hi) && hi - lo > 0.0f && std::isfinite(hi - lo))
        return;
    // Doubles keep the sum of two large floats from overflowing. A range of 5..5 has centre 5 and
    // becomes 4.5..5.5.
    double centre = (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;
    if (!std::isfinite(centre))
        centre = 0.0;
    lo = static_cast<float>(centre - MinimumExtent / 2.0);
    hi = static_cast<float>(centre + MinimumExtent / 2.0);
}

CameraWindow EffectiveWindow(CameraWindow window, float width, float height)
{
    WidenRange(window.left, window.right);
    WidenRange(window.bottom, window.top);
    WidenRange(window.nearPlane, window.farPlane);
    if (!(width > 0.0f) || !(height > 0.0f))
        return window;
    float const a = width / height;
    float const w = window.right - window.left, h = window.top - window.bottom;
    // A 100 by 100 window in a 200 by 100 viewport has a = 2 against 1, so left and right each
    // move out by (2 * 100 - 100) / 2 = 50.
    if (a > w / h)
    {
        float const grow = (a * h - w) / 2.0f;
        window.left -= grow;
        window.right += grow;
    }
    else
    {
        float const grow = (w / a - h) / 2.0f;
        window.bottom -= grow;
        window.top += grow;
    }
    return window;
}

} // namespace SceneMath
