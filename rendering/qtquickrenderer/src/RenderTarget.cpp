/*
 * Clears a colour buffer and resolves it into a texture that can be shown. CreateRenderTarget
 * makes both images and hands them to the target, which destroys them with itself.
 */
#include "RenderTarget.h"

#include <algorithm>
#include <utility>

namespace TrevSDK::Rendering
{

RenderTarget::RenderTarget(std::shared_ptr<Ogl2::Device> device, ImageResourceId colour, ImageResourceId texture)
    : _device(std::move(device)), _colour(colour), _texture(texture)
{
}

RenderTarget::~RenderTarget()
{
    _device->DestroyImageResource(_texture);
    _device->DestroyImageResource(_colour);
}

void RenderTarget::Draw(IRenderQueue&, std::array<float, 4> const& clearColour)
{
    _device->Clear(_colour, clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    // The texture shows nothing new until this copy, so it has to follow the clear.
    _device->Copy(_colour, _texture);
}

std::shared_ptr<RenderTarget> CreateRenderTarget(std::shared_ptr<Ogl2::Device> const& device, Size const& size,
                                                 unsigned antiAliasing)
{
    if (!device || !device->IsSupported() || size.width == 0 || size.height == 0)
        return nullptr;
    TextureResourceDescription const textureDescription{size, PixelFormats::R8G8B8A8, TextureResourceUsage::Default};
    ImageResourceId const texture = device->CreateTextureResource(textureDescription);
    if (!texture.IsValid())
        return nullptr;
    // Levels above 4 ask for no more than 16 samples; a device that cannot make as many gets fewer.
    for (std::uint32_t samples = 1u << std::min(antiAliasing, 4u); samples >= 1; samples /= 2)
    {
        // Level 3 tries 8 samples, then 4, 2 and 1; halving 1 gives 0, which ends the loop.
        ImageResourceId const colour =
            device->CreateRenderTargetResource(RenderTargetResourceDescription{size, PixelFormats::R8G8B8A8, samples});
        if (colour.IsValid())
            return std::make_shared<RenderTarget>(device, colour, texture);
    }
    // No target has taken the texture over, so it must be given back here.
    device->DestroyImageResource(texture);
    return nullptr;
}

} // namespace TrevSDK::Rendering
