#pragma once

#include "server/xml/IXMLDocument.h"

#include <string>

/// Writes the tree under `root` as a UTF-16 XML file at `path` through a
/// temporary file beside it, renamed over `path` once every write and the
/// close succeeded; false otherwise, when `path` is left as it was.
bool SaveXMLTree(IXMLDocument::Node const& root, std::string const& path);
