#pragma once

#include <cmath>

// Overflow-safe Euclidean length of (x, y, z). The largest magnitude m is factored out so that no
// coordinate is squared unscaled: the result is m * sqrt((o1/m)^2 + (o2/m)^2 + 1). Returns 0 for the
// zero vector and NaN when a coordinate is NaN. Shared by the point, line, plane and triangle types.
inline double MMScaledLength(double x, double y, double z)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double az = std::fabs(z);
    double m, o1, o2;
    if (ay >= ax)
    {
        if (az >= ay)
        {
            if (z == 0.0)
                return 0.0;
            m = az;
            o1 = ax;
            o2 = ay;
        }
        else
        {
            m = ay;
            o1 = ax;
            o2 = az;
        }
    }
    else if (az >= ax)
    {
        m = az;
        o1 = ax;
        o2 = ay;
    }
    else
    {
        m = ax;
        o1 = ay;
        o2 = az;
    }
    const double r1 = o1 / m;
    const double r2 = o2 / m;
    return m * std::sqrt(r1 * r1 + r2 * r2 + 1.0);
}
