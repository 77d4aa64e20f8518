#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <string>

namespace TrevSAX
{

/// Saves one whole document through a fresh writer without a context. `open(writer)` sets the project
/// element up and opens the target (false: nothing was opened); `write(writer)` writes the content and
/// closes what it opened before returning. A failed write abandons the document, so a half-written file
/// never replaces the target. True only when the document was opened, written and closed; a missing
/// reference counts as a failed save.
template <typename Open, typename Write> bool SaveSAXDocument(Open&& open, Write&& write)
{
    try
    {
        SAXWriter writer(nullptr);
        if (!open(writer))
            return false;
        if (!write(writer))
        {
            writer.GetBase().Abandon();
            return false;
        }
        return writer.Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const&)
    {
        return false;
    }
}

/// Reads the document at `path` into `root` through a fresh reader without a context and initialises the
/// loaded helpers. False on any reader or handler error; its text then goes to `*errorText` when given.
inline bool LoadSAXDocument(char const* path, ISAXPersistBase* root, std::string* errorText = nullptr)
{
    try
    {
        SAXReader reader(nullptr);
        reader.Parse(path, root);
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& error)
    {
        if (errorText != nullptr)
            *errorText = error.GetText();
        return false;
    }
}

} // namespace TrevSAX
