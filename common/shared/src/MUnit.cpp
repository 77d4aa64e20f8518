/*
 * Reads the singleton afresh on each call, so results follow the latest Set or
 * SetConversionFactor, and values converted before a change do not match those converted after it.
 */
#include "common/shared/MUnit.h"

#include "common/shared/MInternalUnits.h"

using TrevSDK::Common::MInternalUnits;

double MUnit::_ConvertMmToStlUnits(double mm)
{
    return mm * MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

double MUnit::_ConvertUserUnitsToStlUnits(double userUnits)
{
    return userUnits * MInternalUnits::GetInstance()->GetInternalUnitsPerUserUnit();
}

double MUnit::_ConvertStlUnitsToMm(double stlUnits)
{
    return stlUnits / MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// The cast drops the fraction: 2.9 gives 2, and a unit below 1 gives 0.
std::int64_t MUnit::GetIE()
{
    return static_cast<std::int64_t>(MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

std::int64_t MUnit::GetISU()
{
    return static_cast<std::int64_t>(MInternalUnits::GetInstance()->GetInternalUnitsPerUserUnit());
}
