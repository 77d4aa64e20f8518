#pragma once

// The numbers of a mesh's vertex and triangle attributes.

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Format_3MF
{

// Powers of ten that a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain decimals of at most 15 digits ("-70.0625"), as files hold coordinates: the digits make an integer
// that a double holds exactly, and one division by an exact power of ten rounds correctly, so the value
// is the one std::from_chars gives. False (value unchanged) for any other text.
inline bool ParseShortDecimal(char const* first, char const* last, double& value)
{
    bool const negative = first != last && *first == '-';
    if (negative)
        ++first;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1;
    for (char const* at = first; at != last; ++at)
    {
        if (*at >= '0' && *at <= '9')
        {
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
            if (++count > 15)
                return false;
            if (fraction >= 0)
                ++fraction;
        }
        else if (*at == '.' && fraction < 0 && at != first)
            fraction = 0;
        else
            return false;
    }
    if (count == 0 || fraction == 0)
        return false;
    double const magnitude = static_cast<double>(digits) / ExactPowersOfTen[fraction < 0 ? 0 : fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// The whole text as a number (surrounding blanks allowed); false for anything else.
template <class T> bool ParseNumber(std::string_view text, T& value)
{
    char const* first = text.data();
    char const* last = first + text.size();
    while (first != last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r'))
        ++first;
    while (last != first && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\n' || last[-1] == '\r'))
        --last;
    if (first != last && *first == '+')
        ++first;
    if constexpr (std::is_same_v<T, double>)
        if (ParseShortDecimal(first, last, value))
            return true;
    auto const [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last;
}

} // namespace Format_3MF
