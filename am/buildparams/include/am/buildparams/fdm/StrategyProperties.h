#pragma once
// Property keys that name the chosen profile of each group of the generic FDM database.

namespace GenericBuildParametersFDM::Properties
{

inline constexpr char const* ProfileFDMProcessAndMaterial = "GenericFDM.ProfileProcessAndMaterial";
inline constexpr char const* ProfileFDMResolution = "GenericFDM.ProfileResolution";
inline constexpr char const* ProfileFDMToolpathPart = "GenericFDM.ProfileToolpathPart";
inline constexpr char const* ProfileFDMSupport = "GenericFDM.ProfileSupport";

} // namespace GenericBuildParametersFDM::Properties
