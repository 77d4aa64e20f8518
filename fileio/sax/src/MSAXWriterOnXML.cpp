/*
 * Passes elements, attributes and text on to the XML writer that the derived container supplies
 * through _XMLWriter. Each call fetches the pointer anew and checks it, because the writer may
 * appear or vanish between calls.
 */
#include "MSAXWriterOnXML.h"

#include "fileio/sax/SAXUtilities.h"

namespace TrevSAX
{

bool MSAXWriterOnXML::WriteStartTag(char const* tag)
{
    MXMLWriterBase* xml = _XMLWriter();
    return xml != nullptr && xml->WriteStartTag(tag);
}

bool MSAXWriterOnXML::WriteAttribute(char const* name, char const* value)
{
    MXMLWriterBase* xml = _XMLWriter();
    return xml != nullptr && xml->WriteAttribute(name, value);
}

bool MSAXWriterOnXML::WriteCharData(std::string const& text, bool trimmed)
{
    MXMLWriterBase* xml = _XMLWriter();
    return xml != nullptr && TrevSAXUtilities::WriteCharacterData(*xml, text, trimmed);
}

bool MSAXWriterOnXML::WriteEndTag(char const* tag)
{
    MXMLWriterBase* xml = _XMLWriter();
    return xml != nullptr && xml->WriteEndTag(tag);
}

bool MSAXWriterOnXML::WriteTextElement(char const* tag, std::string_view text, bool trimmed)
{
    MXMLWriterBase* xml = _XMLWriter();
    if (xml == nullptr)
        return false;
    // Trimmed here, since the XML writer's WriteTextElement has no such option.
    if (trimmed)
        text = TrevSAXUtilities::TrimCharacterData(text);
    return xml->WriteTextElement(tag, text);
}

bool MSAXWriterOnXML::CanWriteMarkup()
{
    return _XMLWriter() != nullptr;
}

bool MSAXWriterOnXML::WriteMarkup(std::string_view markup)
{
    MXMLWriterBase* xml = _XMLWriter();
    return xml != nullptr && xml->WriteMarkup(markup);
}

void MSAXWriterOnXML::SubstituteInvalidXMLChars(char32_t replacement)
{
    // Without a writer the character is dropped and not remembered, so a call before Open has no
    // effect on the writer made later.
    if (MXMLWriterBase* xml = _XMLWriter())
        xml->SubstituteInvalidXMLChars(replacement);
}

} // namespace TrevSAX
