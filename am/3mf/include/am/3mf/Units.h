#pragma once

#include <cstddef>
#include <string>

namespace Format_3MF
{

/// The length unit of a model part: its name and millimetres per unit.
struct tUnits
{
    tUnits() = default;
    explicit tUnits(std::string const& unitName) { Init(unitName); }
    /// Sets name and factor from "micron", "millimeter", "centimeter", "meter", "foot" or "inch"; any
    /// other name sets "millimeter" and answers false.
    bool Init(std::string const& unitName);

    std::string name = "millimeter";
    double factor = 1.0;
};

/// A length in millimetres as the text of the unit: divided by its factor, four decimals ("12.5000").
std::string FormatValueMM(double const& millimetres, tUnits const& units);
/// The same text laid out at `out`, which has room for FormatValueMMRoom characters; answers its end.
char* FormatValueMM(char* out, double const& millimetres, tUnits const& units);
/// The most characters FormatValueMM lays out.
constexpr std::size_t FormatValueMMRoom = 400;

} // namespace Format_3MF
