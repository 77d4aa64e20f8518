/*
 * Converts numbers to XML elements and back, where lengths are units in memory and millimetres in
 * the file. The writers return the SAX writer's result. The readers leave their target as it was
 * when the element is empty, and call Fail, which throws, when the text is not acceptable. They
 * build on ReadWhole, which parses, and add their own range checks and scaling.
 */
#include "SaxValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace TrevAM
{
namespace BuildJob
{
namespace SaxValues
{

namespace
{
// The element's text without surrounding blanks, viewing the reader's text of the element.
std::string_view ReadText(MSAXReader& reader)
{
    std::string_view const text = reader._CurrentDataView();
    std::size_t const first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::string_view();
    std::size_t const last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Shown(std::string_view text)
{
    // Limits how much of a damaged element ends up in an error message.
    return text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
}
} // namespace

void Fail(std::string const& text)
{
    throw TrevSDK::FileIO::MSAXError::MStopParsing(text, 524);
}

bool WriteInteger(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
    // room and its error code needs no test.
    char digits[24];
    auto const written = std::to_chars(digits, digits + sizeof digits, value);
    return writer.WriteTextElement(tag, std::string_view(digits, std::size_t(written.ptr - digits)));
}

bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value)
{
    char digits[24];
    auto const written = std::to_chars(digits, digits + sizeof digits, value);
    return writer.WriteTextElement(tag, std::string_view(digits, std::size_t(written.ptr - digits)));
}

bool WriteLengthFloat(MSAXWriter& writer, char const* tag, std::int64_t value, int precision)
{
    // Only values in the 32-bit range come through this unchanged; ReadLength32 holds lengths to
    // the same range.
    auto const units = static_cast<std::int32_t>(value);
    return writer.WriteValue(tag, static_cast<float>(static_cast<double>(units) / UnitsPerMm()), precision,
                             true);
}

bool WriteLengthDouble(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    auto const units = static_cast<std::int32_t>(value);
    return writer.WriteValue(tag, static_cast<double>(units) / UnitsPerMm(), 3, true);
}

bool WriteDistance(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value / UnitsPerMm(), 3, true);
}

namespace
{
// The element's text as one number of type T in the C locale's form whatever the process locale is; a
// leading "+" is skipped where `plus` allows it. Anything else fails the read, naming the tag and `what`.
template <typename T> bool ReadWhole(MSAXReader& reader, std::string const& tag, T& value, char const* what, bool plus)
{
    std::string_view const text = ReadText(reader);
    if (text.empty())
        return false;
    char const* first = text.data();
    char const* const end = text.data() + text.size();
    // std::from_chars takes a leading "-" for signed types and doubles but never a "+".
    if (plus && *first == '+')
        ++first;
    T parsed = 0;
    auto const [last, error] = std::from_chars(first, end, parsed);
    // Both tests are needed: "12mm" parses as 12 without an error but stops at the "m", while a
    // number too large for T reports an error.
    if (error != std::errc() || last != end)
        Fail("\"" + tag + "\" holds no " + what + ": \"" + Shown(text) + "\"");
    value = parsed;
    return true;
}
} // namespace

bool ReadDouble(MSAXReader& reader, std::string const& tag, double& value)
{
    // Also lets "inf" and "nan" through, since from_chars accepts them; callers that need a finite
    // value test for it themselves.
    return ReadWhole(reader, tag, value, "number", true);
}

void ReadFinite(MSAXReader& reader, std::string const& tag, double& value)
{
    // Starts from the present value, so an empty element changes nothing, and `value` is set only
    // after the test.
    double read = value;
    if (ReadDouble(reader, tag, read) && !std::isfinite(read))
        Fail("\"" + tag + "\" is not a finite number");
    value = read;
}

bool ReadInt64(MSAXReader& reader, std::string const& tag, std::int64_t& value)
{
    return ReadWhole(reader, tag, value, "integer", true);
}

bool ReadUInt64(MSAXReader& reader, std::string const& tag, std::uint64_t& value)
{
    return ReadWhole(reader, tag, value, "unsigned integer", false);
}

bool ReadLength32(MSAXReader& reader, std::string const& tag, std::int64_t& value)
{
    double mm = 0;
    if (!ReadDouble(reader, tag, mm))
        return false;
    double const units = mm * UnitsPerMm();
    // The cast below cuts towards zero, so adding the half first rounds: 2.5 becomes 3.0 and gives
    // 3, 2.4 becomes 2.9 and gives 2, -2.5 gives -3.
    double const rounded = units >= 0 ? units + 0.5 : units - 0.5;
    // The limits lie one past the range because the fraction is still to be cut: 2147483647.9
    // fits, 2147483648.0 does not. The test has to come before the cast, which is undefined for
    // values out of range.
    if (!std::isfinite(units) || rounded <= double(std::numeric_limits<std::int32_t>::min()) - 1.0 ||
        rounded >= double(std::numeric_limits<std::int32_t>::max()) + 1.0)
        Fail("the length \"" + tag + "\" is not finite or does not fit the 32-bit form");
    value = static_cast<std::int32_t>(rounded);
    return true;
}

bool ReadSummaryLength(MSAXReader& reader, std::string const& tag, std::int64_t& value, bool asFloat)
{
    double mm = 0;
    if (!ReadDouble(reader, tag, mm))
        return false;
    if (asFloat)
    {
        // Written as a negated "<=" so that NaN fails as well, and placed before the narrowing to
        // float, which is undefined for larger values.
        if (!(std::fabs(mm) <= double(std::numeric_limits<float>::max())))
            Fail("the length \"" + tag + "\" is not finite or out of range");
        mm = static_cast<float>(mm);
    }
    // The factor is cut to a whole number first, unlike in ReadLength32: 2.5 units per mm would
    // count as 2.
    double const units = mm * static_cast<double>(static_cast<std::int64_t>(UnitsPerMm()));
    // 2^63 is the first value past the 64-bit range.
    if (!std::isfinite(units) || units >= 9223372036854775808.0 || units < -9223372036854775808.0)
        Fail("the length \"" + tag + "\" is not finite or out of range");
    value = static_cast<std::int64_t>(units);
    return true;
}

bool ReadDistance(MSAXReader& reader, std::string const& tag, double& value)
{
    double mm = 0;
    if (!ReadDouble(reader, tag, mm))
        return false;
    if (!std::isfinite(mm))
        Fail("the distance \"" + tag + "\" is not finite");
    value = mm * UnitsPerMm();
    return true;
}

} // namespace SaxValues
} // namespace BuildJob
} // namespace TrevAM
