/*
 * Reads and writes one ParameterSet as tags. HandleTag fills m_set, using the parent tag to tell a
 * laser set's fields from the parameter set's own; Write emits the values and laser sets in a
 * fixed sequence. Reading depends on order: a LaserSet tag must append its entry before that
 * entry's children arrive.
 */
#include "am/jobfile/ruvo/ParameterSet.h"

#include "../buildjob/SaxValues.h"

namespace TrevAM
{
namespace RUVO
{

using namespace TrevAM::BuildJob::SaxValues;
using TrevAM::BuildJob::InternalVectorTypeConversion;

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (reader._ParentTagView(1) == "LaserSet"sv)
    {
        // The children belong to the entry appended last; the default set takes them only while
        // the list is empty.
        ParameterSet::LaserSet& set =
            m_set->LaserSets.empty() ? m_set->DefaultLaserSet : m_set->LaserSets.back();
        if (tag == "ID"sv)
            return ReadInt64(reader, tag, set.ID), true;
        if (tag == "LaserDiameter"sv)
            return ReadFinite(reader, tag, set.LaserDiameter), true;
        if (tag == "LaserPower"sv)
            return ReadFinite(reader, tag, set.LaserPower), true;
        return false;
    }
    if (tag == "Name"sv)
        return reader.ReadValue(m_set->Name), true;
    if (tag == "Type"sv)
    {
        std::string text;
        reader.ReadValue(text);
        m_set->Type = InternalVectorTypeConversion::StringToType(text);
        return true;
    }
    if (tag == "LaserSpeed"sv)
        return ReadFinite(reader, tag, m_set->LaserSpeed), true;
    if (tag == "LaserSet"sv)
    {
        // Checked before appending, so the list may reach MaxLaserSets entries and one more ends
        // in Fail.
        if (m_set->LaserSets.size() >= ParameterSet::MaxLaserSets)
            Fail("a parameter set holds more than " + std::to_string(ParameterSet::MaxLaserSets) +
                 " laser sets");
        m_set->LaserSets.emplace_back();
        return true;
    }
    if (tag == "OverCure"sv)
        return ReadDouble(reader, tag, m_set->OverCure), true;
    if (tag == "Width"sv)
        return ReadDouble(reader, tag, m_set->Width), true;
    // False reports the tag as not handled; the ID that Write puts directly under the parameter
    // set ends here.
    return false;
}

bool ParameterSetSaxWrite::_WriteLaserSet(MSAXWriter& writer, ParameterSet::LaserSet const* set) const
{
    bool ok = writer.WriteStartTag("LaserSet");
    // A negative ID and a power not above 0 are left out; the diameter is written regardless.
    if (set->ID >= 0)
        ok = WriteNumber(writer, "ID", set->ID) && ok;
    // The write stands to the left of && ok, so it runs even after an earlier failure and the end
    // tag still follows. With ok first, one failure would skip the rest.
    ok = writer.WriteValue("LaserDiameter", set->LaserDiameter, 4, true) && ok;
    if (set->LaserPower > 0)
        ok = writer.WriteValue("LaserPower", set->LaserPower, 4, true) && ok;
    return writer.WriteEndTag("LaserSet") && ok;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    // The number comes from whoever created the helper, not from a member of the set.
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    ok = writer.WriteValue("Name", m_set->Name) && ok;
    ok = writer.WriteValue("Type", InternalVectorTypeConversion::TypeToString(m_set->Type)) && ok;
    ok = writer.WriteValue("LaserSpeed", m_set->LaserSpeed, 4, true) && ok;
    for (ParameterSet::LaserSet const& set : m_set->LaserSets)
        ok = _WriteLaserSet(writer, &set) && ok;
    ok = writer.WriteValue("OverCure", m_set->OverCure, 4, true) && ok;
    return writer.WriteValue("Width", m_set->Width, 4, true) && ok;
}

} // namespace RUVO
} // namespace TrevAM
