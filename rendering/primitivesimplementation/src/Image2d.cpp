/*
 * Binds an image and its sampler state to a named sampler of a shader stage. Image2d keeps a
 * shared source and either uploads it at the first draw that finds no texture, or passes it to the
 * queue at each draw when streaming. StaticImage2d uploads during SetSource and keeps no source.
 * Both own their texture and destroy it through the factory.
 */
#include "rendering/primitivesimplementation/Image2d.h"

#include "rendering/pipeline/TextureUpload.h"

namespace TrevSDK::Rendering
{
namespace
{

ShaderStageMapping Bind(ShaderStageMapping mapping, StringId samplerName, ImageResourceId image,
                        SamplerStateId samplerState)
{
    mapping.samplers.push_back({samplerName, image, samplerState}); // dropped when four are bound
    return mapping;
}

} // namespace

Image2d::Image2d(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const&) : _factory(factory) {}

Image2d::~Image2d()
{
    DestroyResources();
}

// Resetting the handle makes the next non-streaming draw upload again and keeps the destructor
// from destroying the same texture twice.
void Image2d::DestroyResources()
{
    if (!_texture.IsAbsent())
        _factory->DestroyImageResource(_texture);
    _texture = ImageResourceId();
}

// Setting the same source again also drops the texture, which forces a fresh upload; only null
// over null is skipped.
void Image2d::SetSource(std::shared_ptr<IPixelRgbaSource2d> const& source)
{
    if (!source && !_source)
        return;
    DestroyResources();
    _source = source;
}

void Image2d::SetStreaming(bool on)
{
    if (on == _streaming)
        return;
    DestroyResources();
    _streaming = on;
}

ShaderStageMapping Image2d::AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId samplerName,
                                        SamplerStateId samplerState)
{
    if (!_source)
        return mapping;
    ImageResourceId image;
    if (_streaming)
        image = queue.UpdateDynamicTexture(_source);
    else
    {
        // A failed upload binds the invalid handle for this draw and is tried again at the next one.
        if (_texture.IsAbsent())
            _texture = LoadTextureFromSource(*_factory, *_source);
        image = _texture;
    }
    return Bind(mapping, samplerName, image, samplerState);
}

StaticImage2d::StaticImage2d(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const&)
    : _factory(factory)
{
}

StaticImage2d::~StaticImage2d()
{
    if (!_texture.IsAbsent())
        _factory->DestroyImageResource(_texture);
}

void StaticImage2d::SetSource(IPixelRgbaSource2d& source)
{
    if (!_texture.IsAbsent())
        _factory->DestroyImageResource(_texture);
    // The handle is reset before loading so that, should the load throw, the destructor does not
    // destroy the old texture a second time.
    _texture = ImageResourceId();
    _texture = LoadTextureFromSource(*_factory, source);
}

ShaderStageMapping StaticImage2d::AddCommands(ICommandQueue&, ShaderStageMapping const& mapping, StringId samplerName,
                                              SamplerStateId samplerState)
{
    // Unlike Image2d, which binds an invalid handle after a failed upload, this leaves the mapping
    // unchanged.
    if (_texture.IsAbsent())
        return mapping;
    return Bind(mapping, samplerName, _texture, samplerState);
}

} // namespace TrevSDK::Rendering
