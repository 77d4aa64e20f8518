#pragma once

#include "server/xml/IParser.h"

#include "fileio/sax/MXMLExpat.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

/// Turns the element reports of MXMLExpat into calls of a stack of tag
/// handlers. One object serves one parse.
class XMLExpatParser final : public MXMLExpat, public IParser
{
public:
    /// `root` receives the document element (taken over).
    explicit XMLExpatParser(std::unique_ptr<ITagHandler>& root);

    /// Ends the handlers still open innermost first, as the elements would have ended, so a handler's
    /// completion never runs after an enclosing one freed what it fills (a parse cut short).
    ~XMLExpatParser();

    /// Parses a byte buffer as one final piece (true; empty input returns at once).
    bool ParseData(std::vector<unsigned char> const& data);

    void PushTagHandler(std::unique_ptr<ITagHandler>& handler) override;
    bool ReadValue(double& value) override;
    void ReadValue(std::string& value) override;
    bool HasAttribute(std::string const& name) override;
    void ReadAttribute(std::string const& name, std::string& value) override;
    void SetAttributeHandler(AttributeHandler handler) override;

protected:
    bool _HandleTag(std::string const& name) override;
    bool _HandleAttribute(std::string const& name, std::string const& value) override;
    void _HandleEndTag(std::string const& name) override;

private:
    struct Entry
    {
        std::shared_ptr<ITagHandler> handler; ///< null: the element's descendants pass without calls
        std::size_t depth;                    ///< the nesting of the element it was pushed for (0: the parse's own)
    };

    std::deque<Entry> _handlers;
    AttributeHandler _attributeHandler;
    bool _handling = false;
};
