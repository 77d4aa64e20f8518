#pragma once
// Saving and loading a whole build-parameter document: a root element "Trev:<name>" in the namespace
// "urn:Trevalis" whose children a root handler of the caller writes or reads.

#include "fileio/sax/ISAXPersist.h"

#include <functional>
#include <string>

namespace GenericBuildParameters
{

/// Makes the root handler of one save or load; the caller's object is owned by the function and
/// destroyed before it returns.
using RootHandlerFactory = std::function<ISAXPersist*()>;

/// Writes the document at `path`: with `archive` a zip container (entry protection level 1, default
/// compression, ZIP64 entries), else plain XML with embedded blobs. The target is replaced only when
/// the whole document was written and closed: true then. False when the file cannot be opened (the
/// factory is not called), when the root handler's Write reports false (the document is abandoned,
/// an existing file keeps its content), when an object refers to one that was not written, or when
/// closing fails. Other exceptions pass to the caller.
bool SaveDocument(std::string const& path, bool archive, std::string const& rootName, RootHandlerFactory const& factory);

/// Reads the document at `path` (plain XML or zip, recognised by the reader) through the root
/// handler and initialises the helpers the handlers created. The root element must be `rootName`
/// (under any namespace prefix): another document kind fails before the root handler sees anything.
/// True when the file was parsed to its end; false on any structured-file error (a missing file,
/// malformed XML, a refused decryption, another root element, a value that is not a number...), whose
/// text goes to `*errorText` when given. What was read before a failure stays where the handlers put
/// it.
bool LoadDocument(std::string const& path, std::string const& rootName, RootHandlerFactory const& factory,
                  std::string* errorText = nullptr);

} // namespace GenericBuildParameters
