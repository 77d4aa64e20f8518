/*
 * Writes a value as a complete element by putting the tagless write calls between a start and an
 * end tag.
 */
#include "fileio/sax/MSAXWriter.h"

namespace TrevSAX
{

bool ISAXWriter::WriteValue(char const* tag, float value, int precision, bool fixed)
{
    bool ok = WriteStartTag(tag);
    // The call stands before && ok so that it runs even after a failure, and the end tag below
    // likewise.
    ok = WriteValue(value, precision, fixed) && ok;
    ok = WriteEndTag(tag) && ok;
    return ok;
}

bool ISAXWriter::WriteValue(char const* tag, double value, int precision, bool fixed)
{
    bool ok = WriteStartTag(tag);
    ok = WriteValue(value, precision, fixed) && ok;
    ok = WriteEndTag(tag) && ok;
    return ok;
}

bool ISAXWriter::WriteTextElement(char const* tag, std::string_view text)
{
    WriteStartTag(tag);
    bool const ok = text.empty() || _WriteTrimmedCharData(std::string(text));
    WriteEndTag(tag);
    return ok;
}

} // namespace TrevSAX
