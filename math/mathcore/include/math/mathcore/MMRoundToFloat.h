#pragma once

// v rounded to single precision and widened again. The volatile store keeps the rounding: GCC 12 at -O2
// folds a vectorised double -> float -> double round trip of neighbouring values into a plain copy.
inline double MMRoundToFloat(double v)
{
    volatile float rounded = static_cast<float>(v);
    return rounded;
}
