#pragma once

#include "rendering/pipeline/ShaderKey.h"
#include "rendering/utilities/ShaderSources.h"
#include "rendering/utilities/StringId.h"

#include <cstdint>
#include <utility>

namespace TrevSDK::Rendering
{

/// Gives the program texts of a shader key; throws when the key names no shader.
class IShaderSourceManager
{
public:
    virtual ~IShaderSourceManager() = default;
    virtual ShaderSources GetShaderSources(ShaderKey const& key) = 0;
};

/// Gives the bits of a shader flag by name: whether it was found, and its bits (0 when not found).
class IShaderFlagRepository
{
public:
    virtual ~IShaderFlagRepository() = default;
    virtual std::pair<bool, std::uint64_t> FindFlag(StringId name) const = 0;
};

} // namespace TrevSDK::Rendering
