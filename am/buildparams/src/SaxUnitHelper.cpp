/*
 * Converts lengths between 64-bit internal units and element text in the handler's unit. Internal
 * units are stored as plain integers; millimetres and inches are stored as decimals, divided by
 * GetConversionFactor on writing, multiplied by it on reading and then rounded. With other units
 * nothing is written or stored and the calls return false. The scale is fetched from the
 * MInternalUnits singleton at each conversion.
 */
#include "am/buildparams/SaxUnitHelper.h"

#include "NumberText.h"

#include "am/buildparams/SingleItemHandlers.h"

#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

namespace GenericBuildParameters
{

namespace
{
constexpr double kMillimetresPerInch = 25.4;
constexpr int kMillimetrePrecision = 4;
constexpr int kInchPrecision = 5;

double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

bool IsLengthUnit(Units units)
{
    return units == Units::Millimeter || units == Units::Inch;
}

// The stored number of a length unit: millimetres or inches.
double ToStored(std::int64_t value, Units units)
{
    return static_cast<double>(value) / SaxUnitHelper::GetConversionFactor(units);
}

int PrecisionOf(Units units)
{
    return units == Units::Inch ? kInchPrecision : kMillimetrePrecision;
}
} // namespace

// With 1000 internal units per millimetre, for example, the factor is 1000 for millimetres and
// 25400 for inches.
double SaxUnitHelper::GetConversionFactor(Units units)
{
    switch (units)
    {
    case Units::Millimeter:
        return UnitsPerMm();
    case Units::Inch:
        return kMillimetresPerInch * UnitsPerMm();
    default:
        return 1.0;
    }
}

bool SaxUnitHelper::WriteDistanceValue(MSAXWriter& writer, std::int64_t value) const
{
    if (m_units == Units::Internal)
        return writer.WriteValue(static_cast<long>(value));
    if (IsLengthUnit(m_units))
        return writer.WriteValue(ToStored(value, m_units), PrecisionOf(m_units), true);
    return false;
}

bool SaxUnitHelper::WriteDistanceValue(MSAXWriter& writer, char const* tag, std::int64_t value) const
{
    if (m_units == Units::Internal)
    {
        bool ok = writer.WriteStartTag(tag);
        // The call stands before "&& ok" so that the value, and below it the end tag, are written
        // even after an earlier failure; the result is true only if all three writes succeed.
        ok = writer.WriteValue(static_cast<long>(value)) && ok;
        return writer.WriteEndTag(tag) && ok;
    }
    if (IsLengthUnit(m_units))
        return writer.WriteValue(tag, ToStored(value, m_units), PrecisionOf(m_units), true);
    return false;
}

bool SaxUnitHelper::ReadDistanceValue(MSAXReader& reader, std::int64_t& value) const
{
    std::string text;
    reader.ReadValue(text);
    if (ParseDistance(text, m_units, value))
        return true;
    // A length that is not a number fails the document; an empty element is only not read.
    if ((m_units == Units::Internal || IsLengthUnit(m_units)) && !NumberText::FirstWord(text).empty())
        FailElementValue(reader, text);
    return false;
}

bool SaxUnitHelper::ParseDistance(std::string const& text, Units units, std::int64_t& value)
{
    // Parsing internal units as integers keeps all 64 bits exact, which a double could not; "1.5"
    // is refused here.
    if (units == Units::Internal)
        return NumberText::ParseInt64(text, value);
    if (!IsLengthUnit(units))
        return false;
    double stored = 0.0;
    if (!NumberText::ParseFinite(text, stored))
        return false;
    // At 1000 units per millimetre, "0.0625" mm gives 62.5 and is stored as 63; a product beyond
    // 64 bits returns false.
    return NumberText::RoundToInt64(stored * GetConversionFactor(units), value);
}

} // namespace GenericBuildParameters
