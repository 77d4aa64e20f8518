#pragma once

#include "app/core/CameraInfo.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{
class IRenderer;
class IRenderQueue;
} // namespace TrevSDK::Rendering

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// What a scene item's `Render` receives for one frame.
struct RenderContext
{
    RenderContext(std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer,
                  std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue, CameraInfo const& camera,
                  TrevSDK::Common::Logging::ILogger& logger)
        : renderer(renderer), queue(queue), logger(logger), camera(camera)
    {
    }

    /// Layers of the render queue the scene sets contexts for (drawn in ascending order).
    static constexpr std::uint32_t GridLayer = 50;
    static constexpr std::uint32_t SliceViewer3DLayer = 100;
    static constexpr std::uint32_t Overlay = 225;
    static constexpr std::uint32_t OrientationIndicatorLayer = 240;
    static constexpr std::uint32_t View2DLayer = 256;
    static constexpr std::uint32_t ScreenLayer = 455;

    std::shared_ptr<TrevSDK::Rendering::IRenderer> renderer; ///< makes the render objects
    std::shared_ptr<TrevSDK::Rendering::IRenderQueue> queue; ///< what the frame is drawn from
    TrevSDK::Common::Logging::ILogger& logger;
    CameraInfo camera;        ///< the camera of this frame
    bool needsRedraw = false; ///< set by an item that wants one more frame
};
