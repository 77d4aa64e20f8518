/*
 * Reads and writes the XML elements that the InternalSLA family adds to a job. The job, general
 * info and part classes handle their own elements and leave the rest to their BuildJob bases,
 * whereas a parameter set is handled here entirely. A reader decides by tag, and where names
 * repeat also by parent, and returns true for a tag it takes. The writers gather success in a flag
 * and carry on after a failed element.
 */
#include "am/jobfile/internalsla/JobSax.h"

#include "../buildjob/SaxValues.h"

namespace TrevAM
{
namespace InternalSLA
{

using namespace TrevAM::BuildJob::SaxValues;

namespace
{
// Runs `body` and writes the end tag even after a failure, so that start and end tags stay paired.
template <class F> bool Element(MSAXWriter& writer, char const* tag, F&& body)
{
    bool ok = writer.WriteStartTag(tag);
    ok = body() && ok;
    return writer.WriteEndTag(tag) && ok;
}
} // namespace

bool JobSaxWrite::Write(MSAXWriter& writer) const
{
    // The result is kept rather than returned at once, so "Recoating" is written even if the base
    // part failed.
    bool const ok = TrevAM::BuildJob::JobSaxWrite::Write(writer);
    RecoatingRanges const& ranges = m_sla->GetRecoatingRanges();
    return Element(writer, "Recoating",
                   [&] {
                       bool written = Element(writer, "Default", [&] {
                           return RecoatingRangeSaxWrite(&ranges.Default).Write(writer);
                       });
                       // The list's order is the file's order, and reading appends in that order,
                       // so it survives a round trip.
                       for (RecoatingRange const& range : ranges.Ranges)
                           written = Element(writer, "Range",
                                             [&] { return RecoatingRangeSaxWrite(&range).Write(writer); }) &&
                                     written;
                       return written;
                   }) &&
           ok;
}

bool JobSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const parent = reader._ParentTagView(1);
    // Takes "Recoating" only directly below the root: it has a parent but no grandparent. Deeper
    // ones go on to the other tests.
    if (tag == "Recoating"sv && !parent.empty() && reader._ParentTagView(2).empty())
        return true;
    if (parent == "Recoating"sv)
    {
        RecoatingRanges& ranges = m_sla->GetRecoatingRanges();
        if (tag == "Default"sv)
        {
            reader.PushTagHandlerHelper(new RecoatingRangeSaxRead(&ranges.Default));
            return true;
        }
        if (tag == "Range"sv)
        {
            // The entry has to exist before its reader, which is given its address. Another
            // "Range" may move the entries, but comes only after this element has ended. Ranges
            // already in the job stay, as new ones are added behind them.
            ranges.Ranges.emplace_back();
            reader.PushTagHandlerHelper(new RecoatingRangeSaxRead(&ranges.Ranges.back()));
            return true;
        }
        // Unknown children of "Recoating" stop here and are not offered to the base class.
        return false;
    }
    return TrevAM::BuildJob::JobSaxRead::HandleTag(tag, reader);
}

bool GeneralInfoSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "BuildStyle"sv)
        return reader.ReadValue(m_sla->BuildStyle), true;
    return TrevAM::BuildJob::GeneralInfoSaxRead::HandleTag(tag, reader);
}

bool GeneralInfoSaxWrite::Write(MSAXWriter& writer) const
{
    bool const ok = writer.WriteValue("BuildStyle", m_sla->BuildStyle);
    return _WriteGeneral(writer) && ok;
}

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Name"sv)
        return reader.ReadValue(m_set->Name), true;
    if (tag == "Type"sv)
    {
        std::string text;
        reader.ReadValue(text);
        m_set->Type = StringToCategory(text);
        return true;
    }
    // Picks the field that a numeric tag fills. A tag that matches none, "ID" included, is
    // reported as not handled.
    double* const target = tag == "OverCure"sv     ? &m_set->OverCure
                           : tag == "Width"sv      ? &m_set->Width
                           : tag == "LaserPower"sv ? &m_set->LaserPower
                           : tag == "LaserFocus"sv ? &m_set->LaserFocus
                                                   : nullptr;
    if (target == nullptr)
        return false;
    // An empty element leaves the field at its present value; "inf" or "nan" stops the read.
    ReadFinite(reader, tag, *target);
    return true;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    ok = writer.WriteValue("Name", m_set->Name) && ok;
    ok = writer.WriteValue("Type", CategoryToString(m_set->Type)) && ok;
    ok = writer.WriteValue("OverCure", m_set->OverCure, 4, true) && ok;
    ok = writer.WriteValue("Width", m_set->Width, 4, true) && ok;
    // A value of exactly -1 leaves the element out, here and for LaserFocus. On reading, a missing
    // element leaves the field as the set had it.
    if (m_set->LaserPower != -1)
        ok = writer.WriteValue("LaserPower", m_set->LaserPower, 4, true) && ok;
    if (m_set->LaserFocus != -1)
        ok = writer.WriteValue("LaserFocus", m_set->LaserFocus, 4, true) && ok;
    return ok;
}

bool PartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const parent = reader._ParentTagView(1);
    // These only group other elements; accepting them lets their children arrive here with the
    // parent name tested below.
    if (tag == "BinaryInfo"sv || tag == "ProcessInfo"sv)
        return true;
    // An empty "BinaryId" is still taken and keeps the present ID; any other child is not handled.
    if (parent == "BinaryInfo"sv)
        return tag == "BinaryId"sv && (ReadInt64(reader, tag, m_sla->BinaryId), true);
    // Has to come before the base call, or the "Name" in here would be offered to the base class
    // as a tag of the part.
    if (parent == "ProcessInfo"sv)
    {
        if (tag == "Name"sv)
            return reader.ReadValue(m_sla->ProcessName), true;
        if (tag != "LaserSettingsID"sv)
            return false;
        // Tested before the index is used, since m_settings would otherwise run past the end of
        // LaserSettingsID. If that held 3 values, a fourth element would stop the read.
        if (m_settings >= m_sla->LaserSettingsID.size())
            Fail("a part's \"ProcessInfo\" holds more than " + std::to_string(m_sla->LaserSettingsID.size()) +
                 " \"LaserSettingsID\" values");
        // The index moves on even when the element is empty, so later values keep their positions.
        ReadInt64(reader, tag, m_sla->LaserSettingsID[m_settings++]);
        return true;
    }
    return TrevAM::BuildJob::PartSaxRead::HandleTag(tag, reader);
}

bool PartSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = TrevAM::BuildJob::PartSaxWrite::Write(writer);
    ok =
        Element(writer, "BinaryInfo", [&] { return WriteNumber(writer, "BinaryId", m_sla->BinaryId); }) && ok;
    return Element(writer, "ProcessInfo",
                   [&] {
                       bool pairs = true;
                       // Repeats the same process name before each ID. The IDs go out in index
                       // order, which is how PartSaxRead assigns them again. If a name fails, its
                       // ID is left out, but the following pairs are still tried.
                       for (std::int64_t id : m_sla->LaserSettingsID)
                           pairs = writer.WriteValue("Name", m_sla->ProcessName) &&
                                   WriteNumber(writer, "LaserSettingsID", id) && pairs;
                       return pairs;
                   }) &&
           ok;
}

} // namespace InternalSLA
} // namespace TrevAM
