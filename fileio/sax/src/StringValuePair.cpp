/*
 * Each specialised constructor fills both halves of a pair, a typed value and its text, from
 * whichever half the caller has. Built from a value, the pair gets text formatted here; built from
 * text, it keeps that text unchanged and parses the value from it. Unparsable text is not
 * reported: the value becomes zero, false or an all-zero colour beside the original text.
 */
#include "fileio/sax/StringValuePair.h"

#include <cstdio>
#include <sstream>

namespace
{

template <class T> std::string NumberText(T value, bool fixed)
{
    std::ostringstream out;
    // Fixed notation writes six decimals: 0.5 becomes "0.500000".
    if (fixed)
        out << std::fixed;
    out << value;
    return out.str();
}

template <class T> T ParseNumber(std::string const& text)
{
    std::istringstream in(text);
    T value{};
    // A number at the start is enough, so "12abc" gives 12 for an int. On overflow the stream
    // stores the type's limit in value, so the failure branch returns zero explicitly.
    if (!(in >> value))
        return T{};
    return value;
}

std::string SafeText(char const* text)
{
    // Constructing a std::string from a null pointer is undefined, so null becomes empty text.
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

template <>
StringValuePair<bool>::StringValuePair(bool value) : m_value(value), m_text(value ? "true" : "false")
{
}

template <> StringValuePair<bool>::StringValuePair(char const* text) : m_value(false), m_text(SafeText(text))
{
    if (m_text == "true")
        m_value = true;
    else if (m_text == "false")
        m_value = false;
    else
        m_value = ParseNumber<long long>(m_text) != 0;
}

template <>
StringValuePair<int>::StringValuePair(int value) : m_value(value), m_text(NumberText(value, false))
{
}

template <>
StringValuePair<int>::StringValuePair(char const* text)
    : m_value(ParseNumber<int>(SafeText(text))), m_text(SafeText(text))
{
}

template <>
StringValuePair<unsigned int>::StringValuePair(unsigned int value)
    : m_value(value), m_text(NumberText(value, false))
{
}

template <>
StringValuePair<unsigned int>::StringValuePair(char const* text)
    : m_value(ParseNumber<unsigned int>(SafeText(text))), m_text(SafeText(text))
{
}

template <>
StringValuePair<float>::StringValuePair(float value) : m_value(value), m_text(NumberText(value, true))
{
}

template <>
StringValuePair<float>::StringValuePair(char const* text)
    : m_value(ParseNumber<float>(SafeText(text))), m_text(SafeText(text))
{
}

template <>
StringValuePair<double>::StringValuePair(double value) : m_value(value), m_text(NumberText(value, true))
{
}

template <>
StringValuePair<double>::StringValuePair(char const* text)
    : m_value(ParseNumber<double>(SafeText(text))), m_text(SafeText(text))
{
}

template <>
StringValuePair<TrevSDK::Common::Color>::StringValuePair(TrevSDK::Common::Color value) : m_value(value)
{
    float red = 0, green = 0, blue = 0, alpha = 0;
    value.Get(red, green, blue, alpha);
    char text[256];
    std::snprintf(text, sizeof text, "%f %f %f %f", static_cast<double>(red), static_cast<double>(green),
                  static_cast<double>(blue), static_cast<double>(alpha));
    m_text = text;
}

template <>
StringValuePair<TrevSDK::Common::Color>::StringValuePair(char const* text)
    : m_value(0.0f, 0.0f, 0.0f, 0.0f), m_text(SafeText(text))
{
    std::istringstream in(m_text);
    float red = 0, green = 0, blue = 0, alpha = 0;
    // All four numbers must parse; "1 0 0" leaves the zeros set above.
    if (in >> red >> green >> blue >> alpha)
        m_value.Set(red, green, blue, alpha);
}
