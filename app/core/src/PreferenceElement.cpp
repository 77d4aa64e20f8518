#include "app/core/PreferenceElement.h"

#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MXMLWriter.h"
#include "fileio/sax/StringValuePair.h"

#include <charconv>
#include <exception>
#include <sstream>

namespace
{
/// True when `text` holds a decimal integer (optional sign, leading blanks allowed).
bool IsInteger(std::string const& text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    if (text[start] == '+')
        ++start;
    long long parsed = 0;
    auto const result = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
}

template <class T> T Parse(char const* text, T const&)
{
    return StringValuePair<T>(text).GetValue();
}

std::string Parse(char const* text, std::string const&)
{
    return text == nullptr ? std::string() : std::string(text);
}

/// Four numbers red, green, blue, alpha; one above 1 is a 0-255 value. Fewer
/// than four give the undefined marker: red, green, blue 0 and alpha -1.
TrevSDK::Common::Color Parse(char const* text, TrevSDK::Common::Color const&)
{
    std::istringstream in(text == nullptr ? std::string() : std::string(text));
    float channels[4] = {};
    for (float& channel : channels)
        if (!(in >> channel))
            return TrevSDK::Common::Color(0.0f, 0.0f, 0.0f, -1.0f);
    for (float& channel : channels)
        if (channel > 1.0f)
            channel /= 255.0f;
    return TrevSDK::Common::Color(channels[0], channels[1], channels[2], channels[3]);
}

bool Parse(char const* text, bool const& current)
{
    std::string const value = text == nullptr ? std::string() : std::string(text);
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    if (!IsInteger(value))
        return current;
    return StringValuePair<bool>(value.c_str()).GetValue();
}

template <class T> std::string Text(T const& value)
{
    return StringValuePair<T>(value).GetText();
}

std::string Text(std::string const& value)
{
    return value;
}
} // namespace

template <class T> std::string CPreferenceElementSimple<T>::GetText() const
{
    return Text(value);
}

template <class T> bool CPreferenceElementSimple<T>::Save(TrevSAX::MXMLWriterBase& writer)
{
    try
    {
        return writer.WriteTaggedCharacterData(m_name.c_str(), GetText());
    }
    catch (...)
    {
        return false;
    }
}

template <class T> bool CPreferenceElementSimple<T>::Save(MSAXWriter& writer)
{
    try
    {
        return writer.WriteValue(m_name.c_str(), GetText());
    }
    catch (...)
    {
        return false;
    }
}

template <class T> bool CPreferenceElementSimple<T>::Load(char const* text)
{
    value = Parse(text, value);
    return true;
}

template <class T> void CPreferenceElementSimple<T>::Dump(int&)
{
    (void)GetText();
}

template class CPreferenceElementSimple<std::string>;
template class CPreferenceElementSimple<TrevSDK::Common::Color>;
template class CPreferenceElementSimple<bool>;
template class CPreferenceElementSimple<int>;
template class CPreferenceElementSimple<double>;
