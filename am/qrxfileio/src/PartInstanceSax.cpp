/*
 * Reads and writes one part instance of a QRX file and ties it to its unique part. While reading,
 * HandleTag collects the position and the identifiers of the part, and ResolveReferences turns the
 * internal id into an object. ResolveStl then searches the known parts by that object, by revision
 * GUID and by global GUID, in this order, and keeps the identifiers as a reference if none
 * matches. It must run last, because it needs the resolved id and checks the part's mesh against
 * the position.
 */
#include "am/qrxfileio/QRXObjectPersisters.h"

#include "MatrixRead.h"
#include "ObjectPropertiesRead.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/MatrixText.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/persistence/MGuid.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace TrevAM
{

namespace
{

// The first known part that `match` accepts; empty without a list.
template <class Match>
std::shared_ptr<UniquePart> FindKnown(std::vector<std::shared_ptr<UniquePart>> const* known, Match const& match)
{
    if (known == nullptr)
        return nullptr;
    auto const found = std::find_if(known->begin(), known->end(), match);
    return found == known->end() ? nullptr : *found;
}

// Guid selects the kind of id to compare, revision or global. Without a match the result is empty,
// which lets ResolveStl go on to its next way of searching.
template <class Guid>
std::shared_ptr<UniquePart> FindByGuid(std::vector<std::shared_ptr<UniquePart>> const* known, std::string const& text)
{
    if (text.empty())
        return nullptr;
    Guid guid;
    // HandleTag has already reported texts that are no GUID, so a failed parse simply counts as no
    // match here.
    try
    {
        guid.SetString(text);
    }
    catch (std::exception const&)
    {
        return nullptr;
    }
    return FindKnown(known, [&guid](std::shared_ptr<UniquePart> const& part) { return part == guid; });
}

/// True for an empty text (no GUID given) and for one that parses as a GUID of that kind.
template <class Guid> bool ParsesOrIsEmpty(std::string const& text)
{
    if (text.empty())
        return true;
    try
    {
        Guid guid;
        guid.SetString(text);
        return true;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

// An empty text writes no element and counts as success.
bool WriteText(MSAXWriter& writer, char const* tag, std::string const& text)
{
    return text.empty() || writer.WriteValue(tag, text);
}

} // namespace

PartInstanceSax::PartInstanceSax(PartInstance* instance, QRXFileContextWrite const& context)
    : MSAXPersistHelper<PartInstance>(instance), m_write(context)
{
}

// This constructor creates m_common, which HandleTag relies on. The writing constructor leaves it
// null, since Write builds its own ObjectSaxWrite; HandleEndTag tests for that.
PartInstanceSax::PartInstanceSax(PartInstance* instance, QRXFileContextRead const& context)
    : MSAXPersistHelper<PartInstance>(instance), m_read(context), m_common(std::make_unique<ObjectSaxRead>(instance))
{
}

PartInstanceSax::~PartInstanceSax() = default;

bool PartInstanceSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Children of UniquePart describe the part, not the instance. They are handled first so that a
    // Name found here is not offered to m_common as the instance's own.
    if (reader.GetParentTag(1) == "UniquePart")
    {
        if (tag == "InternalID")
        {
            m_hasInternalId = reader.ReadValue(m_internalId);
            // The part may stand later in the file than the instance, so the id is only noted here
            // and looked up in ResolveReferences.
            if (m_hasInternalId)
                reader.AddToReferenceResolver(this);
            return true;
        }
        std::string* text = tag == "RevisionGuid" ? &m_revisionGuid
                            : tag == "GlobalGuid" ? &m_globalGuid
                            : tag == "Name"       ? &m_name
                                                  : nullptr;
        if (text == nullptr)
            return false;
        reader.ReadValue(*text);
        // A GUID that does not parse is damaged content, not merely a part that is not there.
        bool const parses = tag == "RevisionGuid"  ? ParsesOrIsEmpty<MStlRevisionSystem::MRevGuid>(*text)
                            : tag == "GlobalGuid" ? ParsesOrIsEmpty<MStlRevisionSystem::MGlobalGuid>(*text)
                                                  : true;
        if (!parses)
            throw TrevSDK::FileIO::MSAXError::MGenericRead(
                "The " + tag + " of a part instance's unique part is not a GUID: \"" + *text + "\".", 0);
        return true;
    }
    // Comes before m_common sees the tag, so the clearing cannot remove what that handler reads
    // for the element.
    ClearPropertiesBeforeReading(*GetPersistedObject(), tag);
    if (m_common->HandleTag(tag, reader))
        return true;
    if (tag == "UniquePart")
        return true;
    // Both tags set the same position, so the later one wins if a file holds both; Write uses
    // "Position".
    if (tag == "Position" || tag == "Transformation")
    {
        std::string text;
        reader.ReadValue(text);
        MMTransformMatrix matrix;
        if (!ReadFiniteMatrix(text, matrix))
            throw TrevSDK::FileIO::MSAXError::MGenericRead(
                "The position of part instance \"" + GetPersistedObject()->GetName() + "\" is not a finite matrix.", 0);
        // Tests the translation alone, as the part is not known yet: 2147483647 still passes,
        // 2147483648 does not. ResolveStl later tests the whole box of the mesh.
        if (!MovesWithinRange(matrix))
            throw TrevSDK::FileIO::MSAXError::MGenericRead("The position of part instance \"" +
                                                               GetPersistedObject()->GetName() +
                                                               "\" lies outside the coordinate range.",
                                                           0);
        GetPersistedObject()->SetPosition(matrix);
        return true;
    }
    return false;
}

void PartInstanceSax::HandleEndTag(std::string const& tag)
{
    if (m_common != nullptr)
        m_common->HandleEndTag(tag);
}

void PartInstanceSax::ResolveReferences(MSAXReader& reader)
{
    if (!m_hasInternalId)
        return;
    ISAXReference* resolved = nullptr;
    // A target that is not a unique part becomes null in the cast and counts as unresolved.
    if (reader._ResolveReference(resolved, m_internalId))
        m_internal = dynamic_cast<UniquePart*>(resolved);
    // With id 0 this stays false without an error, and ResolveStl falls back on the GUIDs.
    m_internalResolved = m_internal != nullptr;
    // Id 0 is the null reference, which a writer gives an instance without a unique part.
    if (!m_internalResolved && m_internalId != 0)
        throw TrevSDK::FileIO::MSAXError::MGenericRead(
            "Part instance \"" + GetPersistedObject()->GetName() + "\" names unique part " +
                std::to_string(m_internalId) + ", which the file does not hold.",
            0);
}

void PartInstanceSax::ResolveStl()
{
    auto const* known = m_read.uniqueParts.known;
    std::shared_ptr<UniquePart> part;
    // m_internal is a plain pointer. Finding it in the known list yields the shared pointer that
    // the instance has to hold.
    if (m_internalResolved)
        part = FindKnown(known, [this](std::shared_ptr<UniquePart> const& entry) { return entry == m_internal; });
    if (part == nullptr)
        part = FindByGuid<MStlRevisionSystem::MRevGuid>(known, m_revisionGuid);
    if (part == nullptr)
        part = FindByGuid<MStlRevisionSystem::MGlobalGuid>(known, m_globalGuid);
    if (part != nullptr)
    {
        if (part->GetStl() != nullptr &&
            !PlacesMeshWithinRange(GetPersistedObject()->GetPosition(), BoxOf(*part->GetStl())))
            throw TrevSDK::FileIO::MSAXError::MGenericRead(
                "The position of part instance \"" + GetPersistedObject()->GetName() +
                    "\" places its part outside the coordinate range.",
                0);
        GetPersistedObject()->SetUniquePart(part);
        GetPersistedObject()->SetUniquePartReference(nullptr);
        return;
    }
    // Nothing matched, so the identifiers are kept as they were read. Write can put them out again
    // when it writes instances only, and the link to the part is not lost.
    auto reference = std::make_shared<UniquePartReference>();
    reference->m_revisionGuid = m_revisionGuid;
    reference->m_globalGuid = m_globalGuid;
    reference->m_name = m_name;
    GetPersistedObject()->SetUniquePartReference(reference);
}

bool PartInstanceSax::Write(MSAXWriter& writer) const
{
    PartInstance const* instance = GetPersistedObject();
    // Each call below stands before "&& ok", so it runs even after an earlier failure. This keeps
    // start and end tags paired while the first failure still decides the result.
    bool ok = writer.RegisterReference(instance);
    ObjectSaxWrite common(instance);
    static_cast<QRXFileContextWrite&>(common) = m_write;
    ok = common.Write(writer) && ok;
    ok = writer.WriteStartTag("UniquePart") && ok;
    std::shared_ptr<UniquePart> const& part = instance->GetUniquePart();
    // A full file refers to the part by its internal id. A file with instances only does not rely
    // on that id: it names the part by GUIDs and name, taken from the part if it has data and an
    // ID card, otherwise from the stored reference.
    if (!m_write.partInstances.instancesOnly)
        ok = writer.WriteReference("InternalID", part.get()) && ok;
    else if (part != nullptr && part->HasData() && part->GetIDCard() != nullptr)
    {
        ok = writer.WriteValue("RevisionGuid", GetStringIDRevision(*part->GetIDCard())) && ok;
        ok = writer.WriteValue("GlobalGuid", GetStringIDGlobal(*part->GetIDCard())) && ok;
        ok = writer.WriteValue("Name", instance->GetName()) && ok;
    }
    else if (auto const& reference = instance->GetUniquePartReference())
    {
        ok = WriteText(writer, "RevisionGuid", reference->m_revisionGuid) && ok;
        ok = WriteText(writer, "GlobalGuid", reference->m_globalGuid) && ok;
        ok = WriteText(writer, "Name", reference->m_name) && ok;
    }
    ok = writer.WriteEndTag("UniquePart") && ok;
    MStreamTextOut position;
    position << instance->GetPosition();
    return writer.WriteValue("Position", position.str()) && ok;
}

} // namespace TrevAM
