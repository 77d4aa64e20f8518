/*
 * Writes an identity card with its parent cards, history and revision relations as nested
 * elements, and reads that form back. HandleTag gets one tag at a time and gathers values in
 * member fields until a group is complete, so it depends on the element order that Write produces.
 * Nested cards and histories get handlers of their own, pushed onto the reader. Commit states and
 * relations go into the shared MRevDatabase and not into the card, so reading a card changes state
 * beyond it.
 */
#include "triangles/data/persistence/MIDCardSax.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MHistorySax.h"
#include "triangles/data/persistence/MIDCard.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace MStlRevisionSystem
{

namespace
{

using ReadError = TrevSDK::FileIO::MSAXError::MGenericRead;

template <class T> bool _WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool _WriteGuid(MSAXWriter& writer, char const* tag, MGuid const& guid)
{
    return writer.WriteValue(tag, guid.GetString(true));
}

void _ReadGuid(MSAXReader& reader, MGuid& guid)
{
    std::string text;
    reader.ReadValue(text);
    try
    {
        // On bad text the parser throws before the assignment, so guid keeps its earlier value.
        guid.SetString(text);
    }
    catch (std::runtime_error const&)
    {
        throw ReadError("IDCard: invalid GUID \"" + text + "\"", 0);
    }
}

char const* _KindName(MRevGuidRelation::eType kind)
{
    switch (kind)
    {
    case MRevGuidRelation::eSplit:
        return "eSplit";
    case MRevGuidRelation::eMerge:
        return "eMerge";
    // Kinds other than split and merge are written as "eRevision" and read back as such.
    default:
        return "eRevision";
    }
}

// True when `from` is `target` or derives from it through the relations known so far.
bool _DerivesFrom(MRevGuid const& from, MRevGuid const& target)
{
    // Walks upwards from one revision to its parents. The seen set keeps shared ancestors from
    // being expanded twice and ends the walk even if the stored relations contain a loop. The
    // start itself is compared first, so a revision counts as deriving from itself.
    std::set<MRevGuid> seen;
    std::vector<MRevGuid> pending{from};
    std::vector<MRevGuidRelation*> relations;
    while (!pending.empty())
    {
        MRevGuid const current = pending.back();
        pending.pop_back();
        if (current == target)
            return true;
        if (!seen.insert(current).second)
            continue;
        MRevDatabase::QueryParentRelations(current, relations);
        for (MRevGuidRelation const* relation : relations)
            pending.push_back(relation->m_parent);
    }
    return false;
}

} // namespace

MIDCardSax::MIDCardSax(MIDCard* card) : m_card(card) {}

bool MIDCardSax::Write(MSAXWriter& writer) const
{
    MRevGuid const& revision = m_card->GetRevisionWithoutUpdate();
    bool ok = writer.WriteStartTag("GlobalGuid");
    ok = _WriteGuid(writer, "Guid", m_card->GetGlobalID()) && ok;
    ok = writer.WriteEndTag("GlobalGuid") && ok;

    ok = writer.WriteStartTag("RevisionGuid") && ok;
    ok = _WriteGuid(writer, "Guid", revision) && ok;
    bool const committed = MRevDatabase::IsCommitted(revision);
    ok = _WriteElement(writer, "Committed", committed) && ok;
    // The id exists for committed revisions only. It must follow Guid and Committed, because the
    // reader applies it to the revision and flag read last.
    if (committed)
        ok = _WriteElement(writer, "ParentId", MRevDatabase::GetCommittedID(revision)) && ok;
    // Stores the inverse of validity. It comes after the Guid because reading the Guid invalidates
    // the card, and this value then sets the final state.
    ok = _WriteElement(writer, "Modified", !m_card->IsRevisionValid()) && ok;
    ok = writer.WriteEndTag("RevisionGuid") && ok;

    if (!m_write_history)
        return ok;

    for (auto const& parent : m_card->GetParentIDCards())
    {
        ok = writer.WriteStartTag("ParentIDCard") && ok;
        // Recurses through the tree. Nested cards have a level above 0, so they stop before the
        // relations.
        ok = MIDCardSax(parent.get()).Write(writer) && ok;
        ok = writer.WriteEndTag("ParentIDCard") && ok;
    }
    ok = writer.WriteStartTag("History") && ok;
    bool const historyWritten = MHistorySax(&m_card->GetHistory()).Write(writer);
    ok = writer.WriteEndTag("History") && ok;
    // A failed history ends the write here, after its closing tag has been attempted.
    if (!historyWritten)
        return false;

    // Relations are written once, by the card at level 0, and not repeated in its parent cards.
    if (m_card->GetLevel() != 0)
        return ok;
    std::set<MRevGuid> visited, committedSet;
    std::vector<MRevGuidRelation*> path;
    MRevDatabase::QueryCommit(revision, visited, committedSet, path, true);
    if (path.empty())
        return ok;
    ok = writer.WriteStartTag("Relations") && ok;
    // Commit states come first, for visited revisions and then for committed ones; the relations
    // that link them follow.
    for (std::set<MRevGuid> const* group : {&visited, &committedSet})
    {
        for (MRevGuid const& guid : *group)
        {
            ok = writer.WriteStartTag("IntermediateGuid") && ok;
            ok = _WriteGuid(writer, "Guid", guid) && ok;
            bool const isCommitted = MRevDatabase::IsCommitted(guid);
            ok = _WriteElement(writer, "Committed", isCommitted) && ok;
            if (isCommitted)
                ok = _WriteElement(writer, "ParentId", MRevDatabase::GetCommittedID(guid)) && ok;
            ok = writer.WriteEndTag("IntermediateGuid") && ok;
        }
    }
    for (MRevGuidRelation const* relation : path)
    {
        ok = writer.WriteStartTag("Relation") && ok;
        // Type has to precede SplitIndex, as the reader uses it to tell which element completes
        // the relation.
        ok = writer.WriteValue("Type", std::string(_KindName(relation->m_type))) && ok;
        ok = _WriteGuid(writer, "Child", relation->m_child) && ok;
        ok = _WriteGuid(writer, "Parent", relation->m_parent) && ok;
        ok = _WriteElement(writer, "SplitIndex", relation->m_splitIndex) && ok;
        if (relation->m_type == MRevGuidRelation::eSplit)
        {
            // A split relation without split data is written with a nil GUID and quantity 1. The
            // elements must still appear, because the reader adds a split relation when it meets
            // SplitQuantity.
            MGuid const split = relation->m_split != nullptr ? MGuid(*relation->m_split) : MGuid();
            unsigned short const quantity =
                relation->m_split != nullptr ? relation->m_split->GetQuantity() : 1;
            ok = _WriteGuid(writer, "SplitGuid", split) && ok;
            ok = _WriteElement(writer, "SplitQuantity", quantity) && ok;
        }
        ok = writer.WriteEndTag("Relation") && ok;
    }
    return writer.WriteEndTag("Relations") && ok;
}

// Stores the relation gathered from the preceding elements. Adding it makes the child derive from
// the parent, so the parent must not already derive from the child. If revision 2 is known to
// derive from 1 and the input says 1 derives from 2, the walk from 2 reaches 1 and the read fails.
// A revision named as its own parent fails too.
void MIDCardSax::_AddReadRelation()
{
    // A relation read from a file must not let a revision derive from itself.
    if (_DerivesFrom(m_parent, m_child))
        throw ReadError("IDCard: revision relations form a cycle", 0);
    MRevDatabase::_AddRelation(m_kind, m_parent, m_child, m_splitIndex, m_split, m_splitQuantity);
}

bool MIDCardSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "GlobalGuid" || tag == "Relations" || tag == "IntermediateGuid" || tag == "Relation")
        return true;
    if (tag == "RevisionGuid")
    {
        // The card stays invalid until a Modified element says otherwise, so input without one
        // gives a revision that will be renewed.
        m_card->InvalidateRevision();
        return true;
    }
    if (tag == "ParentIDCard")
    {
        if (!m_read_history)
            return false;
        // The unchecked _AddParentIDCard below ignores the tree limits, so this test is what
        // bounds the nesting depth of the input.
        if (m_card->GetLevel() >= kMaxParentDepth)
            throw ReadError("IDCard: parent cards nested too deeply", 0);
        reader.PushTagHandlerHelper(new MIDCardSax(m_card->_AddParentIDCard()));
        return true;
    }
    if (tag == "History")
    {
        if (!m_read_history)
            return false;
        reader.PushTagHandlerHelper(new MHistorySax(&m_card->GetHistory()));
        return true;
    }

    std::string const parent = reader.GetParentTag(1);
    if (parent == "GlobalGuid")
    {
        if (tag != "Guid")
            return false;
        _ReadGuid(reader, m_global);
        // This also resets the card's revision to nil, so GlobalGuid has to come before
        // RevisionGuid.
        m_card->SetGlobalID(m_global);
        return true;
    }
    if (parent == "RevisionGuid")
    {
        if (tag == "Guid")
        {
            _ReadGuid(reader, m_revision);
            // The revision is restored and not derived from the present one, so no relation is
            // recorded.
            m_card->SetRevision(m_revision, false, false);
        }
        else if (tag == "Committed")
        {
            reader.ReadValue(m_committed);
            // Recorded with id 0 for now; a ParentId that follows replaces it with the real id.
            if (m_committed)
                MRevDatabase::SetCommitted(m_revision, 0);
        }
        else if (tag == "ParentId")
        {
            std::uint32_t id = 0;
            reader.ReadValue(id);
            if (m_committed)
                MRevDatabase::SetCommitted(m_revision, id);
        }
        else if (tag == "Modified")
        {
            bool modified = false;
            reader.ReadValue(modified);
            if (modified)
                m_card->InvalidateRevision();
            else
                m_card->_SetRevisionValidated();
        }
        else
            return false;
        return true;
    }
    if (parent == "IntermediateGuid")
    {
        if (tag == "Guid")
            _ReadGuid(reader, m_revision);
        else if (tag == "Committed")
            reader.ReadValue(m_committed);
        else if (tag == "ParentId")
        {
            std::uint32_t id = 0;
            reader.ReadValue(id);
            // Commit states of intermediate revisions are recorded here, when the id arrives.
            // Write leaves ParentId out for uncommitted revisions, so nothing is recorded for
            // those.
            MRevDatabase::SetCommitted(m_revision, m_committed ? id : 0);
        }
        else
            return false;
        return true;
    }
    if (parent == "Relation")
    {
        if (tag == "Type")
        {
            std::string text;
            reader.ReadValue(text);
            // "eClone" is accepted as a plain revision, although Write does not produce that name.
            if (text == "eRevision" || text == "eClone")
                m_kind = MRevGuidRelation::eRevision;
            else if (text == "eSplit")
                m_kind = MRevGuidRelation::eSplit;
            else if (text == "eMerge")
                m_kind = MRevGuidRelation::eMerge;
            else
                return false;
        }
        else if (tag == "Child")
            _ReadGuid(reader, m_child);
        else if (tag == "Parent")
            _ReadGuid(reader, m_parent);
        else if (tag == "SplitIndex")
        {
            reader.ReadValue(m_splitIndex);
            // SplitIndex is the last element of a plain or merge relation, so the relation is
            // added now. A split still lacks its GUID and quantity and waits for SplitQuantity.
            if (m_kind != MRevGuidRelation::eSplit)
                _AddReadRelation();
        }
        else if (tag == "SplitGuid")
            _ReadGuid(reader, m_split);
        else if (tag == "SplitQuantity")
        {
            reader.ReadValue(m_splitQuantity);
            // Child, Parent, SplitIndex and SplitGuid must have been read by now; fields left out
            // would keep the values of the relation before.
            _AddReadRelation();
        }
        else
            return false;
        return true;
    }
    // Tags under an unknown parent are refused and not skipped without notice.
    return false;
}

} // namespace MStlRevisionSystem
