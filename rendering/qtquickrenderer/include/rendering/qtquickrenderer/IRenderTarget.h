#pragma once

#include "rendering/qtquickrenderer/IRenderQueue.h"

#include <array>

namespace TrevSDK::Rendering
{

/// An image a render queue is drawn into.
class IRenderTarget
{
public:
    virtual ~IRenderTarget() = default;
    /// Clears the target with `clearColour` (red, green, blue, alpha in 0..1), draws the queue into it and
    /// resolves multisampling into the texture that shows it.
    virtual void Draw(IRenderQueue& queue, std::array<float, 4> const& clearColour) = 0;
};

} // namespace TrevSDK::Rendering
