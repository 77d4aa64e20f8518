#include "rendering/trianglesrendering/TextureImages.h"

#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/PixelSource.h"

namespace TrevSDK::Rendering
{

StlTextureImage2d::StlTextureImage2d(Common::ImageBitmap const& bitmap, std::shared_ptr<IRenderer> const& renderer)
    : _image(renderer->CreateImage2d())
{
    _image->SetSource(MakePixelSource(bitmap));
}

ShaderStageMapping StlTextureImage2d::AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping,
                                                  StringId samplerName, SamplerStateId samplerState)
{
    return _image->AddCommands(queue, mapping, samplerName, samplerState);
}

void StlTextureImage2d::Invalidate()
{
    _image->Invalidate();
}

bool StlTextureImage2d::IsStreaming() const
{
    return _image->IsStreaming();
}

void StlTextureImage2d::SetStreaming(bool on)
{
    _image->SetStreaming(on);
}

std::shared_ptr<IStlTextureImage2d> MakeImage(Common::ImageBitmap const& bitmap,
                                              std::shared_ptr<IRenderer> const& renderer)
{
    return std::make_shared<StlTextureImage2d>(bitmap, renderer);
}

std::shared_ptr<IImage2d> MakeStaticImage(Common::ImageBitmap const& bitmap, std::shared_ptr<IRenderer> const& renderer)
{
    std::shared_ptr<IPixelRgbaSource2d> source = MakePixelSource(bitmap);
    return renderer->CreateStaticImage2d(*source);
}

} // namespace TrevSDK::Rendering
