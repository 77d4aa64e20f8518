/*
 * Gives each parse its own parser on the stack, which takes over the handler, so handlers still
 * open are destroyed on return and on a throw alike.
 */
#include "server/xml/XMLParsing.h"

#include "XMLExpatParser.h"

bool ParseXML(std::string const& path, std::unique_ptr<ITagHandler>& handler)
{
    XMLExpatParser parser(handler);
    return parser.Parse(path);
}

bool ParseXMLString(std::string const& text, std::unique_ptr<ITagHandler>& handler)
{
    XMLExpatParser parser(handler);
    return parser.ParseString(text);
}

bool ParseXMLData(std::vector<unsigned char> const& data, std::unique_ptr<ITagHandler>& handler)
{
    XMLExpatParser parser(handler);
    return parser.ParseData(data);
}
