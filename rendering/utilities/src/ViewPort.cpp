/*
 * Builds view ports in absolute or normalized units and compares them. Both kinds share the same
 * four fields: the factories store absolute values as they are and normalized ones negated, and
 * the getters strip the sign again. Comparisons therefore check IsAbsolute besides the magnitudes.
 */
#include "rendering/utilities/ViewPort.h"

#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

// Clamps to 0..1; a NaN becomes 0.
double ClampUnit(double v)
{
    // The test is negated so that a NaN ends here; with `v <= 0.0` it would go on and come out as
    // 1.
    if (!(v > 0.0))
        return 0.0;
    return v < 1.0 ? v : 1.0;
}

// max(low, v) with a NaN giving low.
double AtLeast(double low, double v) { return v > low ? v : low; }

} // namespace

ViewPort ViewPort::CreateAbsoluteViewPort(double left, double bottom, double width, double height)
{
    return ViewPort(AtLeast(0.0, left), AtLeast(0.0, bottom), AtLeast(1.0, width), AtLeast(1.0, height));
}

ViewPort ViewPort::CreateNormalizedViewPort(double left, double bottom, double width, double height)
{
    double const l = ClampUnit(left);
    double const b = ClampUnit(bottom);
    double w = ClampUnit(width);
    double h = ClampUnit(height);
    // The position wins over the extent: left 0.75 with width 0.5 keeps the left and cuts the
    // width to 0.25.
    if (w > 1.0 - l)
        w = 1.0 - l;
    if (h > 1.0 - b)
        h = 1.0 - b;
    return ViewPort(-l, -b, -w, -h);
}

double ViewPort::GetLeft() const { return std::fabs(_left); }
double ViewPort::GetBottom() const { return std::fabs(_bottom); }
double ViewPort::GetWidth() const { return std::fabs(_width); }
double ViewPort::GetHeight() const { return std::fabs(_height); }

bool operator==(ViewPort const& a, ViewPort const& b)
{
    return a.GetLeft() == b.GetLeft() && a.GetBottom() == b.GetBottom() && a.GetWidth() == b.GetWidth() &&
           a.GetHeight() == b.GetHeight() && a.IsAbsolute() == b.IsAbsolute();
}

bool operator!=(ViewPort const& a, ViewPort const& b) { return !(a == b); }

bool operator<(ViewPort const& a, ViewPort const& b)
{
    // Normalized view ports sort before absolute ones, so two with equal magnitudes but different
    // units are not equivalent, in agreement with operator==.
    if (a.IsAbsolute() != b.IsAbsolute())
        return !a.IsAbsolute();
    double const ka[4] = {a.GetLeft(), a.GetBottom(), a.GetWidth(), a.GetHeight()};
    double const kb[4] = {b.GetLeft(), b.GetBottom(), b.GetWidth(), b.GetHeight()};
    for (int i = 0; i < 4; ++i)
        if (ka[i] != kb[i])
            return ka[i] < kb[i];
    return false;
}

} // namespace TrevSDK::Rendering
