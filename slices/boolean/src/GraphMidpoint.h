#pragma once

#include <cstdint>

#include "slices/boolean/M2dExactIntersection.h"

// The midpoint coordinate (a + b) / 2, truncated toward zero, without overflowing.
inline int64_t GraphMidpoint(int64_t a, int64_t b)
{
    return int64_t((MInt128(a) + MInt128(b)) / 2);
}
