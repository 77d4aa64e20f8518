#pragma once
// The profile database file (".bpprof"): UTF-16 XML that the main program's
// FDM parameters read and write too. Both their form and ours are read.

#include "quillmark/profiles/ProfileDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ProfileParameters
{

/// Which profiles an export writes.
struct ExportDatabaseFilter
{
    std::vector<int> const* ids = nullptr; ///< ids of the profiles to write (not owned)
    bool applies = false;                  ///< false: everything is written
};

/// The deepest nesting of unknown elements kept below a profile entry; deeper
/// input is refused as a malformed file.
inline constexpr int kMaxRawXmlDepth = 64;

/// Reads the file at `path`; never null, and the result's path is `path`.
/// Without a file the default database is returned. A file that cannot be
/// read or is malformed is first copied aside unchanged as `path` + ".bad"
/// (".bad.2", ".bad.3", ... when taken), then the default database is
/// returned and `warning` (when given) tells the user what happened.
std::unique_ptr<Database> ParseDatabase(MetaParameters::Database const& meta, std::string const& path,
                                        std::string* warning = nullptr);
/// Reads the same format from bytes; the result's path is empty. An empty
/// buffer gives a database without groups. Malformed input (nesting past
/// kMaxRawXmlDepth included) throws TrevSDK::FileIO::MSAXError::MParse.
std::unique_ptr<Database> ParseDatabase(MetaParameters::Database const& meta,
                                        std::vector<unsigned char> const& bytes);
/// Reads `path` as ParseDatabase(meta, bytes) does; null when the file cannot
/// be read or is malformed (nothing is copied aside).
std::unique_ptr<Database> TryParseDatabaseFile(MetaParameters::Database const& meta, std::string const& path);

/// Writes the whole database to `path`.
bool ExportDatabase(Database const& database, std::string const& path);
/// Writes the database to `path`, restricted by `filter`: a single-profile
/// group only when its profile's id is listed, a multi-profile group always
/// with its default profile and only its listed named profiles. The file is
/// written beside `path` under a unique temporary name and renamed over it
/// once every write and the close succeeded; on any failure (a character XML
/// cannot carry included) the temporary file is removed, `path` is untouched
/// and the result is false.
bool ExportDatabase(Database const& database, std::string const& path, ExportDatabaseFilter const& filter);

} // namespace ProfileParameters
