#include "am/buildparams/arcam/ArcamBuildParameters.h"

#include <boost/filesystem.hpp>

namespace ArcamBuildParameters
{

bool StaysInsideRoot(std::string const& path)
{
    long depth = 0;
    for (auto const& part : boost::filesystem::path(path))
    {
        std::string const name = part.string();
        if (name == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (name != "." && name != "/" && !name.empty())
            ++depth;
    }
    return true;
}

bool LoadThemeFile(TrevAM::FileContent& content, std::string const& sourcePath, std::string const& location)
{
    content._SetSourcePathOnly(sourcePath);
    content.SetTempFile(nullptr);
    boost::system::error_code error;
    // A device, a pipe or a huge file is never read: only a regular file of bounded size.
    if (location.empty() || !boost::filesystem::is_regular_file(location, error) || error)
        return false;
    std::uintmax_t const size = boost::filesystem::file_size(location, error);
    if (error || size > g_max_theme_file_bytes)
        return false;
    return content._UpdateContent(location);
}

} // namespace ArcamBuildParameters
