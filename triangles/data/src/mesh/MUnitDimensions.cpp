/*
 * Scales a value by the internal units per millimetre raised to _power, and back with the negated
 * power.
 */
#include "triangles/data/mesh/MUnitDimensions.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

double MUnitDimensions::ConvertToInternalUnits(double value) const
{
    if (_power == 0)
        return value;
    // If a millimetre held 1000 units, 3 with _power 2 would become 3,000,000.
    return value * std::pow(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), _power);
}

double MUnitDimensions::ConvertFromInternalUnits(double value) const
{
    if (_power == 0)
        return value;
    return value * std::pow(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), -_power);
}
