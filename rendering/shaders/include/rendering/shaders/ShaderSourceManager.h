#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/shaders/ShaderFlags.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{

/// Where shader texts are read from.
class IShaderFileSystem
{
public:
    virtual ~IShaderFileSystem() = default;
    /// The names of all files (no folders).
    virtual std::vector<std::string> ListFiles() const = 0;
    /// The whole text of a file; throws when it cannot be read.
    virtual std::string ReadFile(std::string const& name) const = 0;
};

/// The files of one folder on disk.
class ShaderFileSystem : public IShaderFileSystem
{
public:
    explicit ShaderFileSystem(std::string const& folder);
    std::vector<std::string> ListFiles() const override;
    std::string ReadFile(std::string const& name) const override;

private:
    std::string _folder;
};

/// Finds "<name><vertexExtension>" and "<name><pixelExtension>" for a key by the StringId of <name>, and
/// puts "#version 120" and one "#define" per set flag bit in front of each text. The colour outputs a
/// pixel text declares, in output order, are its lines "// output: <name>"; they are reported after the
/// two texts. An unknown name or a flag bit without a name is an error that names the key.
class ShaderSourceManager : public IShaderSourceManager, public ShaderFlagTable
{
public:
    ShaderSourceManager(std::shared_ptr<IShaderFileSystem> const& fileSystem, std::string const& vertexExtension,
                        std::string const& pixelExtension);

    ShaderSources GetShaderSources(ShaderKey const& key) override;

private:
    std::shared_ptr<IShaderFileSystem> _fileSystem;
    std::string _vertexExtension;
    std::string _pixelExtension;
    std::map<std::uint64_t, std::string> _names; ///< shader name by its StringId value
};

/// The colour output names that a pixel text declares, in order (at most four).
std::vector<std::string> FindDeclaredOutputs(std::string const& pixelText);

} // namespace TrevSDK::Rendering
