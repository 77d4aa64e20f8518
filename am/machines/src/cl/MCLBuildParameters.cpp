// The laser values of one vector type and the scanning set of the five types.
#include "am/machines/cl/MCLScanParameters.h"

#include "CLWriteSupport.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <array>
#include <iomanip>
#include <ostream>
#include <type_traits>
#include <utility>

namespace
{

// The twelve values of a record in their element order, with their element names.
template <class Record> auto Fields(Record& r)
{
    using Value = std::conditional_t<std::is_const_v<Record>, long const, long>;
    // The pointers lead into the record passed in, so the table must not outlive it. For a const
    // record they point to const values, which lets the const methods share this table.
    struct Field
    {
        char const* tag;
        Value* value;
    };
    // Comparing, reading, writing and printing all walk this table, so a value added here joins
    // the first three at once. The array size must grow with it, and the printing labels go by
    // position: a new entry placed before the end would shift the values against their labels.
    return std::array<Field, 12>{{{"LaserPower", &r.m_laserPower},
                                  {"LaserFocus", &r.m_laserFocus},
                                  {"LaserSpeed", &r.m_laserSpeed},
                                  {"LaserExposureTime", &r.m_exposureTime},
                                  {"LaserOnDelay", &r.m_laserOnDelay},
                                  {"LaserOffDelay", &r.m_laserOffDelay},
                                  {"LaserMarkDelay", &r.m_markDelay},
                                  {"LaserPolygonDelay", &r.m_polygonDelay},
                                  {"LaserJumpDelay", &r.m_jumpDelay},
                                  {"LaserJumpDelayMin", &r.m_jumpDelayMin},
                                  {"LaserJumpDelayMax", &r.m_jumpDelayMax},
                                  {"LaserSaturationTime", &r.m_saturationTime}}};
}

} // namespace

bool MCLBuildParameters::operator==(MCLBuildParameters const& other) const
{
    // Both tables have the same order, so equal positions hold the same value of the two records.
    auto const mine = Fields(*this);
    auto const theirs = Fields(other);
    for (std::size_t i = 0; i < mine.size(); ++i)
    {
        if (*mine[i].value != *theirs[i].value)
            return false;
    }
    return true;
}

bool MCLBuildParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The temporary table lives until the loop ends. Its entries are const here but the values
    // they point to are not, so the read goes straight into this record. A name not found gives
    // false and leaves the record as it was.
    for (auto const& field : Fields(*this))
    {
        if (tag == field.tag)
            return reader.ReadValue(*field.value);
    }
    return false;
}

// The elements come out in table order, and a failed one does not stop those after it.
bool MCLBuildParameters::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (auto const& field : Fields(*this))
        ok = TrevCL::WriteElement(writer, field.tag, *field.value) && ok;
    return ok;
}

std::ostream& operator<<(std::ostream& out, MCLBuildParameters const& parameters)
{
    static char const* const labels[11] = {"Power:",     "Focus:",     "Speed:",        "Exposure:",
                                           "OnDelay:",   "OffDelay:",  "MarkDelay:",    "PolygonDelay:",
                                           "JumpDelay:", "JumpDelayMin:", "JumpDelayMax:"};
    auto const fields = Fields(parameters);
    out << "Build params:\n";
    // The eleven labels match the first eleven table entries; the twelfth, the saturation time, is
    // not printed. The width holds for one output only and so is set again for each label:
    // "JumpDelayMin:" has 13 characters and gets 4 blanks.
    for (std::size_t i = 0; i < 11; ++i)
        out << "\t\t" << std::left << std::setw(17) << labels[i] << std::right << "\t" << *fields[i].value
            << std::endl;
    return out;
}

// An unknown type gets the border values. The result refers into this set, so it lives no longer
// than the set and shows later changes.
MCLBuildParameters const& MCLScanningParameters::GetBuildParametersOfType(eCLVectorType const& type) const
{
    switch (type)
    {
    case eCLVectorTypeHatching:
        return m_hatching;
    case eCLVectorTypeSupport:
        return m_support;
    case eCLVectorTypePoints:
        return m_points;
    case eCLVectorTypeInnerContours:
        return m_innerContours;
    case eCLVectorTypeBorder:
    default:
        return m_border;
    }
}

bool MCLScanningParameters::operator==(MCLScanningParameters const& other) const
{
    return m_border == other.m_border && m_hatching == other.m_hatching && m_support == other.m_support &&
           m_points == other.m_points && m_innerContours == other.m_innerContours;
}

bool MCLScanningParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MCLBuildParameters* record = nullptr;
    if (tag == "BorderProcessParameters")
        record = &m_border;
    else if (tag == "HatchingProcessParameters")
        record = &m_hatching;
    else if (tag == "ProcessParametersSupport")
        record = &m_support;
    else if (tag == "ProcessParametersPoints")
        record = &m_points;
    else if (tag == "ProcessParametersInnerContours")
        record = &m_innerContours;
    if (record == nullptr)
        return false;
    // From here the reader hands the record's elements to the record itself, which is a member, so
    // this set must stay alive while it is read.
    reader.PushTagHandler(record);
    return true;
}

// The end of the border record makes its values the starting point for support, points and inner
// contours; hatching keeps its own. With a border power of 200 and no other records, those three
// also get 200. A record that follows the border overrides the copy, while one that came before it
// is overwritten.
void MCLScanningParameters::HandleEndTag(std::string const& tag)
{
    if (tag == "BorderProcessParameters")
    {
        m_support = m_border;
        m_points = m_border;
        m_innerContours = m_border;
    }
}

bool MCLScanningParameters::Write(MSAXWriter& writer) const
{
    // The border has to stay first: reading its end overwrites three of the other records, so any
    // of those written before it would be lost on reading back.
    std::pair<char const*, MCLBuildParameters const*> const records[] = {
        {"BorderProcessParameters", &m_border},
        {"HatchingProcessParameters", &m_hatching},
        {"ProcessParametersInnerContours", &m_innerContours},
        {"ProcessParametersSupport", &m_support},
        {"ProcessParametersPoints", &m_points}};
    bool ok = true;
    for (auto const& [tag, record] : records)
    {
        MSAXTagWriter element(writer, tag);
        ok = record->Write(writer) && ok;
    }
    return ok;
}
