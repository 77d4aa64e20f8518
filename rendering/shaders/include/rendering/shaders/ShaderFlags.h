#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{

/// Every shader flag name, in bit order: flag i has the bit 1 << i.
std::vector<std::string> const& GetShaderFlagNames();

/// The flag repository over that table: a listed name gives (true, its bit), any other (false, 0).
class ShaderFlagTable : public IShaderFlagRepository
{
public:
    std::pair<bool, std::uint64_t> FindFlag(StringId name) const override;
};

} // namespace TrevSDK::Rendering
