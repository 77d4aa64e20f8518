/*
 * Turns the mesh, platform and part elements of a project file into database objects. Each
 * parser's HandleTag stores plain values at once and pushes a further parser for nested elements,
 * which the reader then owns. A mesh identifier is only noted while parsing; ResolveReferences
 * turns it into a mesh pointer, and InitAfterLoading then attaches that mesh to the instance or
 * leaves an unresolved reference. The newer layout can also find its mesh by revision, global GUID
 * or name, while the older one has the identifier alone. Malformed GUIDs and matrices are reported
 * by throwing MGenericRead.
 */
#include "PelorinParsers.h"

#include "MatrixRead.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/ObjectPersistence.h"
#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MGuid.h"
#include "triangles/data/persistence/MIDCardSax.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlIDCard.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace TrevAM
{

namespace
{

using TrevSDK::FileIO::MSAXError::MGenericRead;

// The result of ReadValue is dropped, so callers see only the text. For the link's GUIDs and name,
// an empty text counts as not given.
std::string ReadText(MSAXReader& reader)
{
    std::string text;
    reader.ReadValue(text);
    return text;
}

// Serves both GUID types of the revision system. A standard exception from SetString is replaced
// by a read error that quotes the text and says which GUID it was.
template <class Guid> Guid ParseGuid(std::string const& text, std::string const& what)
{
    Guid guid;
    try
    {
        guid.SetString(text);
    }
    catch (std::exception const&)
    {
        throw MGenericRead("The " + what + " of a part is not a GUID: \"" + text + "\".", 0);
    }
    return guid;
}

// The first of the meshes that a unique part of the database owns. Meshes are looked up among all
// living ones; a mesh of another database must not be borrowed, as nothing ties its life to this one.
MStlBase* FirstOwnedByDatabase(Database& database, std::vector<MStlBase*> const& candidates)
{
    Database::UniqueParts parts;
    database.GetAllUniqueParts(parts);
    // The order of the candidates decides, not that of the parts: the first candidate with an
    // owning part wins. A part that merely borrows the mesh does not count.
    for (MStlBase* mesh : candidates)
        for (auto const& part : parts)
            if (part->GetStl() == mesh && part->GetOwnsStl())
                return mesh;
    return nullptr;
}

// Tries the keys in turn, revision, then global GUID, then name, skipping empty ones. If a
// revision matches only meshes of another database, the search goes on with the global GUID. Null
// means that no given key led to a mesh owned here.
MStlBase* FindLinkedMesh(Database& database, std::string const& revision, std::string const& global,
                         std::string const& name)
{
    std::vector<MStlBase*> candidates;
    if (!revision.empty())
    {
        MStlRevisionSystem::GetStlsWithRevision(ParseGuid<MStlRevisionSystem::MRevGuid>(revision, "revision"),
                                               candidates);
        if (MStlBase* mesh = FirstOwnedByDatabase(database, candidates))
            return mesh;
    }
    if (!global.empty())
    {
        // The vector is shared by the three lookups, so the rejected meshes of the one before are
        // dropped first.
        candidates.clear();
        MStlRevisionSystem::GetStlsWithGlobalID(ParseGuid<MStlRevisionSystem::MGlobalGuid>(global, "global GUID"),
                                               candidates);
        if (MStlBase* mesh = FirstOwnedByDatabase(database, candidates))
            return mesh;
    }
    if (!name.empty())
    {
        candidates.clear();
        MStlRevisionSystem::GetStlsWithName(name.c_str(), candidates);
        return FirstOwnedByDatabase(database, candidates);
    }
    return nullptr;
}

// Gives null both for an identifier the reader cannot resolve and for one that belongs to an
// object other than a mesh, which the dynamic_cast filters out.
MStlBase* ResolveMesh(MSAXReader& reader, unsigned id)
{
    ISAXReference* resolved = nullptr;
    if (!reader._ResolveReference(resolved, id))
        return nullptr;
    return dynamic_cast<MStlBase*>(resolved);
}

void ReadPosition(MSAXReader& reader, PartInstance& instance)
{
    MMTransformMatrix matrix;
    // The check comes before SetPosition, so a refused matrix never reaches the instance.
    if (!ReadFiniteMatrix(ReadText(reader), matrix))
        throw MGenericRead("The transformation of part \"" + instance.GetName() + "\" is not a finite matrix.", 0);
    instance.SetPosition(matrix);
}

void ReadMachine(MSAXReader& reader, Platform& platform)
{
    // A machine the platform already has is kept and read into; a new one is made just when there
    // is none, since GetMachine() is dereferenced next.
    if (!platform.HasMachine())
        platform.InitMachine(Machines::CreateInstance());
    reader.PushTagHandlerHelper(platform.GetMachine()->CreateSaxHandler());
}

bool ReadMeshId(MSAXReader& reader, ISAXPersistBase* resolver, unsigned& id)
{
    bool const read = reader.ReadValue(id);
    // Only an identifier that was read is registered for resolving. The resolver is the parser
    // itself, whose ResolveReferences later looks the number up.
    if (read)
        reader.AddToReferenceResolver(resolver);
    return read;
}

} // namespace

// The mesh is taken from the part once, here. If the part has none at this time, m_object is null,
// and the methods below check for that.
UniquePartParser::UniquePartParser(UniquePart& part, bool structureOnly)
    : MSAXPersistHelper<MStlBase>(part.GetStl()), m_part(part), m_structureOnly(structureOnly)
{
}

bool UniquePartParser::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string const parent = reader.GetParentTag(1);
    if (parent == "Stl" && (tag == "id" || tag == "CoordinateSystem"))
        return true;
    if (parent == "Stl" && tag == "Label")
    {
        std::string const label = ReadText(reader);
        m_part.SetName(label);
        // Part and mesh get the same name, so that a link by name, which searches mesh names, can
        // find this part.
        if (m_object != nullptr)
            m_object->SetName(label.c_str());
        return true;
    }
    if (tag == "Mesh")
    {
        // Without a mesh object there is nothing to read the triangles into, so the element is
        // declined.
        if (m_object == nullptr)
            return false;
        auto* persister = new MSaxStlBase(m_object);
        persister->GetOptions().structureOnly = m_structureOnly;
        reader.PushTagHandlerHelper(persister);
        return true;
    }
    if (tag == "QRX")
    {
        reader.PushTagHandlerHelper(new ObjectSaxRead(&m_part));
        return true;
    }
    return false;
}

// Waits for the end of the mesh element, because the mesh's global identity may be read inside it.
// The part's identity card then takes over that identity.
void UniquePartParser::HandleEndTag(std::string const& tag)
{
    if (tag == "Mesh" && m_object != nullptr && m_part.GetIDCard() != nullptr)
        m_part.GetIDCard()->SetGlobalID(MStlRevisionSystem::GetGlobalID(*m_object));
}

// The part's name may have changed after the label was read, for instance through the QRX data, so
// the mesh is brought in line with it here. The part's name wins; an empty one leaves the mesh's
// name alone.
void UniquePartParser::InitAfterLoading()
{
    if (m_object == nullptr || m_part.GetName().empty())
        return;
    char const* const meshName = m_object->GetName();
    // A mesh without a name counts as different. The null test must come first, as comparing a
    // std::string with a null pointer is undefined.
    if (meshName == nullptr || m_part.GetName() != meshName)
        m_object->SetName(m_part.GetName().c_str());
}

PartCopyParser::PartCopyParser(PartInstance& instance, Database& database)
    : MSAXPersistHelper<PartInstance>(&instance), m_database(database)
{
}

bool PartCopyParser::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string const parent = reader.GetParentTag(1);
    // Children of the link are settled completely in this block. An unknown one is declined here
    // and cannot fall through to the instance's own tags below, such as QRX.
    if (parent == "UniquePartLink")
    {
        if (tag == "stlID")
        {
            m_hasMeshId = ReadMeshId(reader, this, m_meshId);
            return true;
        }
        if (tag == "RevisionGuid")
        {
            m_revisionGuid = ReadText(reader);
            // Parsed only to check it; the GUID itself is thrown away and the text kept for
            // FindLinkedMesh. A malformed one therefore fails here, even if the mesh identifier
            // would have sufficed.
            if (!m_revisionGuid.empty())
                ParseGuid<MStlRevisionSystem::MRevGuid>(m_revisionGuid, "revision");
            return true;
        }
        if (tag == "GlobalGuid")
        {
            m_globalGuid = ReadText(reader);
            if (!m_globalGuid.empty())
                ParseGuid<MStlRevisionSystem::MGlobalGuid>(m_globalGuid, "global GUID");
            return true;
        }
        if (tag == "Name")
        {
            m_name = ReadText(reader);
            return true;
        }
        return false;
    }
    if (tag == "UniquePartLink")
        return true;
    if (tag == "Transformation")
    {
        ReadPosition(reader, *m_object);
        return true;
    }
    if (tag == "Guid")
    {
        auto const guid = ParseGuid<MStlRevisionSystem::MGlobalGuid>(ReadText(reader), "GUID");
        // The GUID is parsed before this test, so a malformed one throws even when the instance
        // has no identity card to put it on.
        if (m_object->GetIDCard() != nullptr)
            m_object->GetIDCard()->SetGlobalID(guid);
        return true;
    }
    if (tag == "QRX")
    {
        reader.PushTagHandlerHelper(new ObjectSaxRead(m_object));
        return true;
    }
    // The part's tags are accepted and not kept.
    return tag == "Properties" || (tag == "Kestav.PartTags" && parent == "Properties") ||
           (tag == "Tags" && parent == "Kestav.PartTags") || (tag == "Tag" && parent == "Tags") ||
           (tag == "Name" && parent == "Tag");
}

// Has to run before InitAfterLoading, which prefers the mesh found here to any search.
void PartCopyParser::ResolveReferences(MSAXReader& reader)
{
    if (m_hasMeshId)
        m_mesh = ResolveMesh(reader, m_meshId);
}

void PartCopyParser::InitAfterLoading()
{
    // A mesh found by identifier wins outright, and the revision, global GUID and name are then
    // not consulted.
    MStlBase* mesh = m_mesh != nullptr ? m_mesh : FindLinkedMesh(m_database, m_revisionGuid, m_globalGuid, m_name);
    if (mesh != nullptr)
    {
        // The false leaves ownership with the unique part, so that several instances can share one
        // mesh.
        m_object->SetStl(mesh, false);
        return;
    }
    // The instance stays unresolved and carries the global GUID, possibly empty, as its clue. The
    // link's name is used only if the instance has no name of its own.
    auto reference = std::make_shared<UniquePartReference>();
    reference->m_globalGuid = m_globalGuid;
    m_object->SetUniquePartReference(reference);
    if (m_object->GetName().empty())
        m_object->SetName(m_name);
}

PlatformParser::PlatformParser(Platform& platform, Database& database)
    : MSAXPersistHelper<Platform>(&platform), m_database(database)
{
}

bool PlatformParser::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string const parent = reader.GetParentTag(1);
    if (tag == "Objects" || tag == "Properties")
        return true;
    if (tag == "Part" && parent == "Objects")
    {
        // The cast picks the overload that takes a mesh. The instance starts without one and gets
        // it when its parser's InitAfterLoading runs.
        PartInstance* instance = m_object->AddPartInstance(static_cast<MStlBase*>(nullptr));
        reader.PushTagHandlerHelper(new PartCopyParser(*instance, m_database));
        return true;
    }
    // Machine elements are nested here: the outer one under Objects is just a wrapper, and the
    // inner one holds the parameters that ReadMachine reads.
    if (tag == "Machine" && parent == "Objects")
        return true;
    if (tag == "Machine" && parent == "Machine")
    {
        ReadMachine(reader, *m_object);
        return true;
    }
    if (tag == "Name" && parent == "Machine")
        return true;
    if (tag == "IDCard" && parent == "Properties")
    {
        if (m_object->GetIDCard() == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MStlRevisionSystem::MIDCardSax(m_object->GetIDCard()));
        return true;
    }
    if (tag == "QRX")
    {
        reader.PushTagHandlerHelper(new ObjectSaxRead(m_object));
        return true;
    }
    return false;
}

PartCopyParserOld::PartCopyParserOld(PartInstance& instance, Database& database)
    : MSAXPersistHelper<PartInstance>(&instance)
{
    // The older layout names its meshes only by the file's identifiers.
    (void)database;
}

// Selected and Visible are accepted but not stored.
bool PartCopyParserOld::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "PartID")
    {
        m_hasMeshId = ReadMeshId(reader, this, m_meshId);
        return true;
    }
    if (tag == "Transformation")
    {
        ReadPosition(reader, *m_object);
        return true;
    }
    return tag == "Selected" || tag == "Visible";
}

void PartCopyParserOld::ResolveReferences(MSAXReader& reader)
{
    if (m_hasMeshId)
        m_mesh = ResolveMesh(reader, m_meshId);
}

// Unlike PartCopyParser, this has no further keys to search by: the identifier led to a mesh or
// the instance stays unresolved.
void PartCopyParserOld::InitAfterLoading()
{
    if (m_mesh != nullptr)
    {
        m_object->SetStl(m_mesh, false);
        return;
    }
    // A part that names no mesh of the file stays unresolved, so the import reports it instead of
    // placing an empty part.
    m_object->SetUniquePartReference(std::make_shared<UniquePartReference>());
}

PlatformParserOld::PlatformParserOld(Platform& platform, Database& database)
    : MSAXPersistHelper<Platform>(&platform), m_database(database)
{
}

bool PlatformParserOld::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Scene")
        return true;
    if (tag == "Machine")
    {
        // In this layout the machine's parameters stand directly in this element, without a
        // wrapper around it.
        ReadMachine(reader, *m_object);
        return true;
    }
    if (tag == "Part")
    {
        PartInstance* instance = m_object->AddPartInstance(static_cast<MStlBase*>(nullptr));
        reader.PushTagHandlerHelper(new PartCopyParserOld(*instance, m_database));
        return true;
    }
    return tag == "Name" && reader.GetParentTag(1) == "Machine";
}

} // namespace TrevAM
