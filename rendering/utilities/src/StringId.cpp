/*
 * Reduces a text to its CityHash64 value, so that a null pointer, an empty text and a
 * default-constructed id share one value, and ToString gives that number in decimal, not the text.
 */
#include "rendering/utilities/StringId.h"

#include "CityHash64.h"

#include <cstring>

namespace TrevSDK::Rendering
{

StringId::StringId() : _value(detail::CityHash64("", 0))
{
}

StringId::StringId(char const* text)
    : _value(text == nullptr ? detail::CityHash64("", 0) : detail::CityHash64(text, std::strlen(text)))
{
}

StringId::StringId(std::string const& text) : _value(detail::CityHash64(text.data(), text.size()))
{
}

std::string StringId::ToString() const
{
    return std::to_string(_value);
}

} // namespace TrevSDK::Rendering
