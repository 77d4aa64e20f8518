/*
 * Keeps a stack of handlers in step with the elements being parsed. Reporting an element pushes an
 * entry that inherits the handler in use, PushTagHandler may swap that entry's handler for the
 * element's children, and the matching end tag pops it. The bottom entry holds the root handler
 * and stays until destruction, so the document element finds a handler too.
 */
#include "XMLExpatParser.h"

#include "fileio/sax/MSAXError.h"

#include <stdexcept>

XMLExpatParser::~XMLExpatParser()
{
    while (!_handlers.empty())
        _handlers.pop_back();
}

XMLExpatParser::XMLExpatParser(std::unique_ptr<ITagHandler>& root)
{
    _handlers.push_back(Entry{std::shared_ptr<ITagHandler>(std::move(root)), 0});
}

bool XMLExpatParser::ParseData(std::vector<unsigned char> const& data)
{
    if (data.empty())
        return true;
    _CreateParser(&MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
    try
    {
        if (!_Feed(reinterpret_cast<char const*>(data.data()), data.size(), true))
            throw TrevSDK::FileIO::MSAXError::MParse();
    }
    catch (...)
    {
        _Close();
        throw;
    }
    _Close();
    return true;
}

bool XMLExpatParser::_HandleTag(std::string const& name)
{
    std::shared_ptr<ITagHandler> const handler = _handlers.back().handler;
    // The handler of the element itself stays in the entry below, so PushTagHandler can replace
    // this new one while that handler is still running.
    _handlers.push_back(Entry{handler, m_open_elements.size()});
    if (!handler)
        return true;
    _handling = true;
    // Clears the flag on a throw too, so PushTagHandler stays refused outside HandleTag.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } const reset{_handling};
    return handler->HandleTag(*this, name);
}

bool XMLExpatParser::_HandleAttribute(std::string const& name, std::string const& value)
{
    // Attributes may come before a handler was set, and calling an empty std::function throws.
    if (_attributeHandler)
        _attributeHandler(_PendingName(), name, value);
    return true;
}

void XMLExpatParser::_HandleEndTag(std::string const&)
{
    // Elements inside a skipped element pushed nothing; the depth tells them apart.
    if (_handlers.size() > 1 && _handlers.back().depth == m_open_elements.size())
        _handlers.pop_back();
}

void XMLExpatParser::PushTagHandler(std::unique_ptr<ITagHandler>& handler)
{
    if (!_handling)
        throw std::logic_error("PushTagHandler is only valid while an element is handled");
    _handlers.back().handler = std::shared_ptr<ITagHandler>(std::move(handler));
}

bool XMLExpatParser::ReadValue(double& value)
{
    return MXMLExpat::ReadValue(value);
}

void XMLExpatParser::ReadValue(std::string& value)
{
    value = m_character_data;
}

bool XMLExpatParser::HasAttribute(std::string const& name)
{
    return !MXMLExpat::ReadAttribute(name).empty();
}

void XMLExpatParser::ReadAttribute(std::string const& name, std::string& value)
{
    value = MXMLExpat::ReadAttribute(name);
}

void XMLExpatParser::SetAttributeHandler(AttributeHandler handler)
{
    _attributeHandler = std::move(handler);
}
