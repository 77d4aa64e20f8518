#pragma once

#include <atomic>
#include <string>

/// The user's distance unit.
namespace TrevAM::Units
{

enum eUserUnits : int
{
    eUserUnitsMillimeter = 0,
    eUserUnitsInch = 1
};

/// The process-wide user unit; millimetre when the process starts.
extern std::atomic<int> g_user_units;

/// Stores the user unit (any value is stored; only 0 and 1 are known units).
void SetUserUnits(eUserUnits units);
/// "mm" for millimetre, "inch" for inch, empty for any other value.
std::string GetDistanceUnitString();
/// A length in internal units in the user unit: the length truncated towards zero to a whole
/// number of internal units, divided by the internal units per millimetre and, for inch, by
/// 25.4. Any unit but inch gives millimetres.
double ConvertToUserUnits(double length);

} // namespace TrevAM::Units
