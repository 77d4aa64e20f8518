/*
 * Scales millimetre defaults by the shared units-per-mm factor at each call, so results follow
 * that factor's current value.
 */
#include "SaxValues.h"

#include "common/shared/MInternalUnits.h"

namespace GenericBuildParameters::SaxValues
{

std::int64_t DefaultLength(double millimetres)
{
    std::int64_t value = 0;
    NumberText::RoundToInt64(millimetres * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), value);
    return value;
}

} // namespace GenericBuildParameters::SaxValues
