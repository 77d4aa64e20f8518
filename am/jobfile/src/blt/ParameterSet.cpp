/*
 * Compares BLT parameter sets and moves them to and from XML, one element per value. The reader
 * and the writer must agree on tag names and on the text form of the type, which both take from
 * InternalVectorTypeConversion.
 */
#include "am/jobfile/ruvo/ParameterSet.h"
#include "am/jobfile/blt/JobSax.h"

#include "../buildjob/SaxValues.h"

namespace TrevAM
{
namespace BLT
{

using namespace TrevAM::BuildJob::SaxValues;
using TrevAM::BuildJob::InternalVectorTypeConversion;

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

// The first value that differs decides, in the order of the tests below. Name is not compared, so
// sets that differ only in their names count as equal. If the types and ExtraValue1 agree and the
// laser numbers are 1 here and 2 in the other set, c is -1 and the answer is 0; the other way
// round it is -1.
int ParameterSet::_Compare(TrevAM::BuildJob::IParameterSet const& otherSet) const
{
    auto const* other = dynamic_cast<ParameterSet const*>(&otherSet);
    // A set of another class is never equal; it gets the same answer as one whose value is
    // smaller.
    if (other == nullptr)
        return -1;
    using TrevAM::RUVO::CompareDoubles;
    int c = Type < other->Type ? -1 : (other->Type < Type ? 1 : 0);
    if (c == 0)
        c = CompareDoubles(ExtraValue1, other->ExtraValue1);
    if (c == 0)
        c = Laser_Number < other->Laser_Number ? -1 : (other->Laser_Number < Laser_Number ? 1 : 0);
    if (c == 0)
        c = CompareDoubles(Laser_Diameter, other->Laser_Diameter);
    if (c == 0)
        c = CompareDoubles(Laser_Power, other->Laser_Power);
    if (c == 0)
        c = CompareDoubles(ExtraValue2, other->ExtraValue2);
    if (c == 0)
        c = CompareDoubles(Laser_Speed, other->Laser_Speed);
    // Equal sets answer 1; otherwise 0 when the other's value is the greater, -1 when this one's is.
    return c == 0 ? 1 : (c < 0 ? 0 : -1);
}

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Name"sv)
        return reader.ReadValue(m_set->Name), true;
    if (tag == "Type"sv)
    {
        // The type is stored as text, so it is read into a string first and then converted.
        std::string text;
        reader.ReadValue(text);
        m_set->Type = InternalVectorTypeConversion::StringToType(text);
        return true;
    }
    // As with the other tags here, true means that the tag belongs to this set, not that its value
    // was read well.
    if (tag == "Laser_Number"sv)
        return ReadInt64(reader, tag, m_set->Laser_Number), true;
    if (tag == "Laser_Diameter"sv)
        return ReadFinite(reader, tag, m_set->Laser_Diameter), true;
    if (tag == "Laser_Power"sv)
        return ReadFinite(reader, tag, m_set->Laser_Power), true;
    if (tag == "Laser_Speed"sv)
        return ReadFinite(reader, tag, m_set->Laser_Speed), true;
    return false;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    // The number comes from whoever asked for the writer and is not a value of the set itself.
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    ok = writer.WriteValue("Name", m_set->Name) && ok;
    ok = writer.WriteValue("Type", InternalVectorTypeConversion::TypeToString(m_set->Type)) && ok;
    ok = WriteNumber(writer, "Laser_Number", m_set->Laser_Number) && ok;
    ok = writer.WriteValue("Laser_Diameter", m_set->Laser_Diameter, 4, true) && ok;
    // A power of exactly -1.0 is left out of the XML. On reading, the missing element leaves
    // Laser_Power at the value the set already has.
    if (m_set->Laser_Power != -1.0)
        ok = writer.WriteValue("Laser_Power", m_set->Laser_Power, 4, true) && ok;
    return writer.WriteValue("Laser_Speed", m_set->Laser_Speed, 4, true) && ok;
}

} // namespace BLT
} // namespace TrevAM
