#include "MarkupLayout.h"

#include "fileio/sax/SAXWriter.h"

namespace TrevAM
{
namespace BuildJob
{

namespace
{
bool IsMarkupPlainChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '_';
}

// An element name the XML writer takes as it is: a letter or "_" first, then letters, digits, "_", "-"
// or ".".
bool IsMarkupPlainName(char const* name)
{
    if (name == nullptr)
        return false;
    char const first = name[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_'))
        return false;
    for (char const* c = name; *c != '\0'; ++c)
        if (!IsMarkupPlainChar(*c) || *c == '+')
            return false;
    return true;
}

bool IsMarkupPlain(std::string_view text)
{
    if (text.empty())
        return false;
    for (char const c : text)
        if (!IsMarkupPlainChar(c))
            return false;
    return true;
}
} // namespace

bool MarkupLayout::_PlainTrimmed(std::string_view& text)
{
    if (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return IsMarkupPlain(text) || _Refuse();
}

bool MarkupLayout::WriteStartTag(char const* tag)
{
    if (m_refused || !IsMarkupPlainName(tag))
        return _Refuse();
    m_markup += m_startTagOpen ? "><" : "<";
    m_markup += tag;
    m_startTagOpen = true;
    ++m_depth;
    return true;
}

bool MarkupLayout::WriteEndTag(char const* tag)
{
    if (m_refused || !IsMarkupPlainName(tag) || m_depth == 0)
        return _Refuse();
    m_markup += m_startTagOpen ? "></" : "</";
    m_markup += tag;
    m_markup += '>';
    m_startTagOpen = false;
    --m_depth;
    return true;
}

bool MarkupLayout::WriteAttribute(char const* name, std::string value)
{
    if (m_refused || !m_startTagOpen || !IsMarkupPlainName(name) || (!value.empty() && !IsMarkupPlain(value)))
        return _Refuse();
    m_markup += ' ';
    m_markup += name;
    m_markup += "=\"";
    m_markup += value;
    m_markup += '"';
    return true;
}

bool MarkupLayout::WriteTextElement(char const* tag, std::string_view text)
{
    if (m_refused || !IsMarkupPlainName(tag) || !_PlainTrimmed(text))
        return _Refuse();
    if (m_startTagOpen)
        m_markup += '>';
    m_markup += '<';
    m_markup += tag;
    m_markup += '>';
    m_markup += text;
    m_markup += "</";
    m_markup += tag;
    m_markup += '>';
    m_startTagOpen = false;
    return true;
}

bool MarkupLayout::_Text(std::string_view text)
{
    if (m_refused || m_depth == 0 || !IsMarkupPlain(text))
        return _Refuse();
    if (m_startTagOpen)
        m_markup += '>';
    m_markup += text;
    m_startTagOpen = false;
    return true;
}

bool MarkupLayout::_WriteTrimmedCharData(std::string value)
{
    std::string_view text = value;
    return _PlainTrimmed(text) && _Text(text);
}

bool MarkupLayout::WriteValue(std::string value)
{
    return _Text(value);
}

bool MarkupLayout::WriteValue(char const* tag, std::string value)
{
    bool ok = WriteStartTag(tag);
    ok = WriteValue(std::move(value)) && ok;
    return WriteEndTag(tag) && ok;
}

bool MarkupLayout::WriteValue(float value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(
        TrevSAX::SAXWriterBase::FormatNumber(static_cast<double>(value), precision, fixed));
}

bool MarkupLayout::WriteValue(double value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(TrevSAX::SAXWriterBase::FormatNumber(value, precision, fixed));
}

bool MarkupLayout::WriteValue(char const* tag, float value, int precision, bool fixed)
{
    return WriteValue(tag, static_cast<double>(value), precision, fixed);
}

bool MarkupLayout::WriteValue(char const* tag, double value, int precision, bool fixed)
{
    return WriteTextElement(tag, TrevSAX::SAXWriterBase::FormatNumber(value, precision, fixed));
}

} // namespace BuildJob
} // namespace TrevAM
