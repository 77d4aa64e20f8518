/*
 * Writes a history as nested tagged elements and rebuilds one from them through HandleTag. A
 * "Milestone" tag appends a blank entry and the value tags after it fill the last entry, so the
 * order of the input ties values to their milestone. Destroying the object merges equivalent
 * milestones, after a write as well as after a read.
 */
#include "triangles/data/persistence/MHistorySax.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/persistence/MHistory.h"

#include <stdexcept>

namespace
{

bool _WriteNumber(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    bool ok = writer.WriteStartTag(tag);
    // The write stands left of && so that it runs even after a failure; ok then remembers that
    // failure. Swapping the operands would skip calls and leave tags unbalanced.
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

std::string _ReadText(MSAXReader& reader)
{
    std::string text;
    reader.ReadValue(text);
    return text;
}

} // namespace

MHistorySax::MHistorySax(MHistory* history) : m_history(history) {}

MHistorySax::~MHistorySax()
{
    // Merging waits until the end because milestones are compared by timestamp, key and comment,
    // which arrive one element at a time. Half-read entries could look equal.
    if (m_history != nullptr)
        m_history->MergeDoubleMilestones();
}

ISAXReference* MHistorySax::GetObjectReference()
{
    return m_history;
}

bool MHistorySax::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("Milestones");
    for (MHistory::Milestone const* milestone : m_history->GetMilestones())
    {
        ok = writer.WriteStartTag("Milestone") && ok;
        ok = writer.WriteValue("Key", milestone->m_key) && ok;
        ok = writer.WriteValue("Header", milestone->m_header) && ok;
        ok = writer.WriteValue("Comment", milestone->m_comment) && ok;
        ok = _WriteNumber(writer, "Timestamp", milestone->m_timestamp) && ok;
        ok = writer.WriteValue("User", milestone->m_user) && ok;
        ok = writer.WriteValue("Computer", milestone->m_computer) && ok;
        ok = writer.WriteValue("Application", milestone->m_application) && ok;
        // Written in upper case with braces; SetString accepts either case.
        ok = writer.WriteValue("Guid", milestone->m_guid.GetString(true)) && ok;
        for (auto const& subEvent : milestone->m_subEvents)
        {
            ok = writer.WriteStartTag("SubEvent") && ok;
            ok = writer.WriteValue("Header", subEvent.m_header) && ok;
            ok = writer.WriteValue("Comment", subEvent.m_comment) && ok;
            ok = writer.WriteEndTag("SubEvent") && ok;
        }
        ok = writer.WriteEndTag("Milestone") && ok;
    }
    return writer.WriteEndTag("Milestones") && ok;
}

bool MHistorySax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Milestones")
        return true;
    if (tag == "Milestone")
    {
        // The blank values replace the names, time and random GUID a new milestone starts with. An
        // element absent from the input therefore reads as empty, 0 or nil and does not pick up
        // the current user or time.
        m_history->_AddMilestoneEx("", "", "", 0, "", "", "", MStlRevisionSystem::MGuid());
        return true;
    }
    auto const& milestones = m_history->GetMilestones();
    // Value elements need a milestone to go to; a stray one is refused.
    if (milestones.empty())
        return false;
    // Later tags go to the newest milestone, so its values must follow its own start tag.
    MHistory::Milestone& last = *milestones.back();
    if (tag == "SubEvent")
    {
        last.m_subEvents.emplace_back();
        return true;
    }
    if (tag == "Header" || tag == "Comment")
    {
        // Header and Comment occur in milestones and in sub-events, so the enclosing tag decides
        // where the text goes. Under another parent, or in a sub-event with no entry yet, the
        // target stays null and the tag is refused.
        std::string const parent = reader.GetParentTag(1);
        std::string* target = nullptr;
        if (parent == "Milestone")
            target = tag == "Header" ? &last.m_header : &last.m_comment;
        else if (parent == "SubEvent" && !last.m_subEvents.empty())
            target = tag == "Header" ? &last.m_subEvents.back().m_header : &last.m_subEvents.back().m_comment;
        if (target == nullptr)
            return false;
        *target = _ReadText(reader);
        return true;
    }
    if (tag == "Key")
        last.m_key = _ReadText(reader);
    else if (tag == "User")
        last.m_user = _ReadText(reader);
    else if (tag == "Computer")
        last.m_computer = _ReadText(reader);
    else if (tag == "Application")
        last.m_application = _ReadText(reader);
    else if (tag == "Timestamp")
    {
        std::int64_t timestamp = 0;
        reader.ReadValue(timestamp);
        last.m_timestamp = timestamp;
    }
    else if (tag == "Guid")
    {
        std::string const text = _ReadText(reader);
        try
        {
            last.m_guid.SetString(text);
        }
        catch (std::runtime_error const&)
        {
            // Turns the parser's runtime_error into the reader's own error type and adds the
            // offending text. Empty text ends up here too, since it is no valid GUID.
            throw TrevSDK::FileIO::MSAXError::MGenericRead("History: invalid milestone GUID \"" + text + "\"",
                                                           0);
        }
    }
    else
        return false;
    return true;
}
