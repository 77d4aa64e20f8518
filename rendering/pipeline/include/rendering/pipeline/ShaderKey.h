#pragma once

#include "rendering/utilities/StringId.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// Selects one shader program: its name and the flags that pick a variant of it.
struct ShaderKey
{
    StringId name;
    std::uint64_t flags = 0;

    friend bool operator==(ShaderKey const& a, ShaderKey const& b) { return a.name == b.name && a.flags == b.flags; }
    friend bool operator!=(ShaderKey const& a, ShaderKey const& b) { return !(a == b); }
    /// Name first (its value compared as signed), then flags (unsigned).
    friend bool operator<(ShaderKey const& a, ShaderKey const& b)
    {
        auto const x = static_cast<std::int64_t>(a.name.Value()), y = static_cast<std::int64_t>(b.name.Value());
        if (x != y)
            return x < y;
        return a.flags < b.flags;
    }
};

} // namespace TrevSDK::Rendering
