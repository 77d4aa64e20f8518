/*
 * Turns part names into archive entry names and temporary paths, and refuses entry names that
 * could point outside a folder. For example "/3D/a.model" becomes the entry "3D/a.model" and the
 * file name "a.model".
 */
#include "PartNames.h"

#include "am/3mf/Exception.h"
#include "common/filesystem/TemporaryDirectory.h"

#include <cstdio>

namespace Format_3MF
{

std::string EntryName(std::string const& partName)
{
    // Only one slash goes: "//a" becomes "/a", which CheckEntryName refuses.
    return !partName.empty() && partName.front() == '/' ? partName.substr(1) : partName;
}

std::string FileNamePart(std::string const& partName)
{
    std::size_t const slash = partName.find_last_of('/');
    // A name that ends in "/" gives an empty file name.
    return slash == std::string::npos ? partName : partName.substr(slash + 1);
}

std::string TemporaryPathFor(std::string const& partName)
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + FileNamePart(partName);
}

void CheckEntryName(std::string const& entryName)
{
    bool bad = entryName.empty() || entryName.front() == '/' || entryName.find('\\') != std::string::npos ||
               entryName.find(':') != std::string::npos;
    // ".." as a whole component: "a/../b", "../b", "a/..".
    for (std::size_t at = 0; !bad && at <= entryName.size();)
    {
        // Without a further slash, find gives npos and min clamps it to the end. For "a/.." the
        // components are "a" at 0 and ".." at 2; a name such as "a..b" passes.
        std::size_t const end = std::min(entryName.find('/', at), entryName.size());
        std::string const component = entryName.substr(at, end - at);
        bad = component == "..";
        at = end + 1;
    }
    if (bad)
        throw Exception("Refused 3mf part name \"" + entryName + "\"");
}

void RemoveFile(std::string const& path)
{
    if (!path.empty())
        std::remove(path.c_str());
}

} // namespace Format_3MF
