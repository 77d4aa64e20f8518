/*
 * Instantiates the box templates and works out how a scaled box can be brought within kLongLimit,
 * by a shift or a smaller scale. FitInLong returns false when the box already fits, and otherwise
 * changes just one of its two outputs.
 */
#include "math/mathcore/MBoundingBox.h"

#include <cmath>

template class MBoundingBoxND<double, 3>;
template class MBoundingBox3D<double>;

bool MBoundingBox3DDouble::FitInLong(MMPoint3d<double>& shift, double& scaleOut, double const& scaleIn) const
{
    shift = MMPoint3d<double>();
    scaleOut = scaleIn;
    double scaled[6];
    for (int i = 0; i < 3; ++i)
    {
        scaled[i] = _min[i] * scaleIn;
        scaled[3 + i] = _max[i] * scaleIn;
    }
    bool outside = false;
    for (double v : scaled)
        outside = outside || std::fabs(v) > kLongLimit;
    if (!outside)
        return false;

    double largest = -1.0;
    for (int i = 0; i < 3; ++i)
    {
        const double extent = scaled[3 + i] - scaled[i];
        if (extent > largest)
            largest = extent;
    }
    if (largest < kLongLimit)
    {
        // Small enough, only too far from the origin: move its centre there.
        for (int i = 0; i < 3; ++i)
            shift[i] = -std::round((_min[i] + _max[i]) / 2.0);
        return true;
    }
    for (double v : scaled)
    {
        v = std::fabs(v);
        if (!(v > kLongLimit))
            continue;
        double candidate = scaleIn;
        for (int step = 0; step < 100 && v > kLongLimit; ++step)
        {
            candidate /= 1000.0;
            v /= 1000.0;
        }
        // The smallest candidate wins, so the coordinate needing the most steps decides; two steps
        // divide the scale by 1000000.
        if (candidate < scaleOut)
            scaleOut = candidate;
    }
    return true;
}
