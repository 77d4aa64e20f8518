#pragma once

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <string>

namespace TrevAM::SaxValues
{

// One whole element whose text is the value's text form.
template <class T> bool WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

inline bool WriteElement(MSAXWriter& writer, char const* tag, std::string const& value)
{
    return writer.WriteValue(tag, value);
}

inline bool WriteElement(MSAXWriter& writer, char const* tag, char const* value)
{
    return writer.WriteValue(tag, std::string(value != nullptr ? value : ""));
}

// The current element's text, also an empty one.
inline std::string ReadText(MSAXReader& reader)
{
    std::string text;
    reader.ReadValue(text);
    return text;
}

} // namespace TrevAM::SaxValues
