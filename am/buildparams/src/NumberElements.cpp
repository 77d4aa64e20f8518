/*
 * Reads one number from an element's text and checks its range before storing it. The three
 * readers share one pattern: an element without text returns false, a malformed or out-of-range
 * number throws through FailElementValue, and the target changes only on success.
 */
#include "am/buildparams/SingleItemHandlers.h"

#include "NumberText.h"

#include "fileio/sax/MSAXError.h"

namespace GenericBuildParameters
{

namespace
{
// The element's text, or false for an element without any (the caller keeps its value).
bool TextOf(MSAXReader& reader, std::string& text)
{
    reader.ReadValue(text);
    return !NumberText::FirstWord(text).empty();
}
} // namespace

void FailElementValue(MSAXReader& reader, std::string const& text)
{
    // A hostile text can be long: the message shows its start.
    std::string shown = NumberText::FirstWord(text);
    // A word of 50 characters appears as its first 40 followed by "..."; one of exactly 40 is
    // shown whole.
    if (shown.size() > 40)
        shown = shown.substr(0, 40) + "...";
    throw TrevSDK::FileIO::MSAXError::MStopParsing(
        "the value \"" + shown + "\" of \"" + reader.GetParentTag(0) + "\" is not a usable number", 524);
}

bool ReadIntegerElement(MSAXReader& reader, std::int64_t& value, std::int64_t min, std::int64_t max)
{
    std::string text;
    if (!TextOf(reader, text))
        return false;
    std::int64_t parsed = 0;
    // Both bounds are inclusive: with min 0 and max 10, "10" is stored and "11" stops the parsing.
    if (!NumberText::ParseInt64(text, parsed) || parsed < min || parsed > max)
        FailElementValue(reader, text);
    value = parsed;
    return true;
}

bool ReadUnsignedElement(MSAXReader& reader, std::uint64_t& value, std::uint64_t max)
{
    std::string text;
    if (!TextOf(reader, text))
        return false;
    std::uint64_t parsed = 0;
    if (!NumberText::ParseUInt64(text, parsed) || parsed > max)
        FailElementValue(reader, text);
    value = parsed;
    return true;
}

bool ReadFiniteElement(MSAXReader& reader, double& value, double limit)
{
    std::string text;
    if (!TextOf(reader, text))
        return false;
    double parsed = 0;
    // The limit bounds the magnitude on both sides: with 10, "-10" passes and "-10.5" throws.
    if (!NumberText::ParseFinite(text, parsed) || parsed > limit || parsed < -limit)
        FailElementValue(reader, text);
    value = parsed;
    return true;
}

} // namespace GenericBuildParameters
