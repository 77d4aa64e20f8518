#pragma once
// Reads one project or part file of the Pelorin data-preparation suite into a build database.

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>

class ISaxProjectObjectHandler;
class MSAXReader;
class TrevSaxProjectReader;

namespace TrevAM
{

class Database;
class Platform;

/// The root handler of a Pelorin project ("trev:ProjectFile" holding a "Database" with its meshes
/// ("Stl") and data sets). Data sets become platforms with part instances, meshes unique parts; a part
/// file ("Type" "PartFile") yields its unique parts only. A file that cannot be read adds nothing to
/// the database.
class PelorinFileReader : public ISAXPersist
{
public:
    /// `database` is not owned and must outlive the reader; `structureOnly` reads meshes as skeletons
    /// and skips support objects.
    PelorinFileReader(Database& database, bool structureOnly);
    ~PelorinFileReader() override;
    PelorinFileReader(PelorinFileReader const&) = delete;
    PelorinFileReader& operator=(PelorinFileReader const&) = delete;

    /// Reads the file; false, and the database as before, when it cannot be opened or parsed.
    bool ReadFile(std::string const& path);
    bool GetIgnoreDataSets() const { return m_ignoreDataSets; }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    /// Platforms of the current layout are read through their data set; nothing is pushed here.
    static void PushPlatformParserAsTagHandlerHelper(MSAXReader& reader, Platform& platform, Database& database);

private:
    bool _HandleSupport(std::string const& tag, MSAXReader& reader);

    Database& m_database;
    bool m_structureOnly;
    bool m_ignoreDataSets = false;
    // The registered support handler outlives the reader that adopted it.
    std::shared_ptr<ISaxProjectObjectHandler> m_supportHandler;
    std::unique_ptr<TrevSaxProjectReader> m_supportObjects;
};

} // namespace TrevAM
