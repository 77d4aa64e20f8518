#pragma once

#include "rendering/ogl2/ConstantBufferManager.h"
#include "rendering/ogl2/DebugEventManager.h"
#include "rendering/ogl2/IOpenGL20Context.h"
#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/ogl2/ImageResourceManager.h"
#include "rendering/ogl2/Ogl2DeviceConfiguration.h"
#include "rendering/ogl2/Ogl2State.h"
#include "rendering/ogl2/ShaderManager.h"
#include "rendering/ogl2/TextureManager.h"
#include "rendering/ogl2/VertexBufferManager.h"
#include "rendering/utilities/IGpu.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// The OpenGL 2 device: owns its context wrapper and a manager per kind of resource, caches the GL
/// state it set and calls a GL setter only where a value differs, and exchanges the whole GL state with
/// another renderer of the same context. Failures show as results; nothing throws. One thread only.
class Device final : public IGpu
{
public:
    explicit Device(std::unique_ptr<IOpenGL20Context> context);
    /// A helper of `source` on a context that shares its objects (current on the calling thread). It
    /// takes the ids of `source` for everything: it draws the vertex, index and constant buffers and
    /// applies the sampler states of `source` and makes none of those; an image of `source` that it
    /// draws into, clears or copies gets a copy of its own (same kind, size, format and samples, made at
    /// the first such use), and an image it only samples is read from `source`'s GL texture. Its programs
    /// and configurations are its own. `source` must outlive it and must not change while it draws on
    /// another thread.
    Device(std::unique_ptr<IOpenGL20Context> context, Device const& source);
    ~Device() override;
    Device(Device const&) = delete;
    Device& operator=(Device const&) = delete;

    // IVertexBufferFactory
    unsigned GetMaximumNumberOfVerticesPerBuffer() const override;
    VertexBufferId CreateVertexBuffer(unsigned count, VertexDescription const& description, bool dynamic) override;
    MappedVertexBuffer Map(VertexBufferId id) override;
    void Unmap(MappedVertexBuffer mapped) override;
    void DestroyVertexBuffer(VertexBufferId id) override;
    IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count) override;
    void DestroyIndexBuffer(IndexBufferId id) override;
    // IImageResourceFactory
    TextureCapabilities GetTextureCapabilities() const override;
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override;
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) override;
    ImageResourceId CreateTextureResource(TextureResourceDescription const& description) override;
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& description) override;
    void DestroyImageResource(ImageResourceId id) override;
    ImageDescription Lock(ImageResourceId id) override;
    void Unlock(ImageResourceId id) override;
    bool ExtractImageData(ImageResourceId id, ImageDescription target) override;
    SamplerStateId CreateSamplerState(SamplerStateDescription const& description) override;
    void DestroySamplerState(SamplerStateId id) override;
    void SetLabel(ImageResourceId id, char const* label) override;
    // IConstantBufferFactory
    ConstantBufferId CreateConstantBuffer(unsigned size) override;
    void DestroyConstantBuffer(ConstantBufferId id) override;
    void UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size) override;
    // IDebugInfoFactory
    DebugInfoId CreateDebugInfo(DebugInfo const& info) override;
    DebugInfo GetDebugInfo(DebugInfoId id) override;
    void DestroyDebugInfo(DebugInfoId id) override;
    // IShaderFactory
    ShaderResourceId CreateShader(ShaderSources const& sources) override;
    void DestroyShader(ShaderResourceId id) override;
    /// The default reflection for an id that names no live shader.
    ShaderReflectionInfo GetShaderReflectionInfo(ShaderResourceId id) override;
    // IDebugEventHandler
    void InsertDebugMarker(DebugInfoId id) override;
    void BeginDebugEvent(DebugInfoId id) override;
    void EndDebugEvent() override;
    // ICommandProcessor
    bool Validate() override { return IsSupported(); }
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void Clear(ImageResourceId colour, float red, float green, float blue, float alpha) override;
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth, std::uint8_t stencil) override;
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth) override;
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, std::uint8_t stencil) override;
    void Copy(ImageResourceId source, ImageResourceId target) override;
    void Draw(VertexBufferId buffer, unsigned first, unsigned count) override;
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) override;
    // IGpu
    RenderingApis GetApi() const override { return RenderingApis::OpenGL; }
    void Dispose() override;
    GpuInfo GetInfo() const override;
    /// The invalid id for a configuration that names no live shader, or a full table.
    GpuConfigurationId CreateConfiguration(GpuConfiguration const& configuration) override;
    void DestroyConfiguration(GpuConfigurationId id) override;
    void SetConfiguration(GpuConfigurationId id, GpuResourceConfiguration const& resources) override;

    bool IsSupported() const { return _context != nullptr; }
    IOpenGL20Context* GetContext() const { return _context.get(); }
    unsigned GetOglId(ImageResourceId id) const;
    /// A helper's GL name of its own copy of the image `id` of the device it helps; 0 when it has none.
    unsigned GetOwnCopyOglId(ImageResourceId id) const;
    /// A helper destroys its copies of the images the helped device no longer holds (whose ids that
    /// device will not give again). Call while the helped device does not change.
    void DropStaleCopies();
    /// Copies the rectangle of `width` x `height` pixels at (`x`, `y`) (rows counted from the bottom) of
    /// the GL texture `texture` (a shared context's) to the same place of the texture `target`.
    void CopyTextureRegion(unsigned texture, ImageResourceId target, std::uint32_t x, std::uint32_t y,
                           std::uint32_t width, std::uint32_t height);
    /// Waits until GL has done every command given so far (what another context reads afterwards is
    /// complete).
    void Finish();

    /// The exchange of GL state with the other renderer of the context: on entry SaveExternalState then
    /// LoadInternalState, on exit SaveInternalState then LoadExternalState.
    void SaveExternalState();
    void LoadInternalState();
    void SaveInternalState();
    void LoadExternalState();

    /// State application; `force` sets every value whatever the cache says. True when the program was set.
    bool UpdateDeviceConfiguration(Ogl2DeviceConfiguration const& configuration, bool force);
    void UpdateResources(GpuResourceConfiguration const& resources, bool force);

    /// What the device believes GL holds.
    Ogl2DeviceConfiguration const& GetCurrentConfiguration() const { return _currentConfiguration; }

private:
    struct SavedStates
    {
        Ogl2State internal;
        Ogl2State external;
        std::array<DebugInfoId, 4> events; // SaveInternalState, LoadInternalState, SaveExternalState, LoadExternalState
    };

    void UpdateRasterizerState(Ogl2DeviceConfiguration const& configuration, bool force);
    void UpdateDepthState(Ogl2DeviceConfiguration const& configuration, bool force);
    void UpdateStencilState(Ogl2DeviceConfiguration const& configuration, bool force);
    void UpdateBlendState(Ogl2DeviceConfiguration const& configuration, bool force);
    void UpdateRenderTargets(GpuResourceConfiguration const& resources, bool force);
    void UpdateShaderParameters(GpuResourceConfiguration const& resources);
    void UpdateTextures(GpuResourceConfiguration const& resources, bool force);
    void ForceStencilRef();
    void RestoreRenderTargets();
    void PrepareDepthWrite();
    void PrepareStencilWrite();
    void ResetResources();
    template <typename Body> void InStateEvent(std::size_t event, Body body);

    // The stencil function GL holds.
    struct SentStencilFunction
    {
        bool twoSided = false;
        unsigned front = 0x0207, back = 0x0207; // GL_ALWAYS
        std::uint32_t reference = 0;
        std::uint32_t mask = 0xFFFFFFFFu;
        friend bool operator==(SentStencilFunction const&, SentStencilFunction const&) = default;
    };

    /// The constant buffers this device uploads: its own, or those of the device it helps.
    ConstantBufferManager const& ConstantBuffers() const { return _source != nullptr ? _source->_constantBuffers : _constantBuffers; }
    SamplerStateManager const& SamplerStates() const { return _source != nullptr ? _source->_samplerStates : _samplerStates; }
    /// The image a call names: for a helper its own copy of the helped device's image (made when
    /// missing), otherwise `id` itself.
    ImageResourceId Written(ImageResourceId id);
    RenderTargetConfiguration Written(RenderTargetConfiguration targets);
    /// A helper's copies: the helped device's image, the helper's own.
    using Copies = std::vector<std::pair<ImageResourceId, ImageResourceId>>;
    /// A helper's copy of the helped device's image `id`; the end of `_copies` when it has none.
    Copies::const_iterator FindCopy(ImageResourceId id) const;
    /// A helper's GL texture that sampling the helped device's image `id` reads.
    unsigned SampledTexture(ImageResourceId id) const;

    std::unique_ptr<IOpenGL20Context> _context;
    Device const* _source = nullptr;
    std::optional<DebugEventManager> _debugEvents;
    std::optional<VertexBufferManager> _vertexBuffers;
    std::optional<ImageResourceManager> _images;
    SamplerStateManager _samplerStates;
    std::optional<ShaderManager> _shaders;
    ConstantBufferManager _constantBuffers;
    IdLookupTable<Ogl2DeviceConfiguration, GpuConfigurationId, 0> _configurations;
    std::unique_ptr<SavedStates> _savedStates;
    Copies _copies;
    unsigned _regionFramebuffer = 0; ///< reads the textures of CopyTextureRegion
    GpuConfigurationId _currentConfigurationId;
    Ogl2DeviceConfiguration _currentConfiguration;
    GpuResourceConfiguration _currentResources;
    std::uint32_t _renderTargetWidth = 0;
    std::uint32_t _renderTargetHeight = 0;
    SentStencilFunction _sentStencil;
};

/// A device on a context of its own (`ownContext`) or on the context current on the calling thread.
/// Check `Validate`: a device without a usable context is unsupported.
std::shared_ptr<Device> CreateDevice(DebugConfiguration const& debug, bool ownContext);

/// A helper of `source` (see the helper constructor) on `context`, which shares the objects of the
/// context of `source`: made current on the calling thread, the thread the helper then draws on.
/// Check `Validate`.
std::shared_ptr<Device> CreateHelperDevice(std::unique_ptr<IOpenGL20Context> context, Device const& source);

} // namespace TrevSDK::Rendering::Ogl2
