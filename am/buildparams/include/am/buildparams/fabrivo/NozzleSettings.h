#pragma once
// What a print job says about the printer's nozzles, bed and materials, and how two nozzles share
// the work.

#include <cstdint>
#include <string>

namespace FabrivoDuzedIzirovora
{

/// How two nozzles share the work of a build.
enum EPrintMode : std::int32_t
{
    SingleNozzle = 0,  ///< everything on the one nozzle in use
    PartPart = 1,      ///< everything on the nozzle chosen for the part
    PartSupport = 2,   ///< part on nozzle 1; support, raft, brim and skirt on nozzle 2
    SupportPart = 3,   ///< part on nozzle 2; support, raft, brim and skirt on nozzle 1
    ContourInfill = 4, ///< contours and skins on nozzle 1; infill and the rest on nozzle 2
    InfillContour = 5  ///< contours and skins on nozzle 2; infill and the rest on nozzle 1
};

/// The names of the print modes, by value.
extern std::string const EPrintModeString[6];

/// The print mode named exactly `name`; std::runtime_error "Unknown value for print mode" otherwise.
EPrintMode GetEPrintMode(std::string const& name);

struct NozzleSettings
{
    /// Restores every default below.
    void Reset() { *this = NozzleSettings(); }

    bool UseNozzle1 = true;
    bool UseNozzle2 = false;
    /// The bed is heated.
    bool UseBed = false;
    double Nozzle1Temperature = -1.0; ///< degrees Celsius
    double Nozzle2Temperature = -1.0;
    double BedTemperature = -1.0;
    /// Names of the material profiles loaded in the nozzles.
    std::string Nozzle1Material = "ABS";
    std::string Nozzle2Material = "ABS";
    EPrintMode PrintMode = PartPart;
};

} // namespace FabrivoDuzedIzirovora
