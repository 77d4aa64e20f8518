#pragma once

#include <string_view>

namespace ManagedBPParameters
{

/// Reads a plain decimal number without a text stream: for an integer an optional minus and up to 18
/// digits, for a double an optional minus, digits, an optional point with digits and an optional
/// exponent, giving a zero or a normal number. The value is the one the reader's text stream reads from
/// the same text. False for any other text, which is left to the stream.
bool ReadPlainNumber(std::string_view text, long& value);
bool ReadPlainNumber(std::string_view text, double& value);

} // namespace ManagedBPParameters
