#pragma once
// Strict conversions of element text to numbers: the first blank-separated word of the text must be
// one number as a whole.

#include <cstdint>
#include <string>

namespace GenericBuildParameters::NumberText
{

/// The first word of `text` (leading white space skipped); empty when the text holds none.
std::string FirstWord(std::string const& text);

/// A decimal integer (optional sign) that fits 64 bits; false otherwise.
bool ParseInt64(std::string const& text, std::int64_t& value);

/// A finite decimal number; false for anything else (infinities and NaN included).
bool ParseFinite(std::string const& text, double& value);

/// `x` rounded half away from zero; false when the result does not fit 64 bits or `x` is not finite.
bool RoundToInt64(double x, std::int64_t& value);

} // namespace GenericBuildParameters::NumberText

namespace GenericBuildParameters::NumberText
{
/// A decimal unsigned integer (optional '+') that fits 64 bits; false otherwise.
bool ParseUInt64(std::string const& text, std::uint64_t& value);
} // namespace GenericBuildParameters::NumberText
