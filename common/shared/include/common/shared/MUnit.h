#pragma once

#include <cstdint>

/// Static conversions between millimetres, user units and internal units
/// ("STL units"), read from the internal-units singleton without its lock.
class MUnit
{
public:
    MUnit() = delete;

    /// Millimetres times internal units per millimetre (no rounding).
    static double _ConvertMmToStlUnits(double mm);
    /// User units times internal units per user unit (no rounding).
    static double _ConvertUserUnitsToStlUnits(double userUnits);
    /// Internal units divided by internal units per millimetre.
    static double _ConvertStlUnitsToMm(double stlUnits);
    /// Internal units per millimetre, truncated toward zero (10000 by default).
    static std::int64_t GetIE();
    /// Internal units per user unit, truncated toward zero (10000 by default).
    static std::int64_t GetISU();
};
