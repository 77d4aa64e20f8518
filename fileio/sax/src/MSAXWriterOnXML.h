#pragma once

#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MXMLWriter.h"

#include <string>

namespace TrevSAX
{

/// The part of a container writer that goes straight to its XML text writer:
/// elements, attributes, character data and the substitute character. Every
/// call returns false (or does nothing) while the container has no XML
/// writer, i.e. before Open and after Close.
class MSAXWriterOnXML : public ISAXWriterImp
{
public:
    bool WriteStartTag(char const* tag) override;
    bool WriteAttribute(char const* name, char const* value) override;
    /// The text escaped, trimmed first when `trimmed`.
    bool WriteCharData(std::string const& text, bool trimmed) override;
    bool WriteEndTag(char const* tag) override;
    bool WriteTextElement(char const* tag, std::string_view text, bool trimmed) override;
    bool CanWriteMarkup() override;
    bool WriteMarkup(std::string_view markup) override;
    void SubstituteInvalidXMLChars(char32_t replacement) override;

protected:
    /// The container's XML writer, or null while none is open.
    virtual MXMLWriterBase* _XMLWriter() = 0;
};

} // namespace TrevSAX
