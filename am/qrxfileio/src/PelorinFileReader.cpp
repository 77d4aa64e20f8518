/*
 * Reads a Pelorin project file into the database by a SAX parse with this class as the outermost
 * tag handler. HandleTag picks its way by tag and parent, adds an empty part or platform to the
 * database when it meets a mesh or platform element, and pushes a parser that fills it. Links from
 * instances to meshes are settled after the whole parse, and the database then resolves what is
 * left. ReadFile is all or nothing: on failure it cuts the database's lists back to their earlier
 * lengths.
 */
#include "am/qrxfileio/PelorinFileReader.h"

#include "PelorinParsers.h"

#include "am/common/objects/QRXFileContexts.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXSupportHandler.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/SAXReader.h"
#include "triangles/io/project/SaxProjectObjects.h"
#include "triangles/io/project/TrevSaxProject.h"

namespace TrevAM
{

PelorinFileReader::PelorinFileReader(Database& database, bool structureOnly)
    : m_database(database), m_structureOnly(structureOnly)
{
}

PelorinFileReader::~PelorinFileReader() = default;

void PelorinFileReader::PushPlatformParserAsTagHandlerHelper(MSAXReader&, Platform&, Database&) {}

bool PelorinFileReader::ReadFile(std::string const& path)
{
    // These counts mark where the file's own entries start. With 3 parts before and 5 when the
    // parse fails, the list is cut back to 3.
    std::size_t const parts = m_database.m_uniqueParts.size();
    std::size_t const platforms = m_database.m_platforms.size();
    bool read = true;
    try
    {
        // The reader owns the element parsers, which point into the new objects: it goes first.
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), this);
        // Has to follow the whole parse: the parsers' InitAfterLoading looks for meshes among
        // parts that may stand later in the file than the instances using them.
        reader.InitHelpersAfterLoading();
    }
    catch (...)
    {
        read = false;
    }
    if (read)
    {
        try
        {
            m_database.ResolveNotOwningUniqueParts();
            m_database.ResolveUnresolvedObjects();
            return true;
        }
        catch (...)
        {
        }
    }
    // Nothing of a file that could not be read stays in the database.
    m_database.m_platforms.resize(std::min(platforms, m_database.m_platforms.size()));
    // Platforms are cut first because their instances use meshes without owning them, and these
    // parts are the owners. The min keeps resize from filling up a list that is already shorter
    // than before.
    m_database.m_uniqueParts.resize(std::min(parts, m_database.m_uniqueParts.size()));
    return false;
}

bool PelorinFileReader::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string const parent = reader.GetParentTag(1);
    if (tag == "trev:ProjectFile")
        return true;
    if ((tag == "ProjectInfo" && parent == "trev:ProjectFile") || (tag == "Pelorin" && parent == "ProjectInfo") ||
        (tag == "ProjectFileType" && parent == "Pelorin"))
        return true;
    if (tag == "Type" && parent == "ProjectFileType")
    {
        std::string type;
        if (!reader.ReadValue(type))
            return false;
        // Takes effect on the elements that follow, so the type has to stand before the Database
        // element for its data sets to be passed over.
        if (type == "PartFile")
            m_ignoreDataSets = true;
        return true;
    }
    if (tag == "Database" && parent == "trev:ProjectFile")
        return true;
    if ((tag == "Pelorin" && parent == "Database") || (tag == "PelorinCore" && parent == "Pelorin") ||
        (tag == "Database" && parent == "PelorinCore"))
        return !m_ignoreDataSets;
    if (tag == "DataSet" && parent == "Database")
    {
        if (m_ignoreDataSets)
            return false;
        std::shared_ptr<Platform> const platform = m_database.AddPlatform();
        reader.PushTagHandlerHelper(new PlatformParser(*platform, m_database));
        return true;
    }
    if ((tag == "Objects" && parent == "Database") || (tag == "Object" && parent == "Objects"))
        return true;
    if (tag == "Stl" && parent == "Object")
    {
        std::shared_ptr<UniquePart> const part = m_database.AddUniquePart();
        reader.PushTagHandlerHelper(new UniquePartParser(*part, m_structureOnly));
        return true;
    }
    if (tag == "Platform" && parent == "Object")
    {
        std::shared_ptr<Platform> const platform = m_database.AddPlatform();
        reader.PushTagHandlerHelper(new PlatformParserOld(*platform, m_database));
        return true;
    }
    if (tag == "Support")
        return _HandleSupport(tag, reader);
    return false;
}

bool PelorinFileReader::_HandleSupport(std::string const& tag, MSAXReader& reader)
{
    // Reading the structure only, supports are passed over unread.
    if (m_structureOnly)
        return true;
    // Built at the first support and reused for later ones. After a failed lookup m_supportObjects
    // is still null, so the next support asks for a handler again.
    if (m_supportObjects == nullptr)
    {
        QRXFileContextRead context;
        m_supportHandler = GetSupportHandlerForReading(context);
        if (m_supportHandler == nullptr)
            return false;
        m_supportObjects = std::make_unique<TrevSaxProjectReader>(true, false);
        m_supportObjects->AddHandler(m_supportHandler.get());
    }
    return m_supportHandler->HandleTag(tag, reader);
}

} // namespace TrevAM
