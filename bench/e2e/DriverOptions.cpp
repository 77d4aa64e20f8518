/*
 * Parses the driver's own command-line options one argument at a time and later writes them into
 * the named profiles of a parameter database. Parsing returns true for an option it recognises
 * even when the value is bad, so the caller has to look at the error text after a true result.
 * Applying rescales the print speed and the percentages together, so it belongs after the profiles
 * have their other defaults.
 */
#include "DriverOptions.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"

#include <cstdlib>

namespace Stl2Gcode
{

namespace
{
// This list only admits a name; its effect comes from the lookups in ApplyDriverOptions, and the
// error text repeats the names, so a new kind has to go into all three.
char const* const kKinds[] = {"perimeter", "infill", "bottom", "top", "skirt", "first-layer", "travel"};

bool IsKind(std::string const& kind)
{
    for (char const* k : kKinds)
        if (kind == k)
            return true;
    return false;
}
} // namespace

bool ReadDriverOption(int argc, char** argv, int& i, DriverOptions& options, std::string& error)
{
    std::string const arg = argv[i];
    if (arg == "--retract")
    {
        options.Retract = true;
        return true;
    }
    if (arg != "--speed")
        return false;
    if (i + 1 >= argc)
    {
        error = "--speed needs KIND=MM_S";
        return true;
    }
    std::string const value = argv[++i];
    std::size_t const eq = value.find('=');
    // Without '=' eq is npos and kind becomes the whole text; the next test rejects that before eq
    // + 1 is used as an offset.
    std::string const kind = value.substr(0, eq);
    if (eq == std::string::npos || !IsKind(kind))
    {
        error = "bad speed " + value + " (kinds: perimeter, infill, bottom, top, skirt, first-layer, travel)";
        return true;
    }
    char* end = nullptr;
    double const speed = std::strtod(value.c_str() + eq + 1, &end);
    // An unmoved end means no number, as in "infill=", and a leftover character rejects
    // "infill=50x". Written as !(speed > 0.0), the test also turns away NaN.
    if (end == value.c_str() + eq + 1 || *end != '\0' || !(speed > 0.0) || speed > 1e4)
    {
        error = "bad speed " + value + " (a positive number of mm/s up to 10000)";
        return true;
    }
    options.Speeds[kind] = speed;
    return true;
}

void ApplyDriverOptions(DriverOptions const& options, FabrivoBuildParameters::ParameterDatabase& database,
                        char const* profile)
{
    auto* material = database.GetMaterial().GetProfile(profile, true);
    if (options.Retract)
        material->Retraction.Enabled = true;
    if (options.Speeds.empty())
        return;

    // The extrusion groups hold per cent of the material's print speed: with a print speed of 100 mm/s a
    // group's figure is its speed in mm/s. Groups without an option keep the speed they had.
    auto* strategy = database.GetStrategy().GetProfile(profile, true);
    auto* support = database.GetSupport().GetProfile(profile, true);
    // Read before the next line overwrites it, because kinds without an option need it: at 60 mm/s
    // a group at 50 becomes 50 * 60 / 100 = 30, still 30 mm/s.
    double const oldPrintSpeed = material->PrintSpeed;
    material->PrintSpeed = 100.0;
    auto set = [&](double& percent, char const* kind) {
        auto const it = options.Speeds.find(kind);
        percent = it != options.Speeds.end() ? it->second : percent * oldPrintSpeed / 100.0;
    };
    set(strategy->Perimeter.Extrusion.Speed, "perimeter");
    set(strategy->Infill.Extrusion.Speed, "infill");
    set(strategy->Down.Extrusion.Speed, "bottom");
    set(strategy->Up.Extrusion.Speed, "top");
    set(support->Skirt.Extrusion.Speed, "skirt");
    set(strategy->FirstLayers.PrintSpeedFactor, "first-layer");
    // A first-layer speed switches the first-layer settings on for one layer if they were off; if
    // they were on, their layer count, thickness and extrusion factor stay.
    auto const first = options.Speeds.find("first-layer");
    if (first != options.Speeds.end() && !strategy->FirstLayers.Enabled)
    {
        strategy->FirstLayers.Enabled = true;
        strategy->FirstLayers.NumLayers = 1;
        strategy->FirstLayers.LayerThickness = 100.0;
        strategy->FirstLayers.ExtrusionFactor = 100.0;
    }
    auto const travel = options.Speeds.find("travel");
    if (travel != options.Speeds.end())
        database.GetMachineSettings().JumpSpeed = travel->second;
}

char const* DriverOptionsUsage()
{
    return "[--retract] [--speed KIND=MM_S ...]";
}

} // namespace Stl2Gcode
