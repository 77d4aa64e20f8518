#pragma once

// Value forms of the job description: numbers written through the SAX writer, and strict reading of
// numbers and lengths. A damaged value stops the read with an error naming the element.

#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace TrevAM
{
namespace BuildJob
{
namespace SaxValues
{

// Element names compare as views: a size check and an inlined memcmp instead of strlen and an
// out-of-line compare for each element read.
using namespace std::string_view_literals;

inline double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

[[noreturn]] void Fail(std::string const& text);

/// As WriteNumber for an integer, the element put out in one piece: the same text, without the
/// writer's text stream and the three calls of a start tag, a value and an end tag.
bool WriteInteger(MSAXWriter& writer, char const* tag, std::int64_t value);
bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value);

/// The integer types the text stream writes in decimal (not flags or characters).
template <class T>
constexpr bool IsStreamInteger =
    std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
    std::is_same_v<T, unsigned int> || std::is_same_v<T, long> || std::is_same_v<T, unsigned long> ||
    std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>;

/// An element holding `value` as the writer's text stream writes it. Integers, whose text is their
/// plain decimal form, go out in one piece through WriteInteger and WriteUnsigned.
template <class T> bool WriteNumber(MSAXWriter& writer, char const* tag, T value)
{
    if constexpr (IsStreamInteger<T>)
    {
        if constexpr (std::is_signed_v<T>)
            return WriteInteger(writer, tag, static_cast<std::int64_t>(value));
        else
            return WriteUnsigned(writer, tag, static_cast<std::uint64_t>(value));
    }
    else
        return writer.WriteStartTag(tag) && writer.WriteValue(value) && writer.WriteEndTag(tag);
}

/// A length taken as a 32-bit count of units, as a float in millimetres.
bool WriteLengthFloat(MSAXWriter& writer, char const* tag, std::int64_t value, int precision);
/// A length taken as a 32-bit count of units, as a double in millimetres with 3 decimals.
bool WriteLengthDouble(MSAXWriter& writer, char const* tag, std::int64_t value);
/// A distance in units as millimetres with 3 decimals.
bool WriteDistance(MSAXWriter& writer, char const* tag, double value);

/// The element's text as a number; false when empty. Throws for text that is no number.
bool ReadDouble(MSAXReader& reader, std::string const& tag, double& value);
/// As ReadDouble; throws for a number that is not finite.
void ReadFinite(MSAXReader& reader, std::string const& tag, double& value);
bool ReadInt64(MSAXReader& reader, std::string const& tag, std::int64_t& value);
bool ReadUInt64(MSAXReader& reader, std::string const& tag, std::uint64_t& value);
/// Millimetres to units, rounded half away from zero; must be finite and fit the 32-bit form.
bool ReadLength32(MSAXReader& reader, std::string const& tag, std::int64_t& value);
/// Millimetres (read as `float` when asked) times the integer units per mm, truncated; must be finite.
bool ReadSummaryLength(MSAXReader& reader, std::string const& tag, std::int64_t& value, bool asFloat = false);
/// Millimetres to units as a double; must be finite.
bool ReadDistance(MSAXReader& reader, std::string const& tag, double& value);

} // namespace SaxValues
} // namespace BuildJob
} // namespace TrevAM
