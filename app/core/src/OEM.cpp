#include "app/core/OEM.h"

#include <array>
#include <utility>

namespace
{
/// Where this edition's version and profile information lives.
constexpr char const* VersionServer = "https://updates.nordax-printers.example";

/// The edition's printer models and the folders of their profile databases on the server.
constexpr std::array<std::pair<char const*, char const*>, 5> ProfileFolders{{
    {"Nordax single extruder", "single_extruder"},
    {"Nordax dual extruder", "dual_extruder"},
    {"Nordax Tarvik 2.0", "tarvik_2_0"},
    {"Nordax XR single extruder", "xr_single_extruder"},
    {"Nordax XR dual extruder", "xr_dual_extruder"},
}};
} // namespace

std::string OEM::_GetApplicationInfoVendorName()
{
    return "nordax";
}

std::string OEM::_GetUserDataFolderName()
{
    return "NordaxBuilder";
}

std::string OEM::_GetFileExtension()
{
    return "builder";
}

TrevSDK::Common::Color OEM::_PlatformEdgesColour()
{
    return TrevSDK::Common::Color(0.0f, 0.4588f, 0.7333f, 1.0f);
}

std::string OEM::_GetVersionServerURL()
{
    return VersionServer;
}

std::string OEM::_GetVersionUpdateURL(std::string const& printerModel)
{
    for (auto const& [model, folder] : ProfileFolders)
        if (printerModel == model)
            return std::string(VersionServer) + "/profiles/" + folder + "/version.xml";
    return std::string();
}
