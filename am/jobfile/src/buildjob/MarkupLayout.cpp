/*
 * Lays out XML by appending to a string that belongs to the caller, and gives up for good at the
 * first thing it cannot put down in plain characters. Calls have to come in document order. A
 * start tag is left without its ">" so that attributes can follow, and the next tag or text
 * supplies it. Numbers are formatted by SAXWriterBase and then pass the same character check as
 * text. A refusal lasts: later writes fail too, while what was appended before it stays in the
 * string.
 */
#include "MarkupLayout.h"

#include "fileio/sax/SAXWriter.h"

#include <algorithm>
#include <array>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// The characters of plain text (1) and of names after their first (2 with 1): letters, digits, ".", "-"
// and "_"; "+" only in text.
constexpr std::array<unsigned char, 256> kMarkupPlain = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
    {
        bool const alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The 3 sets both bits, so these pass the name test (bit 2) and the text test (not zero).
        // With its 1, "+" passes in "1e+05" but not in a tag.
        if (alnum || c == '.' || c == '-' || c == '_')
            table[std::size_t(c)] = 3;
        else if (c == '+')
            table[std::size_t(c)] = 1;
    }
    return table;
}();

// The length of an element name the XML writer takes as it is (a letter or "_" first, then letters,
// digits, "_", "-" or "."); 0 for any other name.
std::size_t MarkupNameLength(char const* name)
{
    if (name == nullptr)
        return 0;
    unsigned char const first = static_cast<unsigned char>(name[0]);
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_'))
        return 0;
    std::size_t n = 1;
    // Bytes from 0x80 up have the entry 0, so a name with UTF-8 letters is refused. The cast keeps
    // such bytes from becoming negative indexes.
    for (; name[n] != '\0'; ++n)
        if ((kMarkupPlain[static_cast<unsigned char>(name[n])] & 2) == 0)
            return 0;
    return n;
}

bool IsMarkupPlain(std::string_view text)
{
    // Empty text is not plain; WriteAttribute, which allows an empty value, tests for that before
    // it asks here.
    if (text.empty())
        return false;
    for (char const c : text)
        if (kMarkupPlain[static_cast<unsigned char>(c)] == 0)
            return false;
    return true;
}
} // namespace

// Narrows the caller's view itself. "12.5 " becomes "12.5"; with two blanks at the end one stays
// and the text is refused, and so is a single blank, which leaves nothing.
bool MarkupLayout::_PlainTrimmed(std::string_view& text)
{
    if (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return IsMarkupPlain(text) || _Refuse();
}

bool MarkupLayout::WriteStartTag(char const* tag)
{
    std::size_t const n = MarkupNameLength(tag);
    if (m_refused || n == 0)
        return _Refuse();
    if (m_startTagOpen)
        m_markup += '>';
    m_markup += '<';
    m_markup.append(tag, n);
    m_startTagOpen = true;
    ++m_depth;
    return true;
}

bool MarkupLayout::WriteEndTag(char const* tag)
{
    std::size_t const n = MarkupNameLength(tag);
    // The depth only tells that some element is open. Matching the name to its start tag is up to
    // the caller.
    if (m_refused || n == 0 || m_depth == 0)
        return _Refuse();
    // An element without content still lacks its ">" here and comes out as "<a></a>".
    if (m_startTagOpen)
        m_markup += '>';
    m_markup += "</";
    m_markup.append(tag, n);
    m_markup += '>';
    m_startTagOpen = false;
    --m_depth;
    return true;
}

bool MarkupLayout::WriteAttribute(char const* name, std::string value)
{
    std::size_t const n = MarkupNameLength(name);
    // Attributes fit only while the start tag lacks its ">". Plain values hold no quote, "&" or
    // "<", so nothing needs escaping.
    if (m_refused || !m_startTagOpen || n == 0 || (!value.empty() && !IsMarkupPlain(value)))
        return _Refuse();
    m_markup += ' ';
    m_markup.append(name, n);
    m_markup += "=\"";
    m_markup += value;
    m_markup += '"';
    return true;
}

bool MarkupLayout::WriteTextElement(char const* tag, std::string_view text)
{
    std::size_t const n = MarkupNameLength(tag);
    if (m_refused || n == 0 || !_PlainTrimmed(text))
        return _Refuse();
    // ">" when a start tag is open, "<", the name, ">", the text, "</", the name, ">": laid out in one go.
    std::size_t const open = m_startTagOpen ? 1 : 0;
    std::size_t const at = m_markup.size();
    // The 5 stands for the two "<", the two ">" and the "/". Tag "Id" with text "42" after an open
    // start tag takes 1 + 4 + 2 + 5 = 12 characters: "><Id>42</Id>".
    m_markup.resize(at + open + 2 * n + text.size() + 5);
    // Taken after the resize, which may move the buffer.
    char* out = m_markup.data() + at;
    if (open != 0)
        *out++ = '>';
    *out++ = '<';
    out = std::copy(tag, tag + n, out);
    *out++ = '>';
    out = std::copy(text.begin(), text.end(), out);
    *out++ = '<';
    *out++ = '/';
    out = std::copy(tag, tag + n, out);
    *out = '>';
    // The parent's start tag is closed now. The depth stays as it was, since this element begins
    // and ends here.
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
    // All three calls are made even if one fails; after a refusal the remaining ones append
    // nothing.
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
