/*
 * Turns element text into numbers independently of the locale, since std::from_chars does the
 * parsing. Each parser takes the first blank-separated word, strips one leading '+' and requires
 * the rest to be consumed entirely, while later words are ignored, so "12 abc" gives 12. The
 * output is written only on success, so a caller can keep a default in it.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace GenericBuildParameters::NumberText
{

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

std::string FirstWord(std::string const& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

bool ParseInt64(std::string const& text, std::int64_t& value)
{
    std::string word = FirstWord(text);
    if (!word.empty() && word[0] == '+')
        word.erase(0, 1);
    if (word.empty() || word[0] == '+')
        return false;
    std::int64_t parsed = 0;
    auto const [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // Comparing the end position refuses partial matches: "12mm" stops at the 'm' and "1.5" at the
    // dot. A number too large for 64 bits arrives as an error code instead.
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    value = parsed;
    return true;
}

bool ParseFinite(std::string const& text, double& value)
{
    std::string word = FirstWord(text);
    if (!word.empty() && word[0] == '+')
        word.erase(0, 1);
    if (word.empty() || word[0] == '+')
        return false;
    double parsed = 0.0;
    auto const [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), parsed, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as numbers, so the isfinite test is what turns them down.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool RoundToInt64(double x, std::int64_t& value)
{
    if (!std::isfinite(x))
        return false;
    // Adding a half with the sign of x before truncating moves halves away from zero: 2.5 becomes
    // 3 and -2.5 becomes -3.
    double const rounded = std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5);
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ because -2^63 fits a signed 64-bit integer and 2^63 does not; casting a
    // value outside them would be undefined behaviour.
    if (rounded >= limit || rounded < -limit)
        return false;
    value = static_cast<std::int64_t>(rounded);
    return true;
}

} // namespace GenericBuildParameters::NumberText

namespace GenericBuildParameters::NumberText
{
bool ParseUInt64(std::string const& text, std::uint64_t& value)
{
    std::string word = FirstWord(text);
    if (!word.empty() && word[0] == '+')
        word.erase(0, 1);
    if (word.empty() || word[0] == '+' || word[0] == '-')
        return false;
    std::uint64_t parsed = 0;
    auto const [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    value = parsed;
    return true;
}
} // namespace GenericBuildParameters::NumberText
