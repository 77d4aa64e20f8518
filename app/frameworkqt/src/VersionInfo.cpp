/*
 * Reads a "major.minor" text into two 32-bit numbers and writes them back in that form, using one
 * position that the helpers move forward through the text.
 */
#include "app/frameworkqt/ProfileParameters.h"

#include <cctype>
#include <limits>

namespace
{

void _SkipBlanks(std::string const& text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// Reads an unsigned decimal number of 32 bits at `at` (blanks first); false
// when there is none or it does not fit.
bool _ReadNumber(std::string const& text, std::size_t& at, std::uint32_t& value)
{
    _SkipBlanks(text, at);
    std::uint64_t number = 0;
    std::size_t const start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    {
        number = number * 10 + static_cast<unsigned>(text[at] - '0');
        // Checked after each digit, so the 64-bit sum itself cannot overflow: 4294967295 is
        // accepted and 4294967296 is refused.
        if (number > std::numeric_limits<std::uint32_t>::max())
            return false;
        ++at;
    }
    if (at == start)
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace

VersionInfo::VersionInfo(std::string const& text)
{
    std::size_t at = 0;
    std::uint32_t majorNumber = 0;
    if (!_ReadNumber(text, at, majorNumber))
        return;
    _SkipBlanks(text, at);
    if (at >= text.size() || text[at] != '.')
        return;
    ++at;
    std::uint32_t minorNumber = 0;
    if (!_ReadNumber(text, at, minorNumber))
        minorNumber = 0;
    // Assigned only here, so a text without a leading number and a dot, such as "7", changes
    // neither. "7." and "7.x" give 7.0, and " 2 . 5b" gives 2.5.
    major = majorNumber;
    minor = minorNumber;
}

std::string VersionInfo::ToString() const
{
    return std::to_string(major) + "." + std::to_string(minor);
}
