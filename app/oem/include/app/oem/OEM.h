#pragma once
// What differs between editions of the programs.

#include <string>

namespace OEM
{
/// The edition's user-data folder name ("NordaxBuilder").
std::string _GetUserDataFolderName();
/// The address of the profile-database version feed of `printerModel`
/// (compared exactly); empty for a model the edition has no feed for.
std::string _GetVersionUpdateURL(std::string const& printerModel);
} // namespace OEM
