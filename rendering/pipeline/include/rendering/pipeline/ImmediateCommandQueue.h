/*
 * Passes drawing commands straight through to a shared GPU context, so nothing is recorded for
 * later and errors surface in the call that caused them. The one state the queue itself keeps is a
 * sorted list of the per-frame textures it made: UpdateDynamicTexture adds to it,
 * StopUsingDynamicTexture takes one out early, and Process or the destructor destroys the rest.
 * DrawDynamic draws with whatever configuration was set last, so SetConfiguration has to come
 * first.
 */
#pragma once

#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/TextureUpload.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

namespace detail_ImmediateCommandQueue
{
// As base it leaves the queue's methods non-virtual. They carry no `override`, since that would
// not compile with this base.
struct EmptyBase
{
};
} // namespace detail_ImmediateCommandQueue

/// Executes every call at once on the context. Base is ICommandQueue (virtual operations) or EmptyBase.
template <typename Base> class ImmediateCommandQueue : public Base
{
public:
    explicit ImmediateCommandQueue(std::shared_ptr<IGpuContext> const& context) : _context(context) {}
    // A copy would list the same textures, and both queues would destroy them.
    ImmediateCommandQueue(ImmediateCommandQueue const&) = delete;
    ImmediateCommandQueue& operator=(ImmediateCommandQueue const&) = delete;
    ~ImmediateCommandQueue() { ReleaseDynamicTextures(); }

    void Clear(ImageResourceId t, float r, float g, float b, float a) { _context->Clear(t, r, g, b, a); }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth, std::uint8_t stencil)
    {
        _context->Clear(c, ds, depth, stencil);
    }
    // With three arguments the type of the last one chooses between depth and stencil; a plain int
    // literal is ambiguous.
    void Clear(ImageResourceId c, ImageResourceId ds, float depth) { _context->Clear(c, ds, depth); }
    void Clear(ImageResourceId c, ImageResourceId ds, std::uint8_t stencil) { _context->Clear(c, ds, stencil); }
    void Copy(ImageResourceId source, ImageResourceId destination) { _context->Copy(source, destination); }
    void SetConfiguration(GpuContextConfiguration const& configuration) { _context->SetConfiguration(configuration); }
    void Draw(VertexBufferId buffer, unsigned first, unsigned count) { _context->Draw(buffer, first, count); }
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count)
    {
        _context->DrawIndexed(buffer, indices, first, count);
    }
    void InsertDebugMarker(DebugInfoId id) { _context->InsertDebugMarker(id); }
    void BeginDebugEvent(DebugInfoId id) { _context->BeginDebugEvent(id); }
    void EndDebugEvent() { _context->EndDebugEvent(); }

    ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const& source)
    {
        // Listed before it is filled, so if reading the source throws, the texture is still
        // released at the end of the frame.
        ImageResourceId const texture = CreateDynamicTexture(*source);
        UpdateTextureFromSource(*_context, texture, *source);
        return texture;
    }

    /// Makes the (empty) texture and lists it, keeping the list sorted.
    ImageResourceId CreateDynamicTexture(IPixelRgbaSource2d const& source)
    {
        ImageResourceId const texture = CreateRgbaTexture(*_context, source.GetSize(), TextureResourceUsage::Default);
        _dynamicTextures.insert(std::lower_bound(_dynamicTextures.begin(), _dynamicTextures.end(), texture), texture);
        return texture;
    }

    void StopUsingDynamicTexture(ImageResourceId texture)
    {
        auto const at = std::lower_bound(_dynamicTextures.begin(), _dynamicTextures.end(), texture);
        // Takes out a single entry, so that the end of the frame does not destroy this handle a
        // second time.
        if (at != _dynamicTextures.end() && *at == texture)
            _dynamicTextures.erase(at);
        _context->DestroyImageResource(texture);
    }

    void DrawDynamic(std::shared_ptr<IVertexSource> const& source);

    void Process() { ReleaseDynamicTextures(); }

    IGpuContext& GetContext() const { return *_context; }

private:
    void ReleaseDynamicTextures() noexcept
    {
        std::vector<ImageResourceId> textures;
        // The member list is empty before the first destroy call, so no handle can be released
        // twice.
        textures.swap(_dynamicTextures);
        if (!_context)
            return;
        for (ImageResourceId const t : textures)
        {
            try
            {
                _context->DestroyImageResource(t);
            }
            catch (...)
            {
                // Ending a frame or a queue must not throw; the device keeps what it failed to free.
            }
        }
    }

    std::shared_ptr<IGpuContext> _context;
    std::vector<ImageResourceId> _dynamicTextures; ///< sorted, duplicates allowed
};

template <typename Base> void ImmediateCommandQueue<Base>::DrawDynamic(std::shared_ptr<IVertexSource> const& source)
{
    std::uint64_t const max = _context->GetMaximumNumberOfVerticesPerBuffer();
    std::uint64_t const count = source->GetVertexCountUpperBound();
    if (count == 0)
        return;
    // With a bound of 2500 and a maximum of 1000, chunk is 1000 and a source that yields 2500
    // vertices is drawn as 1000, 1000 and 500.
    auto const chunk = static_cast<unsigned>(std::min(count, max));
    VertexBufferId const buffer = _context->CreateVertexBuffer(chunk, source->GetVertexDescription(), false);
    try
    {
        source->PrepareForExtraction();
        for (;;)
        {
            MappedVertexBuffer const mapped = _context->Map(buffer);
            // A failed mapping ends the drawing quietly: chunks already drawn stay, and the buffer
            // is still destroyed below.
            if (mapped.data == nullptr)
                break;
            std::uint64_t written = 0;
            try
            {
                written = source->ExtractVertices(mapped.data, chunk);
            }
            catch (...)
            {
                // Unmapped here because the outer handler only destroys the buffer.
                _context->Unmap(mapped);
                throw;
            }
            _context->Unmap(mapped);
            _context->Draw(buffer, 0, static_cast<unsigned>(written));
            // A short chunk marks the end of the source. If the total is an exact multiple of
            // chunk, one more round extracts 0 vertices and stops here.
            if (written != chunk)
                break;
        }
    }
    catch (...)
    {
        _context->DestroyVertexBuffer(buffer);
        throw;
    }
    _context->DestroyVertexBuffer(buffer);
}

} // namespace TrevSDK::Rendering
