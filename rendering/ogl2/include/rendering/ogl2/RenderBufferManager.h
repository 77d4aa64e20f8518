#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/ogl2/ImageFormatManager.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/ImageDescription.h"
#include "rendering/utilities/ResourceDescriptions.h"

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{

/// A GL renderbuffer, colour or depth-stencil.
struct RenderBufferData
{
    unsigned renderBuffer = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelFormats format = PixelFormats::B8G8R8A8;
    std::uint32_t sampleCount = 1;
};

/// Creates `data.renderBuffer` with storage for the size, sample count and given GL internal format in `data`.
/// A sample count below 2 gives a plain buffer. On a GL error the buffer is deleted again and false returned.
bool AllocateRenderBuffer(RenderBufferData& data, unsigned internalFormat);

/// The context's limits on render buffers, read once at construction.
class RenderBufferMetrics
{
public:
    RenderBufferMetrics();
    RenderBufferMetrics(std::uint32_t maximumSize, std::uint32_t maximumSamples);
    /// Both sides non-zero and at most the largest side, the sample count at most the largest one.
    bool AreDimensionsAllowed(Size const& size, unsigned sampleCount) const;
    std::uint32_t GetMaximumSize() const { return _maximumSize; }
    std::uint32_t GetMaximumSamples() const { return _maximumSamples; }

private:
    std::uint32_t _maximumSize;
    std::uint32_t _maximumSamples;
};

/// The colour render targets that are not textures, optionally multisampled, with ids of kind 2.
/// Device thread only.
class RenderBufferManager
{
public:
    RenderBufferManager();
    RenderBufferManager(ImageFormatManager const& formats, RenderBufferMetrics const& metrics);
    ~RenderBufferManager();
    RenderBufferManager(RenderBufferManager const&) = delete;
    RenderBufferManager& operator=(RenderBufferManager const&) = delete;

    /// The invalid id for an unsupported format, refused dimensions, or storage GL refuses.
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& description);
    void DestroyImageResource(ImageResourceId id);
    static bool HasCreated(ImageResourceId id) { return id.GetKind() == 2; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) const;
    RenderBufferData GetData(ImageResourceId id) const;
    /// Reads the pixels into `target`, converting as needed (a multisampled buffer is resolved first);
    /// false (nothing read) when the id names no buffer or the target is not of its size, has no memory
    /// or a pitch below one row.
    bool ExtractImageData(ImageResourceId id, ImageDescription const& target);
    void SetLabel(ImageResourceId id, char const* label);
    void Clear();

    RenderBufferMetrics const& GetMetrics() const { return _metrics; }

private:
    IdLookupTable<RenderBufferData, ImageResourceId, 2> _buffers;
    RenderBufferMetrics _metrics;
    ImageFormatManager _formats;
};

} // namespace TrevSDK::Rendering::Ogl2
