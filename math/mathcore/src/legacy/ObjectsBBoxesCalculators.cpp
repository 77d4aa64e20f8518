/*
 * Computes an integer box around two spheres, radius r1 at p1 and r2 at p2, by taking the
 * outermost extents on each axis.
 */
#include "math/mathcore/legacy/ObjectsBBoxesCalculators.h"

#include <algorithm>

namespace ObjectsBBoxesCalculators
{
M3DBoundingBox<std::int64_t> GetGradientGraphEgdeBBox(MMPoint3d<double> const& p1,
                                                      MMPoint3d<double> const& p2, double r1, double r2)
{
    M3DBoundingBox<std::int64_t> box;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double low = std::min(p2[axis] - r2, p1[axis] - r1);
        const double high = std::max(p2[axis] + r2, p1[axis] + r1);
        // Minima go in even slots, maxima in odd ones; the cast truncates toward zero.
        box[2 * axis] = static_cast<std::int64_t>(low);
        box[2 * axis + 1] = static_cast<std::int64_t>(high);
    }
    return box;
}
} // namespace ObjectsBBoxesCalculators
