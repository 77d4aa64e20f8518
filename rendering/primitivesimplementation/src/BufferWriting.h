#pragma once

#include "common/shared/Color.h"

namespace TrevSDK::Rendering
{

/// Writes the four channels of a colour at `out`.
inline void WriteColor(float* out, Common::Color const& c)
{
    c.Get(out[0], out[1], out[2], out[3]);
}

/// Fills `count` entries of four floats with (0, 0, 0, 1).
inline void FillEntries(float* out, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = 0.0f;
        out[4 * i + 3] = 1.0f;
    }
}

inline bool IsOn(Common::Color const& c)
{
    return c != Common::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace TrevSDK::Rendering
