#pragma once

#include <map>
#include <string>

/// Conversions from text that the text input stream uses for flags and
/// floating-point numbers. They accept several spellings and the special
/// values written by other platforms. The tables are built once when the
/// library loads and only read afterwards, so any thread may call these.
namespace TrevSDK::FileIO::SAX
{

/// Flags from text: "0", "1", "true", "false", "yes", "no" in any case.
class StringToBoolConversion
{
public:
    /// Sets `value` from `text` (compared in lower case); an unknown text
    /// gives false.
    static void GetValue(bool& value, std::string text);

    /// The spellings and their values.
    static std::map<std::string, bool> const m_string_to_bool_map;
};

/// Floating-point numbers from text, including the not-a-number and infinity
/// spellings of other C libraries ("1.#INF", "-1.#IND", "1.#SNAN", ...).
class StringToFloatingPointNumberConversion
{
public:
    /// Converts with strtof; when that does not consume the whole non-empty
    /// text, a special spelling (lower case) replaces the result. A text that
    /// is no number and no special spelling gives what strtof gave (the
    /// number of a leading part, or 0).
    static void GetValue(float& value, std::string text);
    /// The same with strtod.
    static void GetValue(double& value, std::string text);
};

} // namespace TrevSDK::FileIO::SAX
