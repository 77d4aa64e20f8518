#pragma once

#include <cstdint>

namespace GenericBuildParametersFDM
{

/// Accuracy of the contour point reduction and of the offsets.
struct ParametersBorderAccuracy
{
    ParametersBorderAccuracy();

    /// Reduce contour points.
    bool BorderReductionEnabled = false;
    /// Tolerance of the contour point reduction, internal units (0.1 mm).
    std::int64_t BorderReductionAccuracy = 0;
    /// Accuracy of the offsets, internal units (0.1 mm).
    std::int64_t OffsetAccuracy = 0;

    bool operator==(ParametersBorderAccuracy const&) const = default;
};

/// The slice resolution.
struct ParametersResolution
{
    ParametersResolution();

    /// Layer thickness, internal units (0.2 mm).
    std::int64_t ResolutionZ = 0;
    /// Width of one extruded line, internal units (0.4 mm); the base of every
    /// wire-width percentage.
    std::int64_t WireWidthDefault = 0;
    /// Contour accuracy.
    ParametersBorderAccuracy BorderAccuracy;

    bool operator==(ParametersResolution const&) const = default;
};

} // namespace GenericBuildParametersFDM
