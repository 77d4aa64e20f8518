/*
 * Turns a project file into coordinate systems and objects during one SAX parse, then hands out
 * typed lists of them. The reader accepts the structural tags itself, pushes a sub-handler for
 * compatibility and coordinate system elements, and offers the children of object elements to the
 * registered object handlers. Parents of coordinate systems are noted as ids and looked up in a
 * separate step. The getters build their lists on first use from the collected objects, so they
 * have something to return only after Read has run.
 */
#include "triangles/io/project/TrevSaxProject.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/SAXReader.h"
#include "project/SaxMatrixText.h"
#include "triangles/data/mesh/MStlBase.h"

#include <exception>

bool TrevSaxCoordinateSystem::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "To")
    {
        unsigned id = 0;
        if (reader.ReadValue(id))
        {
            // Only the id is noted, because the element it names may not have been parsed yet: the
            // project writer puts the world system after the systems that refer to it.
            // ResolveReferences later turns the id into m_parent.
            m_pendingParent = id;
            reader.AddToReferenceResolver(this);
        }
        return true;
    }
    if (tag == "TransformMatrix")
    {
        std::string text;
        // Unreadable or empty text leaves m_matrix as it was, and the tag still counts as handled.
        if (reader.ReadValue(text) && !text.empty())
            TrevSaxIO::MatrixFromText(text, m_matrix);
        return true;
    }
    return false;
}

void TrevSaxCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    ISAXReference* resolved = nullptr;
    // Cleared first, so an id that resolves to nothing leaves no parent. The cast gives the same
    // result for an id that names an object of another type.
    m_parent = nullptr;
    if (reader._ResolveReference(resolved, m_pendingParent))
        m_parent = dynamic_cast<TrevSaxCoordinateSystem*>(resolved);
}

TrevSaxProjectReader::TrevSaxProjectReader(bool firstFlag, bool objectsKeepMeshes)
    : m_fileCompatibility(MSAXProductInfo(), MSAXApplicationInfo()),
      m_ownCompatibility(MSAXProductInfo(), MSAXApplicationInfo()), m_firstFlag(firstFlag),
      m_objectsKeepMeshes(objectsKeepMeshes)
{
    m_builtIn.push_back(std::make_unique<MSaxProjectObjectHandlerStl>());
    m_builtIn.push_back(std::make_unique<MSaxProjectObjectHandlerPoint>());
    m_builtIn.push_back(std::make_unique<MSaxProjectObjectHandlerLine>());
    m_builtIn.push_back(std::make_unique<MSaxProjectObjectHandlerPlane>());
    for (auto const& handler : m_builtIn)
        AddHandler(handler.get());
}

TrevSaxProjectReader::~TrevSaxProjectReader()
{
    // Objects can point to coordinate systems, so they go first. The built-in handlers still exist
    // in the loop below, since members are destroyed after this body.
    m_objects.clear();
    m_systems.clear();
    for (ISaxProjectObjectHandler* handler : m_handlers)
        handler->_SetReader(nullptr);
}

// Handlers are kept as plain pointers that the destructor still calls, so one added from outside
// must outlive the reader.
void TrevSaxProjectReader::AddHandler(ISaxProjectObjectHandler* handler)
{
    m_handlers.push_back(handler);
    handler->_SetReader(this);
}

bool TrevSaxProjectReader::Read(std::string const& path)
{
    if (m_checkAgainst == nullptr)
    {
        InitCompatibilityInfo(m_ownCompatibility, m_productName);
        m_checkAgainst = &m_ownCompatibility;
    }
    m_result = 0;
    // A reader parses one file in its life: a further call returns false here, even when the first
    // one failed.
    if (m_readOnce)
        return false;
    m_readOnce = true;
    try
    {
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), this);
        reader.InitHelpersAfterLoading();
        InitAfterLoading();
        m_fileCompatibility.IsFileCompatibilityWithApplication(*m_checkAgainst);
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MSAXIncompatibleVersion const& error)
    {
        // This clause stands first because the first match wins: a version mismatch reports 3, the
        // other failures 1.
        m_result = 3;
        m_error = error.GetText();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& error)
    {
        m_result = 1;
        m_error = error.GetText();
    }
    catch (std::exception const& error)
    {
        m_result = 1;
        m_error = error.what();
    }
    catch (...)
    {
        // Any other failure of the file, of our errors or of the library's, reads as a failed read.
        m_result = 1;
    }
    return false;
}

bool TrevSaxProjectReader::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The project element itself: its children come back here.
    if (reader.GetParentTag(1).empty())
        return true;
    if (tag == "CompatibilityInfo")
    {
        // Defaults are set before the element's own tags arrive, so they cannot overwrite what the
        // file states.
        m_fileCompatibility.SetDefaults();
        reader.PushTagHandler(&m_fileCompatibility);
        return true;
    }
    if (tag == "Database" || tag == "Transforms" || tag == "Objects" || tag == "Object")
        return true;
    if (tag == "World")
    {
        // The flag tells the two uses of the CoordinateSystem tag apart. Two of them under
        // CoordinateSystems become two entries in m_systems, while one under World fills m_world.
        m_inWorld = true;
        return true;
    }
    if (tag == "CoordinateSystems")
    {
        m_inWorld = false;
        return true;
    }
    if (tag == "CoordinateSystem")
    {
        if (m_inWorld)
        {
            reader.PushTagHandler(&m_world);
            return true;
        }
        // Each system is allocated on its own, so the pointers given to the reader stay valid when
        // the vector grows.
        m_systems.push_back(std::make_unique<TrevSaxCoordinateSystem>());
        reader.PushTagHandler(m_systems.back().get());
        return true;
    }
    std::string const parent = reader.GetParentTag(1);
    if (parent != "Object" && parent != "Objects")
        return false;
    // Walked from the back, so a handler added later can take a tag ahead of the built-in ones.
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        if ((*it)->HandleTag(tag, reader))
            return true;
    return false;
}

std::vector<MStlBaseHandle> const& TrevSaxProjectReader::GetStls()
{
    // An empty list counts as not built yet, so a call made before Read does not fix an empty
    // result. The other getters work the same way.
    if (m_meshes.empty())
    {
        std::vector<std::shared_ptr<MSaxProjectObjectStl>> meshes;
        GetObjects(meshes);
        for (auto const& object : meshes)
        {
            object->SetOwnsMesh(m_objectsKeepMeshes);
            m_meshes.push_back(object->GetStl(false));
        }
    }
    return m_meshes;
}

std::vector<StandAlonePoint> const& TrevSaxProjectReader::GetPoints()
{
    if (m_points.empty())
    {
        std::vector<std::shared_ptr<MSaxProjectObjectPoint>> objects;
        GetObjects(objects);
        for (auto const& object : objects)
            m_points.push_back(object->m_value);
    }
    return m_points;
}

std::vector<StandAloneLine> const& TrevSaxProjectReader::GetLines()
{
    if (m_lines.empty())
    {
        std::vector<std::shared_ptr<MSaxProjectObjectLine>> objects;
        GetObjects(objects);
        for (auto const& object : objects)
            m_lines.push_back(object->m_value);
    }
    return m_lines;
}

std::vector<StandAlonePlane> const& TrevSaxProjectReader::GetPlanes()
{
    if (m_planes.empty())
    {
        std::vector<std::shared_ptr<MSaxProjectObjectPlane>> objects;
        GetObjects(objects);
        for (auto const& object : objects)
            m_planes.push_back(object->m_value);
    }
    return m_planes;
}

// Finds the object that holds this mesh and returns its system's own matrix, without combining it
// with a parent's. A mesh that is unknown, or whose object has no system, gets the world matrix.
MMTransformMatrix const& TrevSaxProjectReader::GetTransformation(MStlBaseHandle mesh) const
{
    for (auto const& object : m_objects)
    {
        auto const* stl = dynamic_cast<MSaxProjectObjectStl const*>(object.get());
        if (stl == nullptr || stl->GetCoordinateSystem() == nullptr)
            continue;
        if (const_cast<MSaxProjectObjectStl*>(stl)->GetStl(false) == mesh)
            return stl->GetCoordinateSystem()->GetMatrix();
    }
    return m_world.GetMatrix();
}
