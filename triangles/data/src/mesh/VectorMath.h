#pragma once

#include <algorithm>
#include <cmath>

// Scales v[0..2] to unit length when it is longer than 0 and leaves it as it is otherwise. The length
// is computed relative to the largest component, so that very large or very small components neither
// overflow nor underflow.
inline void NormaliseByLargestComponent(double v[3])
{
    double const m = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
    if (m <= 0.0)
        return;
    double const a = v[0] / m, b = v[1] / m, c = v[2] / m;
    double const len = m * std::sqrt(a * a + b * b + c * c);
    for (int i = 0; i < 3; ++i)
        v[i] /= len;
}
