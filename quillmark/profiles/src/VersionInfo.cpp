/*
 * Converts between text such as "3.12" and a pair of unsigned version numbers.
 */
#include "quillmark/profiles/VersionInfo.h"

#include <charconv>

namespace
{
bool ReadNumber(char const* first, char const* last, std::uint32_t& value)
{
    if (first == last)
        return false;
    auto const [end, error] = std::from_chars(first, last, value);
    // Requiring end == last refuses trailing characters.
    return error == std::errc() && end == last;
}
} // namespace

VersionInfo::VersionInfo(std::string const& text)
{
    std::size_t const point = text.find('.');
    if (point == std::string::npos)
        return;
    // Parsed into locals first, so a text like "3.x" or "1.2.3" leaves both members untouched.
    std::uint32_t major_ = 0;
    std::uint32_t minor_ = 0;
    char const* begin = text.data();
    if (!ReadNumber(begin, begin + point, major_) ||
        !ReadNumber(begin + point + 1, begin + text.size(), minor_))
        return;
    major = major_;
    minor = minor_;
}

std::string VersionInfo::ToString() const
{
    return std::to_string(major) + "." + std::to_string(minor);
}
