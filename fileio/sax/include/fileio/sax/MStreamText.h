#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

/// The text output stream through which numbers, flags and small tuples become
/// the character data of elements. Every number and flag is followed by one
/// blank so that values chain and read back as white-space separated tokens;
/// strings are appended unchanged. Libraries add `operator<<` for their own
/// types on top of these.
class MStreamTextOut
{
public:
    MStreamTextOut();

    MStreamTextOut& operator<<(short value);
    MStreamTextOut& operator<<(unsigned short value);
    MStreamTextOut& operator<<(int value);
    MStreamTextOut& operator<<(unsigned int value);
    MStreamTextOut& operator<<(long value);
    MStreamTextOut& operator<<(unsigned long value);
    MStreamTextOut& operator<<(long long value);
    MStreamTextOut& operator<<(unsigned long long value);
    /// General notation with the float precision (8 significant digits).
    MStreamTextOut& operator<<(float value);
    /// General notation with the double precision (17 significant digits).
    MStreamTextOut& operator<<(double value);
    /// "true " or "false ".
    MStreamTextOut& operator<<(bool value);
    /// The character itself, then a blank.
    MStreamTextOut& operator<<(char value);
    MStreamTextOut& operator<<(unsigned char value);
    /// Appended unchanged, no blank.
    MStreamTextOut& operator<<(std::string const& text);
    MStreamTextOut& operator<<(char const* text);

    /// The text written so far.
    std::string str() const { return m_stream ? m_stream->str() : m_text; }
    /// The underlying string stream (for formatting flags). From the first call on, every value goes
    /// through it and its flags.
    std::ostringstream& GetBaseStream() { return _Stream(); }

    /// Set the number of significant digits of floats / doubles; return the
    /// previous value.
    std::int64_t SetFloatPrecision(std::int64_t precision);
    std::int64_t SetDoublePrecision(std::int64_t precision);
    std::int64_t GetFloatPrecision() const { return m_float_precision; }
    std::int64_t GetDoublePrecision() const { return m_double_precision; }
    /// Sets both precisions; returns the precision the underlying stream holds
    /// now (that of the last float or double written, 6 before any).
    std::int64_t precision(std::int64_t precision);

private:
    template <class T> MStreamTextOut& _WriteNumber(T value);
    template <class T> MStreamTextOut& _WriteInteger(T value);
    template <class T> MStreamTextOut& _WriteFloating(T value, std::int64_t precision);
    std::ostringstream& _Stream();

    std::int64_t m_float_precision = 8;
    std::int64_t m_double_precision = 17;
    std::int64_t m_last_precision = 6; ///< the precision of the last float or double written
    // Integers, flags, characters and strings are appended to the text as the stream would write them
    // with its default flags; the stream, dearer to make, is made for the first float or for a caller
    // who asks for it, and takes the text over.
    std::string m_text;
    std::unique_ptr<std::ostringstream> m_stream;
};

/// The text input stream over a copy of a text: integers by standard decimal
/// extraction, floats and flags as one token through the conversions of
/// ValueConversion.h. Failures follow the standard stream rules: a failed
/// extraction sets the fail state (numbers become 0, flags false) and later
/// extractions do nothing.
class MStreamTextIn : public std::istringstream
{
public:
    explicit MStreamTextIn(std::string const& text);

    MStreamTextIn& operator>>(short& value);
    MStreamTextIn& operator>>(unsigned short& value);
    MStreamTextIn& operator>>(int& value);
    MStreamTextIn& operator>>(unsigned int& value);
    MStreamTextIn& operator>>(long& value);
    MStreamTextIn& operator>>(unsigned long& value);
    MStreamTextIn& operator>>(long long& value);
    MStreamTextIn& operator>>(unsigned long long& value);
    /// A decimal unsigned short whose low 8 bits form the value.
    MStreamTextIn& operator>>(unsigned char& value);
    MStreamTextIn& operator>>(float& value);
    MStreamTextIn& operator>>(double& value);
    MStreamTextIn& operator>>(bool& value);
    /// One white-space delimited token.
    MStreamTextIn& operator>>(std::string& value);

    /// The stream itself.
    std::istringstream& GetBaseStream() { return *this; }

private:
    template <class T> MStreamTextIn& _ReadInteger(T& value);
    template <class T> MStreamTextIn& _ReadFloating(T& value);
};
