/*
 * Reads shader texts from one folder on demand and caches nothing. Listing does not throw on
 * folder errors: a folder that cannot be opened gives an empty list, and a failing step ends the
 * list early. Reading throws when the file cannot be opened.
 */
#include "rendering/shaders/ShaderSourceManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TrevSDK::Rendering
{

ShaderFileSystem::ShaderFileSystem(std::string const& folder) : _folder(folder) {}

std::vector<std::string> ShaderFileSystem::ListFiles() const
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(_folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path().filename().string());
    return files;
}

std::string ShaderFileSystem::ReadFile(std::string const& name) const
{
    // Binary mode keeps the bytes as stored, with no translation of line ends.
    std::ifstream in(std::filesystem::path(_folder) / name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read shader file \"" + name + "\" in \"" + _folder + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace TrevSDK::Rendering
