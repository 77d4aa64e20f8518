#pragma once

#include "common/shared/Color.h"

#include <string>

/// A value kept together with its text form, as the preference elements store
/// them. Made from a value, the text is generated; made from a text, the text
/// is kept unchanged and the value parsed from it. Instances exist for bool,
/// int, unsigned int, float, double and TrevSDK::Common::Color (text: the four
/// channels red, green, blue, alpha as "%f %f %f %f").
template <class T> class StringValuePair
{
public:
    /// Stores `value` and makes its text: "true"/"false", decimal integers,
    /// floating point in fixed notation with 6 decimals.
    explicit StringValuePair(T value);
    /// Stores `text` and parses the value (0 or false when it does not parse;
    /// for bool exactly "true" or "false", else a non-zero integer is true).
    explicit StringValuePair(char const* text);

    T const& GetValue() const { return m_value; }
    std::string const& GetText() const { return m_text; }

    T m_value;
    std::string m_text;
};

template <> StringValuePair<bool>::StringValuePair(bool value);
template <> StringValuePair<bool>::StringValuePair(char const* text);
template <> StringValuePair<int>::StringValuePair(int value);
template <> StringValuePair<int>::StringValuePair(char const* text);
template <> StringValuePair<unsigned int>::StringValuePair(unsigned int value);
template <> StringValuePair<unsigned int>::StringValuePair(char const* text);
template <> StringValuePair<float>::StringValuePair(float value);
template <> StringValuePair<float>::StringValuePair(char const* text);
template <> StringValuePair<double>::StringValuePair(double value);
template <> StringValuePair<double>::StringValuePair(char const* text);
template <> StringValuePair<TrevSDK::Common::Color>::StringValuePair(TrevSDK::Common::Color value);
template <> StringValuePair<TrevSDK::Common::Color>::StringValuePair(char const* text);
