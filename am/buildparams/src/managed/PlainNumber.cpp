#include "PlainNumber.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace ManagedBPParameters
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits from `at` on; true when there is at least one.
bool SkipDigits(std::string_view text, std::size_t& at)
{
    std::size_t const start = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at > start;
}

} // namespace

bool ReadPlainNumber(std::string_view text, long& value)
{
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t const digits = text.size() - at;
    // Eighteen digits always fit: the stream's range checks never come into play.
    if (digits == 0 || digits > 18)
        return false;
    for (; at < text.size(); ++at)
        if (!IsDigit(text[at]))
            return false;
    long parsed = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ReadPlainNumber(std::string_view text, double& value)
{
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (!SkipDigits(text, at))
        return false;
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        if (!SkipDigits(text, at))
            return false;
    }
    std::size_t const mantissaEnd = at;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        if (!SkipDigits(text, at))
            return false;
    }
    if (at != text.size())
        return false;
    // The stream reads with strtod, which takes the point of the C locale.
    char const* point = std::localeconv()->decimal_point;
    if (point == nullptr || point[0] != '.' || point[1] != '\0')
        return false;
    double parsed = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    // Values out of the normal range (rounded to zero, subnormal or overflowing) are left to the stream;
    // a zero written as one is not.
    if (!std::isnormal(parsed))
    {
        if (parsed != 0)
            return false;
        for (std::size_t i = 0; i < mantissaEnd; ++i)
            if (text[i] >= '1' && text[i] <= '9')
                return false;
    }
    value = parsed;
    return true;
}

} // namespace ManagedBPParameters
