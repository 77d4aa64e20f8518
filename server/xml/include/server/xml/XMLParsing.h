#pragma once

#include "server/xml/IParser.h"

#include <memory>
#include <string>
#include <vector>

// Event-driven parsing through a stack of tag handlers. Each function takes
// the handler of the document element (the pointer is emptied) and destroys it
// when the parse ends. Malformed XML throws TrevSDK::FileIO::MSAXError::MParse
// (fileio/sax/MSAXError.h); a handler may end the parse by throwing
// MSAXError::MStopParsing, which is passed on naming the innermost open element.

/// Parses the file at `path`; false when it cannot be opened. An empty file or
/// a read error throws MParse.
bool ParseXML(std::string const& path, std::unique_ptr<ITagHandler>& handler);
/// Parses XML text; an empty text returns true without calling the handler.
bool ParseXMLString(std::string const& text, std::unique_ptr<ITagHandler>& handler);
/// Parses a byte buffer; an empty buffer returns true without calling the handler.
bool ParseXMLData(std::vector<unsigned char> const& data, std::unique_ptr<ITagHandler>& handler);
