#pragma once
// The length unit in which a build-parameter file stores distances, and the conversion between it and
// the internal integer length unit.

#include <cstdint>
#include <string>

class MSAXReader;
class MSAXWriter;

namespace GenericBuildParameters
{

/// The length unit in which a file stores distances. Any other value stores and reads no distance.
enum class Units : std::int32_t
{
    Internal = 0,   ///< the internal integer value itself
    Millimeter = 1, ///< millimetres, four digits after the point
    Inch = 2        ///< inches, five digits after the point
};

/// Converts distances between the internal unit (the process-wide `MInternalUnits`, read afresh in
/// every call) and the unit of the file. A second base of every handler that reads or writes distances.
///
/// Distances are 64-bit throughout: a value is never wrapped to 32 bits on writing or truncated on
/// reading. A text that is not one finite number whose internal value fits 64 bits is a failed read
/// and leaves the value unchanged.
class SaxUnitHelper
{
public:
    explicit SaxUnitHelper(Units units) : m_units(units) {}

    Units GetUnits() const { return m_units; }

    /// Internal units per stored unit: the internal units per millimetre for millimetres, 25.4 times
    /// that for inches, 1.0 for any other unit.
    double GetConversionFactor() const { return GetConversionFactor(m_units); }
    static double GetConversionFactor(Units units);

    /// Writes `value` (internal units) as the text of the open element. False, and nothing written,
    /// for a unit other than the three, or when the writer fails.
    bool WriteDistanceValue(MSAXWriter& writer, std::int64_t value) const;
    /// Writes a whole element `tag` holding `value`; for a unit other than the three nothing at all
    /// is written (not even the element) and the result is false.
    bool WriteDistanceValue(MSAXWriter& writer, char const* tag, std::int64_t value) const;
    /// Reads the current element's text into `value` (internal units, halves rounded away from zero).
    /// False, `value` unchanged, for an empty text or another unit; a text that is not a number or a
    /// value out of range fails the whole read (FailElementValue).
    bool ReadDistanceValue(MSAXReader& reader, std::int64_t& value) const;

    /// The conversions themselves, for callers that hold the text. Each returns false and leaves
    /// `value` unchanged where the reader form would.
    static bool ParseDistance(std::string const& text, Units units, std::int64_t& value);

protected:
    Units m_units;
};

} // namespace GenericBuildParameters
