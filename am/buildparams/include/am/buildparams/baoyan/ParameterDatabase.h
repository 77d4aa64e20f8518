#pragma once
// A Baoyan parameter database: one default strategy and any number of named strategies, stored as
// "BaoyanBuildParameterFile" with distances in millimetres.

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/baoyan/Parameters.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace BaoyanBuildParameters
{

class ParameterDatabase
{
public:
    ParameterDatabase() = default;
    virtual ~ParameterDatabase() = default;
    ParameterDatabase(ParameterDatabase const&) = default;
    ParameterDatabase& operator=(ParameterDatabase const&) = default;

    /// The named strategies by name, in order; the default strategy and the flags take no part.
    bool operator==(ParameterDatabase const& other) const { return Strategies == other.Strategies; }
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Writes the file (a zip container with `archive`, else plain XML). The earlier file is replaced
    /// only when the whole file was written: true then. False when it cannot be written, or when a
    /// custom start or end code line holds ';' (its one-text form could not be read back).
    bool Save(std::string const& path, bool archive);
    /// Reads the file over this database. False, and the database as it was, when the file cannot be
    /// read or holds a value that is not valid.
    bool Load(std::string const& path);
    /// Whether `path` is a file of this family: "Shortcuts" below the root, or the older layout's
    /// "Slicing", "Hatching" and "Platform" groups. False when it cannot be parsed.
    static bool IsValidFile(std::string const& path);

    GenericBuildParameters::NamedProfiles<TotalStrategy> Strategies;

protected:
    /// Does nothing in this family.
    virtual void _Reset() {}
    /// A new handler over this database in millimetres, owned by the caller.
    virtual ISAXPersist* _CreateSaxHandler(bool forLoading);
};

} // namespace BaoyanBuildParameters
