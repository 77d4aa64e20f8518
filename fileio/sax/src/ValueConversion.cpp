/*
 * Text is turned into bool, float or double without reporting errors. Floating-point text goes
 * through the C library first, and a table of special spellings is consulted only when the library
 * did not consume the whole text. Bool text is looked up in a fixed table. Both lookups ignore
 * case by lowering the text first, so table keys have to be lower case.
 */
#include "fileio/sax/ValueConversion.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace TrevSDK::FileIO::SAX
{
namespace
{

std::string ToLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

template <class T> struct SpecialBits;

template <> struct SpecialBits<float>
{
    using Bits = std::uint32_t;
    static constexpr Bits quiet_nan = 0x7FC00000u;
    // The top fraction bit is clear, which makes the NaN signalling; a lower one must stay set, or
    // the pattern would mean infinity.
    static constexpr Bits signalling_nan = 0x7FA00000u;
};

template <> struct SpecialBits<double>
{
    using Bits = std::uint64_t;
    static constexpr Bits quiet_nan = 0x7FF8000000000000ull;
    static constexpr Bits signalling_nan = 0x7FF4000000000000ull;
};

// The 21 spellings; every NaN is positive, also those spelled with a minus.
template <class T> std::map<std::string, T> MakeSpecialMap()
{
    T const quiet = std::bit_cast<T>(SpecialBits<T>::quiet_nan);
    T const signalling = std::bit_cast<T>(SpecialBits<T>::signalling_nan);
    T const inf = std::numeric_limits<T>::infinity();
    std::map<std::string, T> map;
    for (char const* text :
         {"-1.#qnan", "1.#qnan", "+1.#qnan", "-nan", "nan", "+nan", "-1.#ind", "1.#ind", "+1.#ind"})
        map.emplace(text, quiet);
    for (char const* text : {"1.#inf", "+1.#inf", "inf", "infinity", "+infinity", "+inf"})
        map.emplace(text, inf);
    for (char const* text : {"-1.#inf", "-inf", "-infinity"})
        map.emplace(text, -inf);
    for (char const* text : {"-1.#snan", "1.#snan", "+1.#snan"})
        map.emplace(text, signalling);
    return map;
}

std::map<std::string, float> const g_float_specials = MakeSpecialMap<float>();
std::map<std::string, double> const g_double_specials = MakeSpecialMap<double>();

// For "1.#INF" the conversion stops at '#', so the table supplies infinity. Text in neither form
// keeps what the conversion made of its beginning: "1.5abc" gives 1.5 and "abc" gives 0.
template <class T, class Convert>
void ConvertFloating(T& value, std::string const& text, std::map<std::string, T> const& specials,
                     Convert convert)
{
    char const* begin = text.c_str();
    char* end = nullptr;
    value = convert(begin, &end);
    // Empty text would otherwise pass as fully consumed, since end equals begin.
    if (!text.empty() && end == begin + text.size())
        return;
    auto const found = specials.find(ToLower(text));
    if (found != specials.end())
        value = found->second;
}

} // namespace

std::map<std::string, bool> const StringToBoolConversion::m_string_to_bool_map = {
    {"0", false}, {"1", true}, {"true", true}, {"false", false}, {"yes", true}, {"no", false}};

void StringToBoolConversion::GetValue(bool& value, std::string text)
{
    auto const found = m_string_to_bool_map.find(ToLower(std::move(text)));
    // Unknown text is false, including "2" and text with surrounding spaces; "YES" is true.
    value = found != m_string_to_bool_map.end() && found->second;
}

void StringToFloatingPointNumberConversion::GetValue(float& value, std::string text)
{
    ConvertFloating(value, text, g_float_specials, [](char const* s, char** e) { return std::strtof(s, e); });
}

void StringToFloatingPointNumberConversion::GetValue(double& value, std::string text)
{
    ConvertFloating(value, text, g_double_specials,
                    [](char const* s, char** e) { return std::strtod(s, e); });
}

} // namespace TrevSDK::FileIO::SAX
