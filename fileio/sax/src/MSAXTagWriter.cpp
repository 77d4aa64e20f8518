/*
 * Ties an XML element to a C++ scope: the constructor writes the start tag and the destructor the
 * end tag, so nested objects give nested elements.
 */
#include "fileio/sax/MSAXTagWriter.h"

MSAXTagWriter::MSAXTagWriter(MSAXWriter& writer, char const* tag) : m_tag(tag), m_writer(writer)
{
    m_writer.WriteStartTag(m_tag);
}

MSAXTagWriter::~MSAXTagWriter()
{
    m_writer.WriteEndTag(m_tag);
}

bool MSAXTagWriter::WriteValue(std::string const& text)
{
    // Set before the write, so it stays true even when that fails.
    m_value_written = true;
    return m_writer._WriteTrimmedCharData(text);
}

bool MSAXTagWriter::WriteValue(float const& value, int precision, bool fixed)
{
    m_value_written = true;
    return m_writer.WriteValue(value, precision, fixed);
}

bool MSAXTagWriter::WriteValue(double const& value, int precision, bool fixed)
{
    m_value_written = true;
    return m_writer.WriteValue(value, precision, fixed);
}
