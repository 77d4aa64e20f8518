#pragma once

#include "rendering/primitivesimplementation/IImage2d.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/IGpu.h"

namespace TrevSDK::Rendering
{

/// An image over a shared pixel source: uploaded into its own texture at the first draw after a change,
/// or, while streaming, uploaded by the queue into a texture of that frame on every draw.
class Image2d : public IPixelSourceImage2d
{
public:
    Image2d(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const& debug);
    ~Image2d() override;
    Image2d(Image2d const&) = delete;
    Image2d& operator=(Image2d const&) = delete;

    ShaderStageMapping AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId samplerName,
                                   SamplerStateId samplerState) override;
    void Invalidate() override { DestroyResources(); }
    /// Drops the texture and keeps the source; an empty pointer forgets the source.
    void SetSource(std::shared_ptr<IPixelRgbaSource2d> const& source) override;
    std::shared_ptr<IPixelRgbaSource2d> GetSource() override { return _source; }
    bool IsStreaming() const override { return _streaming; }
    void SetStreaming(bool on) override;

    /// Destroys the texture, if any.
    void DestroyResources();
    ImageResourceId GetTexture() const { return _texture; }

private:
    std::shared_ptr<IResourceFactory> _factory;
    std::shared_ptr<IPixelRgbaSource2d> _source;
    ImageResourceId _texture;
    bool _streaming = false;
};

/// An image uploaded once from a source.
class StaticImage2d : public IImage2d
{
public:
    StaticImage2d(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const& debug);
    ~StaticImage2d() override;
    StaticImage2d(StaticImage2d const&) = delete;
    StaticImage2d& operator=(StaticImage2d const&) = delete;

    /// Replaces the texture with the source's pixels; the source is used only during the call.
    void SetSource(IPixelRgbaSource2d& source);
    /// Binds the texture; the queue is not used. Nothing is bound while the upload has failed.
    ShaderStageMapping AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId samplerName,
                                   SamplerStateId samplerState) override;
    ImageResourceId GetTexture() const { return _texture; }

private:
    std::shared_ptr<IResourceFactory> _factory;
    ImageResourceId _texture;
};

} // namespace TrevSDK::Rendering
