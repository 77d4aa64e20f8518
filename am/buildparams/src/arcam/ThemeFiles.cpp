#include "am/buildparams/arcam/ArcamBuildParameters.h"

#include <boost/filesystem.hpp>

namespace ArcamBuildParameters
{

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
