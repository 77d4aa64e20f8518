#pragma once

#include "fileio/sax/MSAXWriter.h"

// Whole value elements in the forms of the structured file persistence.
namespace TrevCL
{

// An element holding the value's text form (flags "true"/"false", integers in decimal).
template <class T> bool WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.TrevSAX::ISAXWriter::WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

// An element holding a text.
inline bool WriteText(MSAXWriter& writer, char const* tag, std::string const& text)
{
    return writer.WriteValue(tag, text);
}

} // namespace TrevCL
