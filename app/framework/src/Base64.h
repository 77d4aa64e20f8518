#pragma once

#include <string>

namespace Base64
{
/// Standard Base64 (RFC 4648 alphabet with "+" and "/"), the last group padded
/// with "=", no line breaks.
std::string Encode(std::string const& bytes);

/// Decodes `text`: characters outside the alphabet and "=" are skipped; each
/// group of four gives three bytes; a "=" in the third place of a group gives
/// one byte of it, in the fourth place two, and the first "=" ends decoding; a
/// last group of fewer than four characters is dropped.
std::string Decode(std::string const& text);
}
