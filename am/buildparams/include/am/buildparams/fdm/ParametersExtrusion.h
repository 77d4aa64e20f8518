#pragma once

#include <cstdint>

namespace GenericBuildParametersFDM
{

/// How one kind of toolpath is extruded; embedded wherever a toolpath kind is
/// configured.
struct ParametersExtrusion
{
    /// Feed rate of this toolpath kind, mm/min (default 1000).
    double Speed = 1000.0;
    /// Flow in per cent (100 = nominal).
    double ExtrusionFactor = 100.0;
    /// Z offset of this toolpath kind, internal units (default 0).
    std::int64_t ZOffset = 0;
    /// Nozzle that prints it, counted from 1 (1 to 3).
    std::int64_t NozzleIndex = 1;

    bool operator==(ParametersExtrusion const&) const = default;
};

} // namespace GenericBuildParametersFDM
