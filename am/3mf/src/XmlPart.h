#pragma once

// Writing and reading one XML part of a package through the SAX layer.

#include "am/3mf/PackageFile.h"
#include "am/3mf/PackageOptions.h"

#include <string>

class ISAXPersist;

namespace Format_3MF
{

/// Writes `root` as a plain XML file whose root element is `rootTag`, in UTF-8 or (with the UTF-16
/// option) UTF-16; false when the file could not be written.
bool WriteXmlPart(std::string const& path, std::string const& rootTag, ISAXPersist const& root,
                  PackageWriteContext const* ctx);

/// Reads the XML part `partName` extracted to `path` with `root` as its handler, always as plain XML.
/// Throws Exception naming the part when the file holds a document type declaration anywhere or does
/// not parse.
void ReadXmlPart(std::string const& path, std::string const& partName, ISAXPersist& root);

/// The same for the part's text handed over by `source` as it is read. Once the text fails (no parse,
/// a declaration, a handler's exception), the rest is still taken from `source` but not parsed, so
/// that a source that finds its data damaged at the end reports that instead; otherwise the first
/// failure is thrown. A mesh element's fault is thrown with the element's line, which a second call of
/// `source` finds.
void ReadXmlPart(PartSource const& source, std::string const& partName, ISAXPersist& root);

} // namespace Format_3MF
