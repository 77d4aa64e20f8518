#pragma once

namespace TrevSDK::Rendering
{

/// What a scene hands a render target to draw in one frame.
class IRenderQueue
{
public:
    virtual ~IRenderQueue() = default;
    /// Empties the queue and resets its view contexts.
    virtual void Clear() = 0;
};

} // namespace TrevSDK::Rendering
