#pragma once

#include <cstddef>
#include <cstdint>

namespace TrevSDK::Rendering::detail
{

/// CityHash64 of `length` bytes at `data`, version 1.0 of the published algorithm, without seed
/// (version 1.1 changed the short-input paths and gives other values).
std::uint64_t CityHash64(char const* data, std::size_t length);

} // namespace TrevSDK::Rendering::detail
