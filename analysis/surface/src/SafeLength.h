#pragma once

// Vector lengths without overflow. Private to the library.
#include "math/mathcore/MMPoint3d.h"

#include <cmath>

namespace SurfaceAnalysis
{
// The largest absolute component m times sqrt(1 + the squares of the others divided by m).
inline double SafeLength(MMPoint3d<double> const& v)
{
    double const a[3] = {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
    int big = 0;
    for (int k = 1; k < 3; ++k)
        if (a[k] > a[big])
            big = k;
    if (!(a[big] > 0))
        return 0;
    double sum = 1;
    for (int k = 0; k < 3; ++k)
        if (k != big)
            sum += (a[k] / a[big]) * (a[k] / a[big]);
    return a[big] * std::sqrt(sum);
}

// The vector divided by its length when that is positive; otherwise unchanged.
inline MMPoint3d<double> SafeUnit(MMPoint3d<double> const& v)
{
    double const len = SafeLength(v);
    if (len > 0)
        return MMPoint3d<double>(v.x / len, v.y / len, v.z / len);
    return v;
}
} // namespace SurfaceAnalysis
