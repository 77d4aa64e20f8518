#pragma once
// The SLM family: named shortcuts, each holding complete pre-slicing, slicing, hatching, scanning and
// platform parameters, stored under "SlmBuildParameterFile", and the conversions to and from the
// metal family's database.

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersScanning.h"
#include "am/buildparams/generic/ParametersSlicing.h"
#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/metal/ParametersPlatform.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace SLMBuildParameters
{

struct ShortCut
{
    /// All five records equal by their own equality.
    bool operator==(ShortCut const& other) const
    {
        return PreSlicing == other.PreSlicing && Slicing == other.Slicing && Hatching == other.Hatching &&
               Scanning == other.Scanning && Platform == other.Platform;
    }
    bool operator!=(ShortCut const& other) const { return !(*this == other); }

    GenericBuildParameters::ParametersPreSlicing PreSlicing;
    GenericBuildParameters::ParametersSlicing Slicing;
    GenericBuildParameters::ParametersHatching Hatching;
    GenericBuildParameters::ParametersScanning Scanning;
    MetalBuildParameters::ParametersPlatform Platform;
};

class ParameterDatabase
{
public:
    virtual ~ParameterDatabase() = default;

    /// Same names with equal shortcuts, in name order; defaults and flags take no part.
    bool operator==(ParameterDatabase const& other) const { return Shortcuts == other.Shortcuts; }
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Whether `path` is an SLM file: the root "SlmBuildParameterFile" holding "Shortcuts". False
    /// when the file cannot be parsed.
    static bool IsValidFile(std::string const& path);

    /// The root element of the file (for SaveDocument and LoadDocument with ParameterDatabaseSax).
    std::string RootTag = "SlmBuildParameterFile";
    GenericBuildParameters::NamedProfiles<ShortCut> Shortcuts;
};

/// Makes the default shortcut from the metal database's five defaults, then gives every named profile
/// of each metal set (pre-slicing, slicing, hatching, scanning, platform, in this order) to the
/// shortcut of its name, creating it from the default shortcut. Shortcuts already held stay. True.
bool ConvertMetalToSLMDatabase(MetalBuildParameters::ParameterDatabase const& metal, ParameterDatabase& slm);

/// Sets the metal defaults from the default shortcut, and for each shortcut N the total build profile
/// N (every name N) and the five profiles N. Nothing is removed. True.
bool ConvertSLMToMetalDatabase(ParameterDatabase const& slm, MetalBuildParameters::ParameterDatabase& metal);

/// "PreSlicing", "Slicing", "Hatching", "Scanning" and "Platform", each through its record's handler.
class ShortCutSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ShortCutSax(ShortCut* shortcut, GenericBuildParameters::Units units)
        : SaxUnitHelper(units), m_shortcut(shortcut)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ShortCut* m_shortcut;
};

/// The root children: "Shortcuts", a "Default" element and one "Profile" per shortcut. With a
/// reference database the default shortcut becomes the reference's at once, and shortcuts read start
/// from the reference's of the same name (else its default).
class ParameterDatabaseSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    /// Neither database is owned; both must outlive the handler. `reference` may be null.
    ParameterDatabaseSax(ParameterDatabase* database, GenericBuildParameters::Units units,
                         ParameterDatabase const* reference);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParameterDatabase* m_database;
    ParameterDatabase const* m_reference;
};

/// Notes whether the root holds "Shortcuts".
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_shortcuts; }

private:
    bool m_shortcuts = false;
};

} // namespace SLMBuildParameters
