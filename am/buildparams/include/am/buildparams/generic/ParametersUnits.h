#pragma once
// The units in which a user interface shows values, and their element handlers.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

namespace GenericBuildParameters
{

class ParametersUnits
{
public:
    enum eUnitsLength : std::int32_t
    {
        LengthMillimeter = 0, ///< "mm"
        LengthInch = 1        ///< "inch"
    };
    enum eUnitsMass : std::int32_t
    {
        MassGram = 0,     ///< "gram"
        MassKilogram = 1, ///< "kilogram"
        MassPound = 2     ///< "pound"
    };
    enum eUnitsTemperature : std::int32_t
    {
        TemperatureCelsius = 0,    ///< "celsius"
        TemperatureFahrenheit = 1, ///< "fahrenheit"
        TemperatureKelvin = 2      ///< "kelvin"
    };

    /// The text lower-cased; the exact word of a unit gives it, anything else the first unit.
    static eUnitsLength _StringToUnitsLength(std::string text);
    static eUnitsMass _StringToUnitsMass(std::string text);
    static eUnitsTemperature _StringToUnitsTemperature(std::string text);
    /// The texts of the units.
    static std::string _UnitsLengthToString(eUnitsLength units);
    static std::string _UnitsMassToString(eUnitsMass units);
    static std::string _UnitsTemperatureToString(eUnitsTemperature units);

    bool operator==(ParametersUnits const& other) const = default;

    eUnitsLength length = LengthMillimeter;
    eUnitsMass mass = MassGram;
    eUnitsTemperature temperature = TemperatureCelsius;
};

class ParametersGeneral
{
public:
    bool operator==(ParametersGeneral const& other) const = default;

    ParametersUnits guiUnits; ///< the units a user interface shows
};

/// "Length", "Mass", "Temperature", each holding the text of its unit.
class ParametersUnitsSax : public ISAXPersistHelper
{
public:
    explicit ParametersUnitsSax(ParametersUnits* units) : m_units(units) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersUnits* m_units;
};

/// One group "GuiUnits" holding the units.
class ParametersGeneralSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    ParametersGeneralSax(ParametersGeneral* general, Units units) : SaxUnitHelper(units), m_general(general) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersGeneral* m_general;
};

} // namespace GenericBuildParameters
