#pragma once
// The properties through which a build project is carried on a platform, and the strategy files held
// in them.

#include "am/buildparams/fdm/TotalStrategy.h"

#include <cstdint>
#include <string>

namespace TrevAM
{
class Object;
}
class PersistentProperties;

namespace FDMProcessing::ProjectPlatform
{

inline constexpr char const* KeyNumInstances = "FDMProject.NumInstances";
inline constexpr char const* KeyParameters = "FDMProject.Parameters";
inline constexpr char const* KeyIndexOfInstance = "FDMProject.IndexOfInstance";
inline constexpr char const* KeyTypeOfSliceStack = "FDMProject.TypeOfSliceStack";

inline constexpr char const* TypePartSlices = "PartSlices";
inline constexpr char const* TypeSupportSlices = "SupportSlices";
inline constexpr char const* TypePartToolpath = "PartToolpath";
inline constexpr char const* TypeSupportToolpath = "SupportToolpath";

/// The object's property set, made first when it has none.
PersistentProperties& PropertiesOf(TrevAM::Object& object);

/// Writes `strategy` as a strategy file into the file-content property `key`: the first file-content
/// entry of the key (its deleted mark cleared) or a new one beside entries of other types, with a new
/// temporary file. False when the file could not be written.
bool WriteStrategy(PersistentProperties& properties, std::string const& key,
                   GenericBuildParametersFDM::TotalStrategy const& strategy);

/// Reads the strategy file of the first file-content entry of `key` that is not marked deleted over a copy
/// of `strategy`, which takes the result only when the whole file was read. True when the property is missing (nothing read); false,
/// `strategy` unchanged, when the content has no file or the file does not read.
bool ReadStrategy(PersistentProperties const& properties, std::string const& key,
                  GenericBuildParametersFDM::TotalStrategy& strategy);

/// The signed 64-bit value of `key`, `fallback` when missing or marked deleted.
std::int64_t GetInteger(PersistentProperties const* properties, std::string const& key, std::int64_t fallback);
/// The text of `key`, empty when missing or marked deleted.
std::string GetText(PersistentProperties const* properties, std::string const& key);

} // namespace FDMProcessing::ProjectPlatform
