/*
 * Ties the managers for buffers, images, shaders and debug events to one GL context and passes
 * calls on to them. A device whose context is unfit drops it and keeps its managers empty, so most
 * calls then give invalid ids or do nothing. A helper device works on a second context beside a
 * source device: it draws the source's buffers, samples its textures, and writes into copies of
 * its own, paired with the source's ids. Device also remembers the current configuration and
 * resources, which must be reset when GL changes behind them. The state methods at the end swap
 * the device's GL state with that of the surrounding program.
 */
#include "rendering/ogl2/Device.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

#include <string>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// The order is fixed: the state methods pick their event by its position here, 0 to 3.
char const* const kStateEventNames[4] = {"SaveInternalState", "LoadInternalState", "SaveExternalState",
                                         "LoadExternalState"};

std::string GlString(GLenum name)
{
    auto const* text = reinterpret_cast<char const*>(glGetString(name));
    // glGetString gives null on failure, for example without a current context, and a std::string
    // must not be built from null.
    return text != nullptr ? text : "";
}

} // namespace

std::shared_ptr<Device> CreateDevice(DebugConfiguration const& debug, bool ownContext)
{
    std::unique_ptr<IOpenGL20Context> context =
        ownContext ? CreateOpenGL20Context(debug) : GetCurrentOpenGL20Context(debug);
    // The Device constructor reads GLEW's flags and makes GL calls, so the context has to be
    // current before it runs.
    context->MakeCurrent();
    return std::make_shared<Device>(std::move(context));
}

std::shared_ptr<Device> CreateHelperDevice(std::unique_ptr<IOpenGL20Context> context, Device const& source)
{
    // A nonzero result means failure. The context is dropped, and the caller still gets a device,
    // one without managers, instead of a null pointer.
    if (context->MakeCurrent() != 0)
        context.reset();
    return std::make_shared<Device>(std::move(context), source);
}

// Keeps a plain pointer to the source, which therefore has to outlive the helper. Images and
// shaders get managers of their own, while the vertex buffer manager selects the buffers of the
// source.
Device::Device(std::unique_ptr<IOpenGL20Context> context, Device const& source)
    : _context(std::move(context)), _source(&source)
{
    if (!_context || !_context->IsValid() || !source._vertexBuffers || !GLEW_VERSION_2_1 ||
        !ImageResourceManager::IsSupported())
    {
        // Returning here leaves the managers empty, which is what the other methods test before
        // they use one.
        _context.reset();
        return;
    }
    DebugConfiguration const& debug = _context->GetDebugConfiguration();
    // Comes first so that GL messages raised while the other managers are built already reach the
    // logger.
    _debugEvents.emplace(debug);
    _vertexBuffers.emplace(*source._vertexBuffers);
    _images.emplace();
    _shaders.emplace(debug);
    UpdateDeviceConfiguration(_currentConfiguration, true);
}

Device::Device(std::unique_ptr<IOpenGL20Context> context) : _context(std::move(context))
{
    if (!_context->IsValid() || !GLEW_VERSION_2_1 || !ImageResourceManager::IsSupported())
    {
        _context.reset();
        return;
    }
    DebugConfiguration const& debug = _context->GetDebugConfiguration();
    _debugEvents.emplace(debug);
    _vertexBuffers.emplace();
    _images.emplace();
    _shaders.emplace(debug);
    UpdateDeviceConfiguration(_currentConfiguration, true);
}

Device::~Device()
{
    Dispose();
}

// Takes things down in order of need: the event ids while the debug manager lives, then the GL
// objects, and the context last, as deleting them needs it. Each step tests what it uses, so a
// second call, such as the one from the destructor, is harmless.
void Device::Dispose()
{
    if (_savedStates && _debugEvents)
        for (DebugInfoId id : _savedStates->events)
            _debugEvents->DestroyDebugInfo(id);
    _savedStates.reset();
    if (_vertexBuffers)
        _vertexBuffers->Clear();
    if (_images)
        _images->Clear();
    // The copies are images of the manager just cleared, so only the pairs of ids are left to
    // drop.
    _copies.clear();
    if (_regionFramebuffer != 0 && _context)
        glDeleteFramebuffers(1, &_regionFramebuffer);
    _regionFramebuffer = 0;
    if (_shaders)
        _shaders->Clear();
    if (_debugEvents)
        _debugEvents->Dispose();
    _shaders.reset();
    _images.reset();
    _vertexBuffers.reset();
    _debugEvents.reset();
    _context.reset();
}

// Forgets which resources were last set. Called after something is destroyed, so that the record
// does not go on naming a dead id.
void Device::ResetResources()
{
    _currentResources = GpuResourceConfiguration();
}

// Vertex buffers.

unsigned Device::GetMaximumNumberOfVerticesPerBuffer() const
{
    return VertexBufferManager::GetMaximumNumberOfVerticesPerBuffer();
}

VertexBufferId Device::CreateVertexBuffer(unsigned count, VertexDescription const& description, bool dynamic)
{
    return _vertexBuffers ? _vertexBuffers->CreateVertexBuffer(count, description, dynamic) : VertexBufferId();
}

MappedVertexBuffer Device::Map(VertexBufferId id)
{
    return _vertexBuffers ? _vertexBuffers->Map(id) : MappedVertexBuffer();
}

void Device::Unmap(MappedVertexBuffer mapped)
{
    if (_vertexBuffers)
        _vertexBuffers->Unmap(mapped);
}

void Device::DestroyVertexBuffer(VertexBufferId id)
{
    if (_vertexBuffers)
        _vertexBuffers->DestroyVertexBuffer(id);
    ResetResources();
}

IndexBufferId Device::CreateIndexBuffer(std::uint16_t const* indices, unsigned count)
{
    return _vertexBuffers ? _vertexBuffers->CreateIndexBuffer(indices, count) : IndexBufferId();
}

void Device::DestroyIndexBuffer(IndexBufferId id)
{
    if (_vertexBuffers)
        _vertexBuffers->DestroyIndexBuffer(id);
}

// Images and sampler states.

TextureCapabilities Device::GetTextureCapabilities() const
{
    return _images ? _images->GetTextureCapabilities() : TextureCapabilities();
}

unsigned Device::GetMaximumNumberOfSimultaneousRenderTargets() const
{
    return _images ? _images->GetMaximumNumberOfSimultaneousRenderTargets() : 0u;
}

RenderTargetResourceDescription Device::GetResourceDescription(ImageResourceId id)
{
    if (_source != nullptr && _images)
    {
        // A helper answers from its own copy when it has one, and otherwise asks the source, whose
        // ids mean nothing in the helper's own tables.
        if (auto const copy = FindCopy(id); copy != _copies.end())
            return _images->GetResourceDescription(copy->second);
        if (_source->_images)
            return _source->_images->GetResourceDescription(id);
    }
    if (_images)
        return _images->GetResourceDescription(id);
    RenderTargetResourceDescription description;
    // The same size the managers report for an id they do not know.
    description.size = Size{256, 256};
    return description;
}

ImageResourceId Device::CreateTextureResource(TextureResourceDescription const& description)
{
    return _images ? _images->CreateTextureResource(description) : ImageResourceId();
}

ImageResourceId Device::CreateRenderTargetResource(RenderTargetResourceDescription const& description)
{
    return _images ? _images->CreateRenderTargetResource(description) : ImageResourceId();
}

void Device::DestroyImageResource(ImageResourceId id)
{
    // A helper is given ids of the source. Both tables hand out ids independently, so looking such
    // an id up directly could hit an unrelated copy.
    if (_images && _source == nullptr)
        _images->DestroyImageResource(id);
    // A helper's copy goes with the helped device's image.
    if (auto const copy = FindCopy(id); copy != _copies.end())
    {
        _images->DestroyImageResource(copy->second);
        _copies.erase(copy);
    }
    ResetResources();
}

ImageDescription Device::Lock(ImageResourceId id)
{
    if (_images)
        return _images->Lock(id);
    ImageDescription empty;
    empty.rowOrder = 1;
    return empty;
}

void Device::Unlock(ImageResourceId id)
{
    if (_images)
        _images->Unlock(id);
}

bool Device::ExtractImageData(ImageResourceId id, ImageDescription target)
{
    if (!_images)
        return false;
    // On a helper this reads its own copy, which Written makes if there is none yet. The device's
    // render targets are set again afterwards, whether or not the read succeeded.
    bool const extracted = _images->ExtractImageData(Written(id), target);
    RestoreRenderTargets();
    return extracted;
}

// Sampler states are plain settings without a GL object, so this works even when the device has no
// context.
SamplerStateId Device::CreateSamplerState(SamplerStateDescription const& description)
{
    return _samplerStates.CreateSamplerState(description);
}

void Device::DestroySamplerState(SamplerStateId id)
{
    _samplerStates.DestroySamplerState(id);
    ResetResources();
}

void Device::SetLabel(ImageResourceId id, char const* label)
{
    if (_images)
        _images->SetLabel(id, label);
}

unsigned Device::GetOglId(ImageResourceId id) const
{
    return _images ? _images->GetOglId(id) : 0u;
}

// Each pair holds the source's id first and the helper's own id second. On a device that is no
// helper the list stays empty and nothing is found.
Device::Copies::const_iterator Device::FindCopy(ImageResourceId id) const
{
    return std::find_if(_copies.begin(), _copies.end(), [id](auto const& copy) { return copy.first == id; });
}

unsigned Device::GetOwnCopyOglId(ImageResourceId id) const
{
    auto const copy = FindCopy(id);
    return copy != _copies.end() ? _images->GetOglId(copy->second) : 0u;
}

// Destroys copies whose original is gone, which shows in the source reporting GL name 0 for it.
void Device::DropStaleCopies()
{
    if (_source == nullptr || !_images)
        return;
    for (auto at = _copies.begin(); at != _copies.end();)
        if (_source->GetOglId(at->first) == 0)
        {
            _images->DestroyImageResource(at->second);
            // Erasing returns the following element, so the iterator moves on only in the other
            // branch; doing both would skip a pair.
            at = _copies.erase(at);
        }
        else
            ++at;
}

// Turns an id of the source into the helper's own image, made on demand, so that the helper's
// writes leave the source's image alone. If the source's id 5 gets the copy 2, the pair (5, 2) is
// stored and later calls return 2 while both descriptions agree. A device that is no helper gets
// the id back unchanged. The pixels of the source are not brought over here.
ImageResourceId Device::Written(ImageResourceId id)
{
    constexpr std::uint32_t kNoImage = 0x0FFFFFFFu;
    if (_source == nullptr || !_images || !_source->_images || !id.IsValid() || id.index == kNoImage)
        return id;
    RenderTargetResourceDescription const description = _source->_images->GetResourceDescription(id);
    if (auto const copy = FindCopy(id); copy != _copies.end())
    {
        // An image whose description changed gets a new copy.
        if (_images->GetResourceDescription(copy->second) == description)
            return copy->second;
        _images->DestroyImageResource(copy->second);
        _copies.erase(copy);
    }
    // The copy is a texture exactly when the original is one, so it can be sampled and read in the
    // same way.
    ImageResourceId const own =
        TextureManager::HasCreated(id)
            ? _images->CreateTextureResource({description.size, description.format, TextureResourceUsage::Default})
            : _images->CreateRenderTargetResource(description);
    // A failed creation is not recorded: the caller gets the invalid id and the next call tries
    // again.
    if (own.IsValid())
        _copies.emplace_back(id, own);
    return own;
}

// Works on a by-value copy, so the caller's configuration keeps the ids of the source.
RenderTargetConfiguration Device::Written(RenderTargetConfiguration targets)
{
    for (ImageResourceId& colour : targets.colorTargets)
        colour = Written(colour);
    targets.depthStencilTarget = Written(targets.depthStencilTarget);
    return targets;
}

// For helpers only, as the source is used without a null test. The helper's own copy wins, so it
// sees what it wrote itself; otherwise the source's GL name serves directly, because the two
// contexts share objects. Gives 0 for an id without a copy that is not of the texture kind.
unsigned Device::SampledTexture(ImageResourceId id) const
{
    if (auto const copy = FindCopy(id); copy != _copies.end())
        return _images->GetTextures().GetData(copy->second).texture;
    return _source->_images && TextureManager::HasCreated(id) ? _source->_images->GetTextures().GetData(id).texture : 0u;
}

// Takes a GL name to read from but an id of this device's own table to write to; the target is not
// passed through Written.
void Device::CopyTextureRegion(unsigned texture, ImageResourceId target, std::uint32_t x, std::uint32_t y,
                               std::uint32_t width, std::uint32_t height)
{
    if (!IsSupported() || !_images || texture == 0 || !TextureManager::HasCreated(target))
        return;
    unsigned const destination = _images->GetTextures().GetData(target).texture;
    if (destination == 0)
        return;
    // Made on first use and kept for later copies until Dispose.
    if (_regionFramebuffer == 0)
        glGenFramebuffers(1, &_regionFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _regionFramebuffer);
    // Attaching the texture makes it the read source of glCopyTexSubImage2D, which copies from the
    // bound framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, destination);
        auto const gx = static_cast<GLint>(x), gy = static_cast<GLint>(y);
        // The same corner serves both sides, so the region keeps its place: x 16, y 8 and 32 x 32
        // copy columns 16 to 47 and rows 8 to 39 onto themselves in the target.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, gx, gy, gx, gy, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // GL detaches a deleted texture only from the framebuffer bound at that time, so leaving it
    // attached here could keep its storage alive.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    RestoreRenderTargets();
    // Unit 0's texture changed behind the cached resources: they are bound again at the next draw.
    ResetResources();
}

void Device::Finish()
{
    // Blocks until GL has carried out all earlier commands of this context.
    if (IsSupported())
        glFinish();
}

// Constant buffers and debug infos.

// A helper draws the constant buffers of the device it helps and keeps none of its own.

ConstantBufferId Device::CreateConstantBuffer(unsigned size)
{
    return _source != nullptr ? ConstantBufferId() : _constantBuffers.CreateConstantBuffer(size);
}

void Device::DestroyConstantBuffer(ConstantBufferId id)
{
    if (_source == nullptr)
        _constantBuffers.DestroyConstantBuffer(id);
    ResetResources();
}

void Device::UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size)
{
    if (_source == nullptr)
        _constantBuffers.UpdateConstantBuffer(id, data, size);
}

DebugInfoId Device::CreateDebugInfo(DebugInfo const& info)
{
    return _debugEvents ? _debugEvents->CreateDebugInfo(info) : DebugInfoId();
}

DebugInfo Device::GetDebugInfo(DebugInfoId id)
{
    return _debugEvents ? _debugEvents->GetDebugInfo(id) : DebugInfo();
}

void Device::DestroyDebugInfo(DebugInfoId id)
{
    if (_debugEvents)
        _debugEvents->DestroyDebugInfo(id);
}

void Device::InsertDebugMarker(DebugInfoId id)
{
    if (_debugEvents)
        _debugEvents->InsertDebugMarker(id);
}

void Device::BeginDebugEvent(DebugInfoId id)
{
    if (_debugEvents)
        _debugEvents->BeginDebugEvent(id);
}

void Device::EndDebugEvent()
{
    if (_debugEvents)
        _debugEvents->EndDebugEvent();
}

// Shaders.

ShaderResourceId Device::CreateShader(ShaderSources const& sources)
{
    if (!_shaders)
        return ShaderResourceId();
    ShaderResourceId const id = _shaders->CreateShaderProgram(sources, nullptr);
    // The shader manager left program 0 current.
    _currentConfiguration.program = 0;
    // Forgetting the id keeps the earlier configuration from being taken as still in force while
    // its program is no longer current.
    _currentConfigurationId = GpuConfigurationId::Invalid();
    return id;
}

void Device::DestroyShader(ShaderResourceId id)
{
    if (_shaders)
        _shaders->DestroyShaderProgram(id);
    ResetResources();
}

ShaderReflectionInfo Device::GetShaderReflectionInfo(ShaderResourceId id)
{
    ShaderManager::ShaderData const* data = _shaders ? _shaders->FindShaderData(id) : nullptr;
    // Hands back only the general part of the stored reflection; the cast also gives both branches
    // one type. An unknown id gives an empty description.
    return data != nullptr ? static_cast<ShaderReflectionInfo const&>(data->reflection) : ShaderReflectionInfo();
}

// Drawing and information.

void Device::Draw(VertexBufferId buffer, unsigned first, unsigned count)
{
    if (!_vertexBuffers)
        return;
    _vertexBuffers->SetVertexBuffer(buffer);
    glDrawArrays(_currentConfiguration.primitiveMode, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void Device::DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count)
{
    // Without both buffers live nothing is selected, and drawing would read whatever was bound
    // before.
    if (!_vertexBuffers || !_vertexBuffers->SetIndexedBuffers(buffer, indices))
        return;
    // With an element array buffer bound, GL takes this pointer as a byte offset: first = 6
    // becomes 12, at 2 bytes per index.
    glDrawElements(_currentConfiguration.primitiveMode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void const*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint16_t)));
}

// Needs a current context, or the strings are empty. Vendor A, renderer B and version 2.1 give
// "AB", the identifier "A_B_2.1" and the description "A B 2.1".
GpuInfo Device::GetInfo() const
{
    GpuInfo info;
    std::string const vendor = GlString(GL_VENDOR), renderer = GlString(GL_RENDERER), version = GlString(GL_VERSION);
    info.vendorAndRenderer = vendor + renderer;
    info.version = version;
    info.identifier = vendor + "_" + renderer + "_" + version;
    info.description = vendor + " " + renderer + " " + version;
    info.api = "ogl2";
    return info;
}

// The state exchange.

template <typename Body> void Device::InStateEvent(std::size_t event, Body body)
{
    _debugEvents->BeginDebugEvent(_savedStates->events[event]);
    body();
    _debugEvents->EndDebugEvent();
}

// Opens the exchange: the other three methods do nothing until this has run once and made the
// saved states. A full round is this, LoadInternalState, the device's drawing, SaveInternalState
// and LoadExternalState.
void Device::SaveExternalState()
{
    if (!IsSupported())
        return;
    if (!_savedStates)
    {
        _savedStates = std::make_unique<SavedStates>();
        for (std::size_t i = 0; i < 4; ++i)
        {
            DebugInfo info;
            info.label = kStateEventNames[i];
            info.color = Common::Color(0, 1, 0, 1);
            _savedStates->events[i] = _debugEvents->CreateDebugInfo(info);
        }
    }
    InStateEvent(2, [this] { _savedStates->external.Save(); });
}

void Device::LoadInternalState()
{
    if (!_savedStates)
        return;
    InStateEvent(1, [this] {
        // The saved state is loaded first, so that the device's current configuration and
        // resources, applied after it, have the last word.
        _savedStates->internal.Load();
        UpdateDeviceConfiguration(_currentConfiguration, true);
        UpdateResources(_currentResources, true);
    });
}

void Device::SaveInternalState()
{
    if (!_savedStates)
        return;
    InStateEvent(0, [this] { _savedStates->internal.Save(); });
}

void Device::LoadExternalState()
{
    if (!_savedStates)
        return;
    // Gives the surrounding program the state taken by the latest SaveExternalState, so the
    // internal state must be saved before this call.
    InStateEvent(3, [this] { _savedStates->external.Load(); });
}

} // namespace TrevSDK::Rendering::Ogl2
