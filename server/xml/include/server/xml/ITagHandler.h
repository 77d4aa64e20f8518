#pragma once

#include <string>

class IParser;

/// Receives elements from an IParser, once per element.
class ITagHandler
{
public:
    virtual ~ITagHandler() = default;
    /// One element: its text and attributes can be read from `parser`, and a
    /// handler for its children can be pushed there. Returning false for an
    /// element with children skips them.
    virtual bool HandleTag(IParser& parser, std::string const& name) = 0;
};
