#pragma once

#include "rendering/qtquickrenderer/IRenderQueue.h"

namespace TrevSDK::Rendering
{

/// The queue in its least form: it holds no scene items yet, so a target draws only its clear.
class RenderQueue final : public IRenderQueue
{
public:
    void Clear() override {}
};

} // namespace TrevSDK::Rendering
