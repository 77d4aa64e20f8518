#include "am/common/objects/Units.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace TrevAM::Units
{

std::atomic<int> g_user_units{eUserUnitsMillimeter};

void SetUserUnits(eUserUnits units)
{
    g_user_units.store(units);
}

std::string GetDistanceUnitString()
{
    switch (g_user_units.load())
    {
    case eUserUnitsMillimeter:
        return "mm";
    case eUserUnitsInch:
        return "inch";
    default:
        return std::string();
    }
}

double ConvertToUserUnits(double length)
{
    // Whole internal units; std::trunc equals a 64-bit truncation wherever that is defined and
    // stays defined beyond it.
    double const millimetres =
        std::trunc(length) / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    return g_user_units.load() == eUserUnitsInch ? millimetres / 25.4 : millimetres;
}

} // namespace TrevAM::Units
