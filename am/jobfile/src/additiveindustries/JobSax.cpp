/*
 * Writes and reads what AdditiveIndustries adds to the generic job description: process steps, a
 * summary, a laser index per part and its own parameter sets. Writers mostly carry on after a
 * failed element and combine the results, so one failure makes the whole Write return false
 * without cutting the output short. Readers get one tag at a time and store its value, push a
 * nested reader for a larger element, or decline the tag. Job and part readers pass tags they
 * don't know to their generic base. A field whose tag is absent keeps the value it had.
 */
#include "am/jobfile/additiveindustries/JobSax.h"

#include "../buildjob/SaxValues.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <ctime>

namespace TrevAM
{
namespace AdditiveIndustries
{

using namespace TrevAM::BuildJob::SaxValues;

namespace
{
// Wraps the output of body in a start and an end tag. Body runs even when the start tag failed,
// and the end tag is attempted even when body failed, so that elements stay balanced; the result
// is true only if all three succeeded.
template <class F> bool Element(MSAXWriter& writer, char const* tag, F&& body)
{
    bool ok = writer.WriteStartTag(tag);
    // The call stands left of "&&" on purpose: "ok && body()" would skip the content after a
    // failed start tag. The same order recurs in the writers below.
    ok = body() && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool WriteBool(MSAXWriter& writer, char const* tag, bool value)
{
    return writer.WriteValue(tag, std::string(value ? "true" : "false"));
}

bool WriteFixed(MSAXWriter& writer, char const* tag, double value, int decimals)
{
    return writer.WriteValue(tag, value, decimals, true);
}

// "1", "true" or "yes" in any case; anything else is false.
void ReadBool(MSAXReader& reader, bool& value)
{
    std::string text;
    // A failed read leaves the value as it was, so the field's default survives.
    if (!reader.ReadValue(text))
        return;
    // Only the case is evened out; nothing is trimmed here, so a text still carrying blanks, such
    // as " true", would count as false.
    std::string const lower = boost::algorithm::to_lower_copy(text);
    value = lower == "1"sv || lower == "true"sv || lower == "yes"sv;
}

void ReadText(MSAXReader& reader, std::string& value)
{
    // Cleared first, so that a read which fails without touching the string gives empty text and
    // not the former value. ReadBool differs here: it keeps the old value.
    value.clear();
    reader.ReadValue(value);
}

// Formats the time in UTC without a zone suffix: time 0 gives "1970-01-01T00:00:00". No time at
// all gives empty text, so the "When" element is still written.
std::string WhenText(std::optional<std::time_t> const& when)
{
    if (!when)
        return {};
    std::tm utc{};
    // gmtime_r returns null when the year does not fit into the tm structure; that is treated like
    // a missing time.
    if (gmtime_r(&*when, &utc) == nullptr)
        return {};
    // A four-digit year takes 19 characters plus the terminator. Even a year of ten digits and a
    // sign needs 27, so 32 is enough.
    char text[32];
    std::size_t const length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text, length);
}
} // namespace

std::unique_ptr<ISAXPersistHelper> GeneralInfo::_CreateSaxPersistRead()
{
    // The generic helper is given no pointer to this object, so reading stores nothing in it. That
    // agrees with _WriteGeneralInfo, which writes nothing.
    return std::make_unique<TrevAM::BuildJob::IGeneralInfoSaxRead>();
}

std::unique_ptr<ISAXPersistHelper> GeneralInfo::_CreateSaxPersistWrite() const
{
    return std::make_unique<TrevAM::BuildJob::IGeneralInfoSaxWrite>();
}

bool JobSaxWrite::_WritePlatformSettings(MSAXWriter& writer) const
{
    bool ok = Element(writer, "ProcessSteps",
                      [&] { return ProcessStepsSaxWrite(&m_ai->GetProcessSteps()).Write(writer); });
    // Summary is written even if ProcessSteps failed, because "ok" is tested last.
    return Element(writer, "Summary", [&] { return SummarySaxWrite(&m_ai->GetSummary()).Write(writer); }) &&
           ok;
}

bool JobSaxWrite::Write(MSAXWriter& writer) const
{
    // The platform elements must be written before the generic content, since the generic Write
    // emits the rest of the job in one go.
    bool const ok = _WritePlatformSettings(writer);
    return TrevAM::BuildJob::JobSaxWrite::Write(writer) && ok;
}

bool JobSaxWrite::_WriteFileInfo(MSAXWriter& writer) const
{
    Job::FileInfo const& info = m_ai->GetFileInfo();
    return Element(writer, "FileInfo", [&] {
        bool ok = Element(writer, "Version", [&] {
            // Plain "&&" inside a group stops at the first failure: without "Major" no "Minor" is
            // tried. "Written" below is still attempted.
            return WriteNumber(writer, "Major", info.Major) && WriteNumber(writer, "Minor", info.Minor);
        });
        return Element(writer, "Written",
                       [&] {
                           return writer.WriteValue("By", info.WrittenBy) &&
                                  writer.WriteValue("When", WhenText(info.WrittenWhen));
                       }) &&
               ok;
    });
}

// Leaves the element out on purpose and reports success, as false would make the job's Write look
// failed.
bool JobSaxWrite::_WriteGeneralInfo(MSAXWriter&) const
{
    return true;
}

bool JobSaxWrite::_WriteAdditionalPartsInfo(MSAXWriter& writer) const
{
    // Counted from the parts at the time of writing, so it cannot drift from the list. The cast
    // gives WriteNumber a fixed-width type whatever size_t is.
    return WriteNumber(writer, "Count", static_cast<std::uint64_t>(m_ai->GetParts().size()));
}

bool ProcessStepsSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = Element(writer, "Manufacturing",
                      [&] { return ManufacturingSaxWrite(&m_steps->Manufacturing).Write(writer); });
    return Element(writer, "HeatTreatment",
                   [&] { return HeatTreatmentSaxWrite(&m_steps->HeatTreatment).Write(writer); }) &&
           ok;
}

bool ManufacturingSaxWrite::Write(MSAXWriter& writer) const
{
    auto const& m = *m_step;
    bool ok = writer.WriteValue("Order", m.Order);
    ok = WriteBool(writer, "AutoStartAllowed", m.AutoStartAllowed) && ok;
    // The decimals chosen per field limit what survives a write and a read: with four, an oxygen
    // level of 0.12344 comes back as 0.1234. Raise them here if a field needs finer steps.
    ok = WriteFixed(writer, "OxygenLevel", m.OxygenLevel, 4) && ok;
    ok = WriteFixed(writer, "RelativePressure", m.RelativePressure, 3) && ok;
    ok = WriteFixed(writer, "InertGasFlowRate", m.InertGasFlowRate, 1) && ok;
    ok = WriteFixed(writer, "BuildPlateTemperature", m.BuildPlateTemperature, 1) && ok;
    ok = WriteNumber(writer, "RecoatingSpeed", m.RecoatingSpeed) && ok;
    ok = WriteNumber(writer, "RecoatNumberOfSwipes", m.RecoatNumberOfSwipes) && ok;
    ok = WriteBool(writer, "PowderBedInspectionEnabled", m.PowderBedInspectionEnabled) && ok;
    ok = WriteBool(writer, "CalibrationEnabled", m.CalibrationEnabled) && ok;
    ok = WriteNumber(writer, "ExtractionRecipeId", m.ExtractionRecipeId) && ok;
    return WriteNumber(writer, "JobDuration", m.JobDuration) && ok;
}

bool HeatTreatmentSaxWrite::Write(MSAXWriter& writer) const
{
    auto const& h = *m_step;
    bool ok = writer.WriteValue("Order", h.Order);
    ok = WriteBool(writer, "AutoStartAllowed", h.AutoStartAllowed) && ok;
    ok = WriteNumber(writer, "RecipeId", h.RecipeId) && ok;
    return WriteFixed(writer, "OxygenLevel", h.OxygenLevel, 4) && ok;
}

bool SummarySaxWrite::Write(MSAXWriter& writer) const
{
    auto const& s = *m_summary;
    bool ok = writer.WriteValue("JobID", s.JobID);
    ok = writer.WriteValue("JobName", s.JobName) && ok;
    ok = Element(writer, "Material",
                 [&] {
                     return writer.WriteValue("Type", s.MaterialType) &&
                            WriteFixed(writer, "MaxTempOxidationAtmosphere", s.MaxTempOxidationAtmosphere, 1);
                 }) &&
         ok;
    // Taken from the summary as stored and not counted from the job's layers, so whoever changes
    // the layers has to update it. The same goes for Mass and the centre of gravity.
    ok = WriteNumber(writer, "NumberOfLayers", s.NumberOfLayers) && ok;
    ok = Element(writer, "CenterOfGravity",
                 [&] {
                     return WriteFixed(writer, "X", s.CenterOfGravity.X, 1) &&
                            WriteFixed(writer, "Y", s.CenterOfGravity.Y, 1) &&
                            WriteFixed(writer, "Z", s.CenterOfGravity.Z, 1);
                 }) &&
         ok;
    ok = WriteFixed(writer, "Mass", s.Mass, 3) && ok;
    // DimensionsSax serves both directions; SummarySaxRead pushes the same class for reading.
    ok = Element(writer, "Dimensions",
                 [&] { return TrevAM::BuildJob::DimensionsSax(&s.Dimensions).Write(writer); }) &&
         ok;
    ok = writer.WriteValue("ImagePath", s.ImagePath) && ok;
    ok = WriteBool(writer, "PowderRequired", s.PowderRequired) && ok;
    return Element(writer, "BuildPlate",
                   [&] {
                       bool plate = writer.WriteValue("Type", s.BuildPlateType);
                       // A negative ID stands for a plate without one and is left out; 0 is a
                       // valid ID and is written. On reading, a missing "ID" leaves the field
                       // untouched.
                       if (s.BuildPlateID >= 0)
                           plate = WriteNumber(writer, "ID", s.BuildPlateID) && plate;
                       return plate;
                   }) &&
           ok;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (!m_set->Name.empty())
        ok = writer.WriteValue("Name", m_set->Name);
    // The number written is the one held by the writer, not the ID stored in the set. A set read
    // with ID 7 and written as number 3 appears as ID 3, so references to sets must use the
    // writer's numbering.
    ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number)) && ok;
    // Values of -1 and below mean "not set" and are skipped, while 0 or -0.5 would be written. NaN
    // fails the comparison and is skipped too. Speed and power follow the same rule.
    if (m_set->LaserFocus > -1.0)
        ok = WriteFixed(writer, "LaserFocus", m_set->LaserFocus, 1) && ok;
    if (m_set->LaserSpeed > -1.0)
        ok = WriteFixed(writer, "LaserSpeed", m_set->LaserSpeed, 1) && ok;
    if (m_set->LaserPower > -1.0)
        ok = WriteFixed(writer, "LaserPower", m_set->LaserPower, 1) && ok;
    return ok;
}

bool PartSaxWrite::Write(MSAXWriter& writer) const
{
    // Comes ahead of the generic part content, which is written even if this element fails.
    bool const ok = WriteNumber(writer, "LaserIndex", m_ai->LaserIndex);
    return TrevAM::BuildJob::PartSaxWrite::Write(writer) && ok;
}

bool JobSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Only directly under the root: a layer's "Summary" is the generic one. The names come first, so
    // that the blocks and layers need no look at their parents here.
    bool const steps = tag == "ProcessSteps"sv;
    // Level 1 is the enclosing tag and level 2 the one around it, so the test holds for exactly
    // one ancestor. For a "Summary" directly in the root, level 1 is the root and level 2 is
    // empty. Inside a layer, level 2 is filled and the tag goes to the generic reader.
    bool const underRoot = (steps || tag == "Summary"sv) && !reader._ParentTagView(1).empty() &&
                           reader._ParentTagView(2).empty();
    if (underRoot && steps)
    {
        // The nested reader handles the tags inside "ProcessSteps" and writes straight into the
        // job's own object, so the job must stay alive during the read.
        reader.PushTagHandlerHelper(new ProcessStepsSaxRead(&m_ai->GetProcessSteps()));
        return true;
    }
    if (underRoot)
    {
        reader.PushTagHandlerHelper(new SummarySaxRead(&m_ai->GetSummary()));
        return true;
    }
    return TrevAM::BuildJob::JobSaxRead::HandleTag(tag, reader);
}

bool ProcessStepsSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Manufacturing"sv)
    {
        reader.PushTagHandlerHelper(new ManufacturingSaxRead(&m_steps->Manufacturing));
        return true;
    }
    if (tag == "HeatTreatment"sv)
    {
        reader.PushTagHandlerHelper(new HeatTreatmentSaxRead(&m_steps->HeatTreatment));
        return true;
    }
    // Reports the tag as not handled; there is no generic reader behind this class to try next.
    return false;
}

bool ManufacturingSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    auto& m = *m_step;
    // The comma operator drops whatever the helper yields: a known tag counts as handled whether
    // or not its value could be used. The readers below follow the same pattern.
    if (tag == "Order"sv)
        return ReadText(reader, m.Order), true;
    if (tag == "AutoStartAllowed"sv)
        return ReadBool(reader, m.AutoStartAllowed), true;
    if (tag == "OxygenLevel"sv)
        return ReadFinite(reader, tag, m.OxygenLevel), true;
    if (tag == "RelativePressure"sv)
        return ReadFinite(reader, tag, m.RelativePressure), true;
    if (tag == "InertGasFlowRate"sv)
        return ReadFinite(reader, tag, m.InertGasFlowRate), true;
    if (tag == "BuildPlateTemperature"sv)
        return ReadFinite(reader, tag, m.BuildPlateTemperature), true;
    if (tag == "RecoatingSpeed"sv)
        return ReadInt64(reader, tag, m.RecoatingSpeed), true;
    if (tag == "RecoatNumberOfSwipes"sv)
        return ReadInt64(reader, tag, m.RecoatNumberOfSwipes), true;
    if (tag == "PowderBedInspectionEnabled"sv)
        return ReadBool(reader, m.PowderBedInspectionEnabled), true;
    if (tag == "CalibrationEnabled"sv)
        return ReadBool(reader, m.CalibrationEnabled), true;
    if (tag == "ExtractionRecipeId"sv)
        return ReadInt64(reader, tag, m.ExtractionRecipeId), true;
    if (tag == "JobDuration"sv)
        return ReadInt64(reader, tag, m.JobDuration), true;
    return false;
}

bool HeatTreatmentSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Order, AutoStartAllowed and OxygenLevel share their names with the manufacturing step. They
    // don't mix, because each step has its own reader and target.
    auto& h = *m_step;
    if (tag == "Order"sv)
        return ReadText(reader, h.Order), true;
    if (tag == "AutoStartAllowed"sv)
        return ReadBool(reader, h.AutoStartAllowed), true;
    if (tag == "RecipeId"sv)
        return ReadInt64(reader, tag, h.RecipeId), true;
    if (tag == "OxygenLevel"sv)
        return ReadFinite(reader, tag, h.OxygenLevel), true;
    return false;
}

bool SummarySaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    auto& s = *m_summary;
    // Material, CenterOfGravity and BuildPlate get no reader of their own, so their children
    // arrive here too. The parent tag tells them apart: "Type" means the material type in one and
    // the plate type in another.
    std::string_view const parent = reader._ParentTagView(1);
    if (parent == "Material"sv)
    {
        if (tag == "Type"sv)
            return ReadText(reader, s.MaterialType), true;
        if (tag == "MaxTempOxidationAtmosphere"sv)
            return ReadFinite(reader, tag, s.MaxTempOxidationAtmosphere), true;
        // Ends here instead of falling through to the summary's own tags; otherwise a "Mass"
        // inside "Material" would overwrite the part mass in the summary.
        return false;
    }
    if (parent == "CenterOfGravity"sv)
    {
        double* const target = tag == "X"sv   ? &s.CenterOfGravity.X
                               : tag == "Y"sv ? &s.CenterOfGravity.Y
                               : tag == "Z"sv ? &s.CenterOfGravity.Z
                                              : nullptr;
        // A null target means a tag other than X, Y or Z. The "&&" then returns false before the
        // pointer is dereferenced.
        return target != nullptr && (ReadFinite(reader, tag, *target), true);
    }
    if (parent == "BuildPlate"sv)
    {
        if (tag == "Type"sv)
            return ReadText(reader, s.BuildPlateType), true;
        if (tag == "ID"sv)
            return ReadInt64(reader, tag, s.BuildPlateID), true;
        return false;
    }
    // Only accepts the group elements and reads no value; their children are handled by the parent
    // checks above. A new group needs an entry here and a parent check of its own.
    if (tag == "Material"sv || tag == "CenterOfGravity"sv || tag == "BuildPlate"sv)
        return true;
    if (tag == "JobID"sv)
        return ReadText(reader, s.JobID), true;
    if (tag == "JobName"sv)
        return ReadText(reader, s.JobName), true;
    if (tag == "NumberOfLayers"sv)
        return ReadInt64(reader, tag, s.NumberOfLayers), true;
    if (tag == "Mass"sv)
        return ReadFinite(reader, tag, s.Mass), true;
    if (tag == "ImagePath"sv)
        return ReadText(reader, s.ImagePath), true;
    if (tag == "PowderRequired"sv)
        return ReadBool(reader, s.PowderRequired), true;
    if (tag == "Dimensions"sv)
    {
        // Unlike the groups above, this element has its own reader, so X, Y or Z style children
        // never need a parent check here.
        reader.PushTagHandlerHelper(new TrevAM::BuildJob::DimensionsSax(&s.Dimensions));
        return true;
    }
    return false;
}

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Name"sv)
        return ReadText(reader, m_set->Name), true;
    // Kept in the set and compared first by ParameterSet::_Compare, though the writer puts out its
    // own number instead.
    if (tag == "ID"sv)
        return ReadUInt64(reader, tag, m_set->ID), true;
    // The writer leaves out unset laser values, so this tag may be missing; the field then keeps
    // its previous value.
    if (tag == "LaserFocus"sv)
        return ReadFinite(reader, tag, m_set->LaserFocus), true;
    if (tag == "LaserSpeed"sv)
        return ReadFinite(reader, tag, m_set->LaserSpeed), true;
    if (tag == "LaserPower"sv)
        return ReadFinite(reader, tag, m_set->LaserPower), true;
    return false;
}

bool PartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Handles the one extra tag first and leaves the others to the generic part reader, whose
    // result decides whether they count as handled.
    if (tag == "LaserIndex"sv)
        return ReadInt64(reader, tag, m_ai->LaserIndex), true;
    return TrevAM::BuildJob::PartSaxRead::HandleTag(tag, reader);
}

} // namespace AdditiveIndustries
} // namespace TrevAM
