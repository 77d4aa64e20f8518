/*
 * Rescales platform coordinates and heights by factors looked up in tables. Points in the plane
 * are scaled about the platform centre, by a factor that depends on their distance to the nearest
 * platform edge.
 */
#include "slices/slicedata/M2DSliceRescale.h"

#include <algorithm>
#include <cmath>

namespace M2DSliceUtilities
{
namespace
{
// Perpendicular distance of (px, py) to the infinite line through a in the direction of b - a.
double LineDistance(double ax, double ay, double bx, double by, double px, double py)
{
    double ux = bx - ax, uy = by - ay;
    double const length = std::hypot(ux, uy);
    if (length != 0)
    {
        ux /= length;
        uy /= length;
    }
    double const wx = px - ax, wy = py - ay;
    double const along = wx * ux + wy * uy;
    // Pythagoras on the part along the line: for the x axis and (3, 4) this is 25 - 9 = 16, so the
    // distance is 4. Rounding can push the value slightly below zero, which the threshold turns
    // into 0 before the root is taken.
    double const squared = wx * wx + wy * wy - along * along;
    return squared < 3.1401849173675503e-16 ? 0.0 : std::sqrt(squared);
}
} // namespace

void TransformationRescale::_Transform(double& x, double& y) const
{
    PlatformCoordinates const& p = m_platform;
    // NaN needs its own test because it passes all the range comparisons. Points off the platform
    // stay unchanged.
    if (std::isnan(x) || std::isnan(y) || x < p.left || x > p.right || y < p.bottom || y > p.top)
        return;
    double const d = std::min({LineDistance(p.left, p.top, p.right, p.top, x, y),
                               LineDistance(p.right, p.bottom, p.left, p.bottom, x, y),
                               LineDistance(p.left, p.bottom, p.left, p.top, x, y),
                               LineDistance(p.right, p.top, p.right, p.bottom, x, y)});
    double const s = m_table.Lookup(d);
    double const cx = (p.right + p.left) * 0.5, cy = (p.top + p.bottom) * 0.5;
    // On a platform from 0 to 100, x = 10 with a factor of 1.1 becomes (10 - 50) * 1.1 + 50 = 6.
    x = (x - cx) * s + cx;
    y = (y - cy) * s + cy;
}

std::int64_t M2DSliceZScale::TransformZ(long z) const
{
    // The cast cuts towards zero: 3 * 1.5 gives 4 and -3 * 1.5 gives -4.
    return static_cast<std::int64_t>(static_cast<double>(z) * m_table.Lookup(z));
}

std::int64_t M2DSliceZScale::TransformZInverse(long z) const
{
    double const factor = m_table.Lookup(z);
    if (factor == 0.0 || !std::isfinite(factor))
        return z; // no inverse of a degenerate factor
    return static_cast<std::int64_t>(static_cast<double>(z) / factor);
}
} // namespace M2DSliceUtilities
