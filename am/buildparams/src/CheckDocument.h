#pragma once
// The quick file-type test of the family files: the document is parsed with a check as root handler
// that notes the root's children and reads nothing below them.

#include "am/buildparams/Documents.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace GenericBuildParameters
{

/// Parses `path`, whose root must be `rootName`, offering the root's children to `check` (not owned).
/// False when the file cannot be parsed.
inline bool ParseWithCheck(std::string const& path, std::string const& rootName, ISAXPersistBase& check)
{
    struct Forward : ISAXPersistHelper
    {
        explicit Forward(ISAXPersistBase& check) : check(check) {}
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            return check.HandleTag(tag, reader);
        }
        ISAXPersistBase& check;
    };
    return LoadDocument(path, rootName, [&check] { return new Forward(check); });
}

} // namespace GenericBuildParameters
