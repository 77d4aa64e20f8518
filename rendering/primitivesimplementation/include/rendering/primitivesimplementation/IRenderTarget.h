#pragma once

#include "common/shared/Color.h"
#include "rendering/pipeline/IPipeline.h"
#include "rendering/primitivesimplementation/IImage2d.h"
#include "rendering/primitivesimplementation/IRenderQueue.h"
#include "rendering/utilities/ImageDescription.h"
#include "rendering/utilities/Size.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{

/// Samples per pixel: 2^value for 1 to 4.
enum class AntiAliasing : std::uint32_t
{
    None = 0,
    Samples2 = 1,
    Samples4 = 2,
    Samples8 = 3,
    Samples16 = 4,
};

/// Where a render queue draws.
class IRenderTarget
{
public:
    virtual ~IRenderTarget() = default;
    virtual Size GetSize() const = 0;
    /// The level obtained, which can be lower than the one asked for.
    virtual AntiAliasing GetAntiAliasing() const = 0;
    /// Clears the target with the colour and draws the queue into it.
    virtual void Draw(IRenderQueue& queue, Common::Color const& clearColor) = 0;
    /// As Draw, with one sample per pixel: for frames soon replaced (a view being dragged). A target
    /// without multisampling draws as Draw does.
    virtual void DrawSingleSampled(IRenderQueue& queue, Common::Color const& clearColor) { Draw(queue, clearColor); }
};

/// A target drawing into a texture of its own, which can be read back or sampled as an image.
class IOffscreenRenderTarget : public IRenderTarget, public IImage2d
{
public:
    /// A change makes new images; their content is lost.
    virtual void SetAlphaChannel(bool on) = 0;
    virtual bool HasAlphaChannel() const = 0;
    /// Copies the (resolved) pixels into the described memory; false when they cannot be read.
    virtual bool ExtractImageData(ImageDescription description) = 0;
};

/// A renderable laying an offscreen target's picture over the viewport with its own alpha.
class IOffscreenRenderTargetLayer : public IRenderable
{
public:
    virtual void SetRenderTarget(std::shared_ptr<IOffscreenRenderTarget> const& target) = 0;
    virtual std::shared_ptr<IOffscreenRenderTarget> GetRenderTarget() = 0;
};

} // namespace TrevSDK::Rendering
