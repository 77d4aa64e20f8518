/*
 * Turns a shader key into two complete GLSL texts. The constructor lists the files once and maps
 * name ids to names; each request then looks up the name, builds one prefix from the key's flags,
 * reads both files again and scans the pixel text for its outputs. Edited texts therefore show up
 * on the next request, but newly added files do not.
 */
#include "rendering/shaders/ShaderSourceManager.h"

#include <sstream>
#include <stdexcept>

namespace TrevSDK::Rendering
{
namespace
{

bool EndsWith(std::string const& text, std::string const& end)
{
    // The text must be longer than the ending, so a file named just like the extension is not
    // taken as a shader with an empty name.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string DescribeKey(ShaderKey const& key)
{
    std::ostringstream s;
    s << "shader key (name id " << key.name.Value() << ", flags 0x" << std::hex << key.flags << ")";
    return s.str();
}

} // namespace

std::vector<std::string> FindDeclaredOutputs(std::string const& pixelText)
{
    static std::string const kMarker = "// output:";
    std::vector<std::string> outputs;
    std::istringstream lines(pixelText);
    for (std::string line; std::getline(lines, line) && outputs.size() < 4;)
    {
        std::size_t const start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kMarker.size(), kMarker) != 0)
            continue;
        // Extraction by word skips the blanks before the name and drops a trailing carriage
        // return. A marker with no name after it adds nothing.
        std::istringstream rest(line.substr(start + kMarker.size()));
        std::string name;
        if (rest >> name)
            outputs.push_back(name);
    }
    return outputs;
}

ShaderSourceManager::ShaderSourceManager(std::shared_ptr<IShaderFileSystem> const& fileSystem,
                                         std::string const& vertexExtension, std::string const& pixelExtension)
    : _fileSystem(fileSystem), _vertexExtension(vertexExtension), _pixelExtension(pixelExtension)
{
    if (!_fileSystem)
        throw std::invalid_argument("ShaderSourceManager needs a file system");
    // Only vertex files register a name; a missing pixel file shows up as a read error when its
    // sources are requested.
    for (std::string const& file : _fileSystem->ListFiles())
        if (EndsWith(file, _vertexExtension))
        {
            std::string const name = file.substr(0, file.size() - _vertexExtension.size());
            _names.emplace(StringId(name).Value(), name);
        }
}

ShaderSources ShaderSourceManager::GetShaderSources(ShaderKey const& key)
{
    auto const found = _names.find(key.name.Value());
    if (found == _names.end())
        throw std::runtime_error("no shader for " + DescribeKey(key));
    std::vector<std::string> const& flagNames = GetShaderFlagNames();
    // GLSL wants the version directive before everything else but blanks and comments, so the
    // defines follow it and the file's text comes last.
    std::string prefix = "#version 120\n";
    for (std::size_t bit = 0; bit < 64; ++bit)
        if ((key.flags >> bit) & 1u)
        {
            if (bit >= flagNames.size())
                throw std::runtime_error("unknown flag bit " + std::to_string(bit) + " in " + DescribeKey(key) + " (\"" +
                                         found->second + "\")");
            prefix += "#define " + flagNames[bit] + "\n";
        }
    std::string vertex, pixel;
    try
    {
        vertex = _fileSystem->ReadFile(found->second + _vertexExtension);
        pixel = _fileSystem->ReadFile(found->second + _pixelExtension);
    }
    catch (std::exception const& e)
    {
        throw std::runtime_error(std::string(e.what()) + " for " + DescribeKey(key));
    }
    ShaderSources sources;
    sources.vertexSource = prefix + vertex;
    sources.pixelSource = prefix + pixel;
    std::vector<std::string> const outputs = FindDeclaredOutputs(pixel);
    for (std::size_t k = 0; k < outputs.size(); ++k)
        sources.renderTargetNames[k] = outputs[k];
    return sources;
}

} // namespace TrevSDK::Rendering
