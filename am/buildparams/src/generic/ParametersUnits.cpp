/*
 * Translates the length, mass and temperature units between enum values and the words stored in
 * XML, and handles the GuiUnits element around them. Parsing ignores case and falls back to
 * millimetre, gram and celsius, so an unknown word is not an error; the handlers feed element text
 * through these converters and write their words back. ParametersGeneralSax passes the GuiUnits
 * content to ParametersUnitsSax, which works directly on the guiUnits member.
 */
#include "am/buildparams/generic/ParametersUnits.h"

#include "SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"

#include <cctype>

namespace GenericBuildParameters
{

namespace
{
std::string Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII bytes, hence the unsigned char cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

ParametersUnits::eUnitsLength ParametersUnits::_StringToUnitsLength(std::string text)
{
    // "Inch" and "INCH" both become LengthInch; "mm" is not tested for and arrives at
    // LengthMillimeter through the fallback, like an empty text.
    return Lower(std::move(text)) == "inch" ? LengthInch : LengthMillimeter;
}

ParametersUnits::eUnitsMass ParametersUnits::_StringToUnitsMass(std::string text)
{
    std::string const lower = Lower(std::move(text));
    if (lower == "pound")
        return MassPound;
    return lower == "kilogram" ? MassKilogram : MassGram;
}

ParametersUnits::eUnitsTemperature ParametersUnits::_StringToUnitsTemperature(std::string text)
{
    std::string const lower = Lower(std::move(text));
    if (lower == "fahrenheit")
        return TemperatureFahrenheit;
    return lower == "kelvin" ? TemperatureKelvin : TemperatureCelsius;
}

std::string ParametersUnits::_UnitsLengthToString(eUnitsLength units)
{
    return units == LengthInch ? "inch" : "mm";
}

std::string ParametersUnits::_UnitsMassToString(eUnitsMass units)
{
    switch (units)
    {
    case MassKilogram:
        return "kilogram";
    case MassPound:
        return "pound";
    default:
        return "gram";
    }
}

std::string ParametersUnits::_UnitsTemperatureToString(eUnitsTemperature units)
{
    switch (units)
    {
    case TemperatureFahrenheit:
        return "fahrenheit";
    case TemperatureKelvin:
        return "kelvin";
    default:
        return "celsius";
    }
}

bool ParametersUnitsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // An empty element is not skipped: its text converts to the fallback unit and replaces the
    // value held before.
    if (tag == "Length")
        m_units->length = ParametersUnits::_StringToUnitsLength(SaxValues::Text(reader));
    else if (tag == "Mass")
        m_units->mass = ParametersUnits::_StringToUnitsMass(SaxValues::Text(reader));
    else if (tag == "Temperature")
        m_units->temperature = ParametersUnits::_StringToUnitsTemperature(SaxValues::Text(reader));
    else
        return false;
    return true;
}

bool ParametersUnitsSax::Write(MSAXWriter& writer) const
{
    bool ok = SaxValues::WriteText(writer, "Length", ParametersUnits::_UnitsLengthToString(m_units->length));
    ok = SaxValues::WriteText(writer, "Mass", ParametersUnits::_UnitsMassToString(m_units->mass)) && ok;
    return SaxValues::WriteText(writer, "Temperature", ParametersUnits::_UnitsTemperatureToString(m_units->temperature)) &&
           ok;
}

bool ParametersGeneralSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "GuiUnits")
        return false;
    // The pushed handler keeps a pointer into m_general, which must therefore outlive the reading
    // of GuiUnits.
    reader.PushTagHandlerHelper(new ParametersUnitsSax(&m_general->guiUnits));
    return true;
}

bool ParametersGeneralSax::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, "GuiUnits");
    return ParametersUnitsSax(&m_general->guiUnits).Write(writer);
}

} // namespace GenericBuildParameters
