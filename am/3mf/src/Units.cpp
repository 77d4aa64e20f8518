/*
 * Looks up a unit by name and prints millimetre lengths in that unit.
 */
#include "am/3mf/Units.h"

#include <charconv>
#include <string>

namespace Format_3MF
{
namespace
{

struct UnitRow
{
    char const* name;
    // Millimetres in one unit, by which lengths are divided: 50.8 mm at 25.4 per inch prints as
    // "2.0000".
    double factor;
};

constexpr UnitRow Rows[] = {{"micron", 0.001}, {"millimeter", 1.0}, {"centimeter", 10.0},
                            {"meter", 1000.0}, {"foot", 304.8},      {"inch", 25.4}};

} // namespace

// The match is exact and case-sensitive. An unknown name returns false but still leaves a usable
// unit, the millimetre.
bool tUnits::Init(std::string const& unitName)
{
    for (UnitRow const& row : Rows)
        if (unitName == row.name)
        {
            name = row.name;
            factor = row.factor;
            return true;
        }
    name = "millimeter";
    factor = 1.0;
    return false;
}

// Needs FormatValueMMRoom characters at `out`. No terminating null is written; the returned
// pointer marks the end of the text.
char* FormatValueMM(char* out, double const& millimetres, tUnits const& units)
{
    // Four decimals, as printf's "%.4f" gives them, without its cost per call.
    return std::to_chars(out, out + FormatValueMMRoom, millimetres / units.factor, std::chars_format::fixed,
                         4)
        .ptr;
}

std::string FormatValueMM(double const& millimetres, tUnits const& units)
{
    char text[FormatValueMMRoom];
    return std::string(text, FormatValueMM(text, millimetres, units));
}

} // namespace Format_3MF
