#pragma once

#include "rendering/primitivesimplementation/IImage2d.h"

#include <memory>

namespace TrevSDK::Common
{
class ImageBitmap;
}

namespace TrevSDK::Rendering
{

class IRenderer;

/// A texture's picture as an image a material can bind for sampling.
class IStlTextureImage2d : public IImage2d, public IStreamableResource
{
};

/// Uploads a bitmap, read in place, when it is first drawn (or on every draw while streaming). The bitmap
/// must outlive the image and not change while the image may read it; after a change, call Invalidate.
class StlTextureImage2d : public IStlTextureImage2d
{
public:
    StlTextureImage2d(Common::ImageBitmap const& bitmap, std::shared_ptr<IRenderer> const& renderer);

    ShaderStageMapping AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId samplerName,
                                   SamplerStateId samplerState) override;
    virtual void Invalidate();
    bool IsStreaming() const override;
    void SetStreaming(bool on) override;

private:
    std::shared_ptr<IPixelSourceImage2d> _image;
};

std::shared_ptr<IStlTextureImage2d> MakeImage(Common::ImageBitmap const& bitmap,
                                              std::shared_ptr<IRenderer> const& renderer);
/// Copies the bitmap's pixels into a static image during the call; the bitmap may change or go afterwards.
std::shared_ptr<IImage2d> MakeStaticImage(Common::ImageBitmap const& bitmap, std::shared_ptr<IRenderer> const& renderer);

} // namespace TrevSDK::Rendering
