// Options of stl2gcode beyond the input, output and bed: retraction and the speed of each kind of move.
#pragma once

#include <map>
#include <string>

namespace FabrivoBuildParameters
{
class ParameterDatabase;
}

namespace Stl2Gcode
{

struct DriverOptions
{
    /// Retract on long travels with the material profile's own length, speed and threshold.
    bool Retract = false;
    /// Millimetres per second by kind: perimeter, infill, bottom, top, skirt, first-layer, travel.
    std::map<std::string, double> Speeds;
};

/// Reads the option at argv[i] when it is one of the driver's (`--retract`, `--speed KIND=MM_S`), moving i
/// past its value. Returns false when argv[i] is not such an option; a bad value sets error.
bool ReadDriverOption(int argc, char** argv, int& i, DriverOptions& options, std::string& error);

/// Sets the options in the built-in profiles under the given name.
void ApplyDriverOptions(DriverOptions const& options, FabrivoBuildParameters::ParameterDatabase& database,
                        char const* profile);

char const* DriverOptionsUsage();

} // namespace Stl2Gcode
