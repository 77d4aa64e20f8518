#include "M2DSliceStackPostProcessSaxParts.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXUtilities.h"

#include <array>
#include <charconv>
#include <cmath>

namespace M2DSliceStackPostProcess::SaxValues
{
namespace
{
// Parses the whole text as one number of type T; false for anything else (a leading '+' is allowed).
template <class T> bool ParseWhole(std::string const& text, T& value)
{
    char const* first = text.data();
    char const* const last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto const [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}
} // namespace

void FormatError(MSAXReader& reader, std::string const& text, char const* problem)
{
    std::string where = "\"" + reader.GetParentTag(0) + "\"";
    if (std::string const parent = reader.GetParentTag(1); !parent.empty())
        where += " in \"" + parent + "\"";
    throw TrevSDK::FileIO::MSAXError::MGenericRead(
        "Post-processing parameters: " + where + " holds \"" + text + "\", " + problem, 0);
}

bool ReadName(MSAXReader& reader, std::string& value)
{
    std::string text = TrevSAXUtilities::TrimmedElementText(reader);
    if (text.empty())
        return false;
    value = std::move(text);
    return true;
}

bool ReadBool(MSAXReader& reader, bool& value)
{
    return reader.ReadValue(value);
}

bool ReadSigned(MSAXReader& reader, std::int64_t& value)
{
    std::string text;
    if (!ReadName(reader, text))
        return false;
    std::int64_t v = 0;
    if (!ParseWhole(text, v))
        FormatError(reader, text, "which is not a 64-bit integer");
    value = v;
    return true;
}

bool ReadUnsigned(MSAXReader& reader, std::uint64_t& value, std::uint64_t cap)
{
    std::string text;
    if (!ReadName(reader, text))
        return false;
    std::uint64_t v = 0;
    if (!ParseWhole(text, v))
        FormatError(reader, text, "which is not an unsigned 64-bit integer");
    if (v > cap)
        FormatError(reader, text, ("which is above the limit of " + std::to_string(cap)).c_str());
    value = v;
    return true;
}

bool ReadDouble(MSAXReader& reader, double& value)
{
    std::string text;
    if (!ReadName(reader, text))
        return false;
    double v = 0;
    if (!ParseWhole(text, v))
        FormatError(reader, text, "which is not a number");
    if (!std::isfinite(v))
        FormatError(reader, text, "which is not a finite number");
    value = v;
    return true;
}

bool ReadFloat(MSAXReader& reader, float& value)
{
    double v = 0;
    if (!ReadDouble(reader, v))
        return false;
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        FormatError(reader, TrevSAXUtilities::TrimmedElementText(reader), "which is outside the float range");
    value = static_cast<float>(v);
    return true;
}

bool ReadLength(MSAXReader& reader, double factor, std::int64_t& value)
{
    double v = 0;
    if (!ReadDouble(reader, v))
        return false;
    double const scaled = std::trunc(v * factor);
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= limit || scaled < -limit)
        FormatError(reader, TrevSAXUtilities::TrimmedElementText(reader),
                    "which leaves the 64-bit range of internal units");
    value = static_cast<std::int64_t>(scaled);
    return true;
}

bool WriteBool(MSAXWriter& writer, char const* tag, bool value)
{
    return TrevSAXUtilities::WriteFlagElement(writer, tag, value);
}

bool WriteSigned(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    return writer.WriteValue(tag, std::to_string(value));
}

bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value)
{
    return writer.WriteValue(tag, std::to_string(value));
}

bool WriteText(MSAXWriter& writer, char const* tag, std::string const& value)
{
    return writer.WriteValue(tag, value);
}
} // namespace M2DSliceStackPostProcess::SaxValues

namespace M2DSliceStackPostProcess
{
bool ISaxDistanceUnitHelper::_WriteDistanceValue(MSAXWriter& writer, char const* tag, std::int64_t length,
                                                 int precision, bool fixed) const
{
    if (!(m_factor > 0.0) || !std::isfinite(m_factor))
        return false;
    return writer.WriteValue(tag, static_cast<double>(length) / m_factor, precision, fixed);
}

bool ISaxDistanceUnitHelper::_ReadDistanceValue(MSAXReader& reader, std::int64_t& length) const
{
    if (!(m_factor > 0.0) || !std::isfinite(m_factor))
        throw TrevSDK::FileIO::MSAXError::MGenericRead("Post-processing parameters: the length factor " +
                                                           std::to_string(m_factor) +
                                                           " is not a positive number",
                                                       0);
    return SaxValues::ReadLength(reader, m_factor, length);
}

namespace
{
constexpr std::array<char const*, 7> kShapeNames = {
    "Rectangular", "Diamond", "Hexagonal", "Stripe", "StripeHexagons", "StripeSquares", "StripeBricks"};
}

std::string GetStringFromPatternShape(M2DSliceGridSplitParameters::MShape shape)
{
    auto const i = static_cast<std::int32_t>(shape);
    return i >= 0 && i < static_cast<std::int32_t>(kShapeNames.size()) ? kShapeNames[i] : kShapeNames[0];
}

M2DSliceGridSplitParameters::MShape GetPatternShapeFromString(std::string const& text)
{
    for (std::size_t i = 0; i < kShapeNames.size(); ++i)
        if (text == kShapeNames[i])
            return static_cast<M2DSliceGridSplitParameters::MShape>(i);
    return M2DSliceGridSplitParameters::Rectangular;
}
} // namespace M2DSliceStackPostProcess
