/*
 * Turns values into blank-separated text and reads them back. Output starts in the plain string
 * m_text and moves to an ostringstream at the first value that needs one; from then on everything
 * goes to the stream, so each operator checks m_stream first to keep the order. Numbers, bools and
 * characters are followed by a blank, strings are not. Input works on whitespace-separated words
 * and reports missing ones through the stream state.
 */
#include "fileio/sax/MStreamText.h"

#include "fileio/sax/ValueConversion.h"

#include <charconv>
#include <cmath>

MStreamTextOut::MStreamTextOut() = default;

std::ostringstream& MStreamTextOut::_Stream()
{
    if (!m_stream)
    {
        // The text is inserted, not passed to the constructor: a stream built on a string starts
        // writing at its front and would overwrite it.
        m_stream = std::make_unique<std::ostringstream>();
        *m_stream << m_text;
        std::string().swap(m_text);
    }
    return *m_stream;
}

template <class T> MStreamTextOut& MStreamTextOut::_WriteNumber(T value)
{
    _Stream() << value << ' ';
    return *this;
}

template <class T> MStreamTextOut& MStreamTextOut::_WriteInteger(T value)
{
    if (m_stream)
        return _WriteNumber(value);
    // The longest 64-bit values take 20 characters, sign included, so to_chars can't run out of
    // room and its error needs no check. 42 is written as "42 ".
    char digits[24];
    auto const r = std::to_chars(digits, digits + sizeof digits, value);
    m_text.append(digits, r.ptr);
    m_text += ' ';
    return *this;
}

MStreamTextOut& MStreamTextOut::operator<<(short value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(unsigned short value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(int value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(unsigned int value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(long value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(unsigned long value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(long long value)
{
    return _WriteInteger(value);
}
MStreamTextOut& MStreamTextOut::operator<<(unsigned long long value)
{
    return _WriteInteger(value);
}

template <class T> MStreamTextOut& MStreamTextOut::_WriteFloating(T value, std::int64_t precision)
{
    // Recorded on both paths, because precision() returns it.
    m_last_precision = precision;
    // The stream's default form is printf's "%.*g" in the "C" locale, which to_chars makes too.
    if (!m_stream && precision >= 0 && precision <= 64 && std::isfinite(value))
    {
        // The limit of 64 digits keeps any general-form result well within this buffer. A float is
        // widened to double first, as a stream does: 0.1f with precision 9 gives 0.100000001.
        char digits[512];
        auto const r = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                     std::chars_format::general, static_cast<int>(precision));
        if (r.ec == std::errc())
        {
            m_text.append(digits, r.ptr);
            m_text += ' ';
            return *this;
        }
    }
    // Reached for infinities, NaN, unusual precisions or once the stream exists. The precision is
    // set each time because float and double have their own but share the stream.
    _Stream().precision(static_cast<std::streamsize>(precision));
    return _WriteNumber(value);
}

MStreamTextOut& MStreamTextOut::operator<<(float value)
{
    return _WriteFloating(value, m_float_precision);
}

MStreamTextOut& MStreamTextOut::operator<<(double value)
{
    return _WriteFloating(value, m_double_precision);
}

MStreamTextOut& MStreamTextOut::operator<<(bool value)
{
    if (m_stream)
        *m_stream << (value ? "true " : "false ");
    else
        m_text += value ? "true " : "false ";
    return *this;
}

MStreamTextOut& MStreamTextOut::operator<<(char value)
{
    if (m_stream)
        *m_stream << value << ' ';
    else
        (m_text += value) += ' ';
    return *this;
}

MStreamTextOut& MStreamTextOut::operator<<(unsigned char value)
{
    // Written as a character, not as a number: 65 gives "A ".
    return *this << static_cast<char>(value);
}

MStreamTextOut& MStreamTextOut::operator<<(std::string const& text)
{
    // No blank is added, so callers put in their own separators.
    if (m_stream)
        *m_stream << text;
    else
        m_text += text;
    return *this;
}

MStreamTextOut& MStreamTextOut::operator<<(char const* text)
{
    // Null writes nothing; inserting it into the stream or string would be undefined.
    if (text == nullptr)
        return *this;
    if (m_stream)
        *m_stream << text;
    else
        m_text += text;
    return *this;
}

std::int64_t MStreamTextOut::SetFloatPrecision(std::int64_t precision)
{
    // The old value is returned so that a caller can restore it later.
    std::int64_t const previous = m_float_precision;
    m_float_precision = precision;
    return previous;
}

std::int64_t MStreamTextOut::SetDoublePrecision(std::int64_t precision)
{
    std::int64_t const previous = m_double_precision;
    m_double_precision = precision;
    return previous;
}

std::int64_t MStreamTextOut::precision(std::int64_t precision)
{
    m_float_precision = precision;
    m_double_precision = precision;
    // Not the previous setting, of which there may be two different ones, but the precision of the
    // last float or double written.
    return m_last_precision;
}

MStreamTextIn::MStreamTextIn(std::string const& text) : std::istringstream(text) {}

template <class T> MStreamTextIn& MStreamTextIn::_ReadInteger(T& value)
{
    // The cast picks the standard extraction; without it the call would find this class's own
    // operator and recurse forever. A failed read sets the fail state, which ReadBlobInfo relies
    // on.
    static_cast<std::istream&>(*this) >> value;
    return *this;
}

template <class T> MStreamTextIn& MStreamTextIn::_ReadFloating(T& value)
{
    std::string token;
    if (!(static_cast<std::istream&>(*this) >> token))
    {
        // With no word left the value becomes 0 and the stream is in its fail state. Otherwise the
        // whole word is consumed, whatever GetValue makes of it.
        value = 0;
        return *this;
    }
    TrevSDK::FileIO::SAX::StringToFloatingPointNumberConversion::GetValue(value, token);
    return *this;
}

MStreamTextIn& MStreamTextIn::operator>>(short& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(unsigned short& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(int& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(unsigned int& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(long& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(unsigned long& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(long long& value)
{
    return _ReadInteger(value);
}
MStreamTextIn& MStreamTextIn::operator>>(unsigned long long& value)
{
    return _ReadInteger(value);
}

MStreamTextIn& MStreamTextIn::operator>>(unsigned char& value)
{
    // Read as a number through a wider type, since the standard extraction would take a single
    // character. Only the low 8 bits are kept, so "300" gives 44.
    unsigned short wide = 0;
    static_cast<std::istream&>(*this) >> wide;
    value = static_cast<unsigned char>(wide & 0xFFu);
    return *this;
}

MStreamTextIn& MStreamTextIn::operator>>(float& value)
{
    return _ReadFloating(value);
}

MStreamTextIn& MStreamTextIn::operator>>(double& value)
{
    return _ReadFloating(value);
}

MStreamTextIn& MStreamTextIn::operator>>(bool& value)
{
    std::string token;
    if (!(static_cast<std::istream&>(*this) >> token))
    {
        // A missing word gives false together with the fail state, so the two cases can be told
        // apart.
        value = false;
        return *this;
    }
    TrevSDK::FileIO::SAX::StringToBoolConversion::GetValue(value, token);
    return *this;
}

MStreamTextIn& MStreamTextIn::operator>>(std::string& value)
{
    // Takes one word, not the rest of the text: "a b" gives "a".
    static_cast<std::istream&>(*this) >> value;
    return *this;
}
