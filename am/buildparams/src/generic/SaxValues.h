#pragma once
// The value forms of the parameter-set handlers: whole elements holding numbers, flags and texts, and
// strict reads that leave the field unchanged (false) for an empty or malformed text.

#include "NumberText.h"

#include "am/buildparams/SingleItemHandlers.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace GenericBuildParameters::SaxValues
{

/// A whole element holding `value` through the writer's value template (integers, flags).
template <class T> bool WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.template WriteValue<T>(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

/// A whole element holding `value` with `precision` digits after the point.
inline bool WriteFixed(MSAXWriter& writer, char const* tag, double value, int precision)
{
    return writer.WriteValue(tag, value, precision, true);
}
inline bool WriteFixed(MSAXWriter& writer, char const* tag, float value, int precision)
{
    return writer.WriteValue(tag, value, precision, true);
}

/// A whole element holding a text unchanged.
inline bool WriteText(MSAXWriter& writer, char const* tag, std::string const& text)
{
    return writer.WriteValue(tag, text);
}

/// The current element's text.
inline std::string Text(MSAXReader& reader)
{
    std::string text;
    reader.ReadValue(text);
    return text;
}

/// Reads the current element as a number of type T (integers in range, finite floating values) or a
/// flag; false and `value` unchanged for an empty text. A number that is not one fails the whole read
/// (ReadNumberElement).
template <class T> bool Read(MSAXReader& reader, T& value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        if (NumberText::FirstWord(Text(reader)).empty())
            return false;
        return reader.ReadValue(value);
    }
    else
        return ReadNumberElement(reader, value);
}

/// The parent of the element being handled (the group it stands in).
inline std::string Parent(MSAXReader& reader)
{
    return reader.GetParentTag(1);
}

/// A length default given in millimetres, in the internal units in force (halves away from zero).
std::int64_t DefaultLength(double millimetres);

} // namespace GenericBuildParameters::SaxValues
