#pragma once

#include "common/shared/MInternalUnits.h"

#include <cstdint>

namespace GenericBuildParametersFDM
{

/// A default length given in millimetres, in internal units at the process-wide
/// scale of this moment; halves round away from zero.
inline std::int64_t DefaultDistance(double millimetres)
{
    double const units =
        millimetres * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    return static_cast<std::int64_t>(units >= 0.0 ? units + 0.5 : units - 0.5);
}

} // namespace GenericBuildParametersFDM
