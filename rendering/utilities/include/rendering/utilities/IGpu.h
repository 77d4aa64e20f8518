#pragma once

// The abstract GPU of the rendering core: resource factories, shaders, commands and configurations.
// Every operation that takes an id ignores one that names nothing, or answers with an empty result.

#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/GpuConfiguration.h"
#include "rendering/utilities/GpuResourceConfiguration.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/ImageDescription.h"
#include "rendering/utilities/MappedVertexBuffer.h"
#include "rendering/utilities/RenderingApis.h"
#include "rendering/utilities/ResourceDescriptions.h"
#include "rendering/utilities/ShaderReflectionInfo.h"
#include "rendering/utilities/ShaderSources.h"
#include "rendering/utilities/VertexDescription.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering
{

/// What a device tells about itself.
struct GpuInfo
{
    std::string vendorAndRenderer; ///< vendor immediately followed by renderer
    std::string version;           ///< the API version text
    std::string identifier;        ///< vendor_renderer_version
    std::string description;       ///< vendor renderer version
    std::string api;               ///< the API's short name
    std::vector<std::pair<std::string, std::string>> properties;
};

class IVertexBufferFactory
{
public:
    virtual ~IVertexBufferFactory() = default;
    virtual unsigned GetMaximumNumberOfVerticesPerBuffer() const = 0;
    virtual VertexBufferId CreateVertexBuffer(unsigned count, VertexDescription const& description, bool dynamic) = 0;
    virtual MappedVertexBuffer Map(VertexBufferId id) = 0;
    virtual void Unmap(MappedVertexBuffer mapped) = 0;
    virtual void DestroyVertexBuffer(VertexBufferId id) = 0;
    /// A buffer holding the vertex numbers, filled from `indices` during the call and never changed.
    /// Each number names a vertex of the vertex buffer drawn with it, so one buffer of at most
    /// GetMaximumNumberOfVerticesPerBuffer vertices is always addressable.
    virtual IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count) = 0;
    virtual void DestroyIndexBuffer(IndexBufferId id) = 0;
};

class IImageResourceFactory
{
public:
    virtual ~IImageResourceFactory() = default;
    virtual TextureCapabilities GetTextureCapabilities() const = 0;
    virtual unsigned GetMaximumNumberOfSimultaneousRenderTargets() const = 0;
    virtual RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) = 0;
    virtual ImageResourceId CreateTextureResource(TextureResourceDescription const& description) = 0;
    virtual ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& description) = 0;
    virtual void DestroyImageResource(ImageResourceId id) = 0;
    virtual ImageDescription Lock(ImageResourceId id) = 0;
    virtual void Unlock(ImageResourceId id) = 0;
    /// Reads the image back into the memory the target describes; false when the handle names no
    /// readable image or the target cannot hold it.
    virtual bool ExtractImageData(ImageResourceId id, ImageDescription target) = 0;
    virtual SamplerStateId CreateSamplerState(SamplerStateDescription const& description) = 0;
    virtual void DestroySamplerState(SamplerStateId id) = 0;
    virtual void SetLabel(ImageResourceId id, char const* label) = 0;
};

class IConstantBufferFactory
{
public:
    virtual ~IConstantBufferFactory() = default;
    virtual ConstantBufferId CreateConstantBuffer(unsigned size) = 0;
    virtual void DestroyConstantBuffer(ConstantBufferId id) = 0;
    virtual void UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size) = 0;
};

class IDebugInfoFactory
{
public:
    virtual ~IDebugInfoFactory() = default;
    virtual DebugInfoId CreateDebugInfo(DebugInfo const& info) = 0;
    virtual DebugInfo GetDebugInfo(DebugInfoId id) = 0;
    virtual void DestroyDebugInfo(DebugInfoId id) = 0;
};

class IResourceFactory : public IVertexBufferFactory,
                         public IImageResourceFactory,
                         public IConstantBufferFactory,
                         public IDebugInfoFactory
{
};

class IShaderFactory
{
public:
    virtual ~IShaderFactory() = default;
    virtual ShaderResourceId CreateShader(ShaderSources const& sources) = 0;
    virtual void DestroyShader(ShaderResourceId id) = 0;
    virtual ShaderReflectionInfo GetShaderReflectionInfo(ShaderResourceId id) = 0;
};

class IDebugEventHandler
{
public:
    virtual ~IDebugEventHandler() = default;
    virtual void InsertDebugMarker(DebugInfoId id) = 0;
    virtual void BeginDebugEvent(DebugInfoId id) = 0;
    virtual void EndDebugEvent() = 0;
};

class ICommandProcessor : public IDebugEventHandler
{
public:
    virtual bool Validate() = 0;
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void Clear(ImageResourceId colour, float red, float green, float blue, float alpha) = 0;
    virtual void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth, std::uint8_t stencil) = 0;
    virtual void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth) = 0;
    virtual void Clear(ImageResourceId colour, ImageResourceId depthStencil, std::uint8_t stencil) = 0;
    virtual void Copy(ImageResourceId source, ImageResourceId target) = 0;
    virtual void Draw(VertexBufferId buffer, unsigned first, unsigned count) = 0;
    /// Draws `count` vertices of `buffer` in the order the index buffer lists them, from its entry `first`.
    virtual void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) = 0;
};

class IGpu : public IResourceFactory, public IShaderFactory, public ICommandProcessor
{
public:
    virtual RenderingApis GetApi() const = 0;
    virtual void Dispose() = 0;
    virtual GpuInfo GetInfo() const = 0;
    virtual GpuConfigurationId CreateConfiguration(GpuConfiguration const& configuration) = 0;
    virtual void DestroyConfiguration(GpuConfigurationId id) = 0;
    virtual void SetConfiguration(GpuConfigurationId id, GpuResourceConfiguration const& resources) = 0;
};

} // namespace TrevSDK::Rendering
