#pragma once

#include "common/shared/Color.h"

#include <string>

/// The values in which this edition of the program differs from others built
/// for other printer makers.
class OEM
{
public:
    OEM() = delete;

    /// The vendor name the version query sends.
    static std::string _GetApplicationInfoVendorName();
    /// The name of the user-data folder.
    static std::string _GetUserDataFolderName();
    /// The project file extension, without a dot.
    static std::string _GetFileExtension();
    /// The colour of the platform edges.
    static TrevSDK::Common::Color _PlatformEdgesColour();
    /// The address of the version information of the profile database of
    /// `printerModel` (compared exactly); empty for a model this edition does not know.
    static std::string _GetVersionUpdateURL(std::string const& printerModel);
    /// The scheme and host of the version-information server.
    static std::string _GetVersionServerURL();
};
