#pragma once

#include <limits>
#include <string>

namespace Fabrivo::Server
{

/// The profile choices, print mode and printer box a project job carries.
struct BuildSettings
{
    /// Stores one selected profile: "Fabrivo.ProfileSlice", "Fabrivo.ProfileSupport",
    /// "Fabrivo.ProfileStrategy", or "Fabrivo.ProfileMaterial" (both nozzles); keys compare exactly,
    /// any other key is ignored.
    void Select(std::string const& key, std::string const& value);

    std::string slicingProfile;   ///< slicing profile name
    std::string supportProfile;   ///< support profile name
    std::string strategyProfile;  ///< build-strategy profile name
    std::string nozzle1Material;  ///< material profile name of nozzle 1
    std::string nozzle2Material;  ///< material profile name of nozzle 2
    int printMode = 0;            ///< BP_Message_JobStart::EPrintMode, 0 to 5
    /// The printer's box in millimetres, (minimum, maximum) per axis; fresh: empty.
    double box[3][2] = {{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()},
                        {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()},
                        {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()}};
};

} // namespace Fabrivo::Server
