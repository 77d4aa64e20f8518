#pragma once

// Private helpers of the matrix builders.

#include "math/mathcore/MMTransformMatrix.h"

namespace TrevSDK::Rendering::detail
{

/// Reclassifies a matrix whose elements were set one by one and recomputes its cached inverse.
inline MMTransformMatrix& Finish(MMTransformMatrix& m)
{
    m.VerifyAndSetClass();
    m.ComputeInverse();
    return m;
}

/// The depth margin: 100 single-precision epsilons.
constexpr double kDepthMargin = 100.0 * 1.1920928955078125e-07;

/// v moved away from zero (up) or toward minus infinity (down) by the margin.
inline double RaiseByMargin(double v)
{
    return v > 0 ? v * (1 + kDepthMargin) : v < 0 ? v * (1 - kDepthMargin) : kDepthMargin;
}

inline double LowerByMargin(double v)
{
    return v > 0 ? v * (1 - kDepthMargin) : v < 0 ? v * (1 + kDepthMargin) : -kDepthMargin;
}

} // namespace TrevSDK::Rendering::detail
