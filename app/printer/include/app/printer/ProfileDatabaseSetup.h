#pragma once
// A user's profile database at start: a new user gets a copy of the default database installed beside
// the programs; a database that cannot be read is set aside under a new name, never written over.

#include <string>

namespace Printer
{

/// What `ProvideProfileDatabase` found and did.
struct ProvidedProfileDatabase
{
    enum class State
    {
        Kept,     ///< the database was there and reads as one: untouched
        Copied,   ///< there was none: the default database was copied in
        SetAside, ///< it could not be read: moved to `setAside`, the default copied in
        Failed,   ///< no readable database could be put in place (no default, or a file operation failed)
    };
    State state = State::Failed;
    std::string setAside; ///< where an unreadable database went (State::SetAside)
};

/// The default profile database as the print page's view model sees it.
struct DefaultProfiles
{
    std::string database; ///< the default database installed beside the programs (empty: none)
    /// "fdm.bpprof" was put in place from it at this start (it was missing or could not be read), so it
    /// holds no printer's edits.
    bool justProvided = false;
};

/// True when `path` is a well-formed XML file whose root element is a profile database
/// ("FabrivoBuildParameterFile", with or without a prefix).
bool IsReadableProfileDatabase(std::string const& path);

/// The first name beside `database` that no file holds: "<stem>.damaged<extension>", then
/// "<stem>.damaged-2<extension>" and so on ("fdm.damaged.bpprof" for "fdm.bpprof").
std::string SetAsideName(std::string const& database);

/// Makes sure `database` holds a readable profile database. One that reads is never touched; a missing
/// one becomes a copy of `defaultDatabase`; one that cannot be read is first moved to `SetAsideName`
/// (never over another file), then replaced by the copy. The folder of `database` must exist.
ProvidedProfileDatabase ProvideProfileDatabase(std::string const& database, std::string const& defaultDatabase);

} // namespace Printer
