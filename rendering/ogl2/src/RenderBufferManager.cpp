/*
 * Creates, describes, reads back and deletes GL renderbuffers, which callers know by ids from a
 * resource table. Creation checks the format and the limits, allocates storage and then inserts
 * the record; the table entry from then on stands for ownership of the GL name. Reading back
 * attaches the buffer to a temporary framebuffer, resolves multisampling if needed, and reads
 * either straight into the target or through an intermediate copy. The GL context that holds the
 * buffers must be current for this work, including when the manager is destroyed.
 */
#include "rendering/ogl2/RenderBufferManager.h"

#include "rendering/ogl2/GlHelpers.h"
#include "rendering/ogl2/PixelTransfer.h"
#include "rendering/utilities/ImageConversion.h"

#include <GL/glew.h>

#include <vector>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// A query that yields nothing positive gives 0. As a size limit this makes AreDimensionsAllowed
// reject every size.
std::uint32_t GetLimit(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
}

// A temporary framebuffer with one colour renderbuffer attached, bound for the time it lives.
class AttachedFramebuffer
{
public:
    // Binding to GL_FRAMEBUFFER sets the draw and the read target together, so reads and blits
    // after this see the attached buffer.
    explicit AttachedFramebuffer(GLuint renderBuffer)
    {
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffer);
    }
    ~AttachedFramebuffer()
    {
        // Framebuffer 0 is bound afterwards, whatever was bound before this object was made.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &_framebuffer);
    }
    // A copy would delete the same framebuffer name a second time.
    AttachedFramebuffer(AttachedFramebuffer const&) = delete;
    AttachedFramebuffer& operator=(AttachedFramebuffer const&) = delete;
    GLuint Get() const { return _framebuffer; }

private:
    GLuint _framebuffer = 0;
};

} // namespace

// On success the caller owns the new name in data.renderBuffer; on failure the name is deleted and
// set back to 0.
bool AllocateRenderBuffer(RenderBufferData& data, unsigned internalFormat)
{
    // GL keeps an error until it is read, so an older one would be taken below for a failed
    // allocation.
    ClearGlErrors();
    glGenRenderbuffers(1, &data.renderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, data.renderBuffer);
    // Counts of 0 and 1 both ask for 0 samples, which is plain single-sample storage; from 2 on
    // the count is passed as it is.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, data.sampleCount < 2 ? 0 : static_cast<GLsizei>(data.sampleCount),
                                     internalFormat, static_cast<GLsizei>(data.width),
                                     static_cast<GLsizei>(data.height));
    bool const failed = HasGlErrors();
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (failed)
    {
        glDeleteRenderbuffers(1, &data.renderBuffer);
        data.renderBuffer = 0;
        return false;
    }
    return true;
}

// Asks GL for the limits, so a context must be current here; the other constructor takes them as
// numbers.
RenderBufferMetrics::RenderBufferMetrics()
    : RenderBufferMetrics(GetLimit(GL_MAX_RENDERBUFFER_SIZE), GetLimit(GL_MAX_SAMPLES))
{
}

RenderBufferMetrics::RenderBufferMetrics(std::uint32_t maximumSize, std::uint32_t maximumSamples)
    : _maximumSize(maximumSize), _maximumSamples(maximumSamples)
{
}

// Both limits are inclusive, an empty side is rejected, and a sample count of 0 passes.
bool RenderBufferMetrics::AreDimensionsAllowed(Size const& size, unsigned sampleCount) const
{
    return size.width != 0 && size.height != 0 && size.width <= _maximumSize && size.height <= _maximumSize &&
           sampleCount <= _maximumSamples;
}

RenderBufferManager::RenderBufferManager() = default;

RenderBufferManager::RenderBufferManager(ImageFormatManager const& formats, RenderBufferMetrics const& metrics)
    : _metrics(metrics), _formats(formats)
{
}

RenderBufferManager::~RenderBufferManager()
{
    Clear();
}

ImageResourceId RenderBufferManager::CreateRenderTargetResource(RenderTargetResourceDescription const& description)
{
    if (!_formats.SupportsInternalFormat(description.format) ||
        !_metrics.AreDimensionsAllowed(description.size, description.multiSampling))
        return ImageResourceId::Invalid();
    RenderBufferData data;
    data.width = description.size.width;
    data.height = description.size.height;
    data.format = description.format;
    data.sampleCount = description.multiSampling;
    if (!AllocateRenderBuffer(data, _formats.GetInternalFormat(description.format)))
        return ImageResourceId::Invalid();
    ImageResourceId const id = _buffers.Insert(data);
    // Without a valid id nothing refers to the buffer any more, so it is deleted here or it would
    // leak.
    if (!id.IsValid())
        glDeleteRenderbuffers(1, &data.renderBuffer);
    return id;
}

void RenderBufferManager::DestroyImageResource(ImageResourceId id)
{
    if (RenderBufferData const* data = _buffers.Find(id))
    {
        // The name is read from the table's own record, so it has to be deleted before the record
        // is removed. An unknown id does nothing.
        glDeleteRenderbuffers(1, &data->renderBuffer);
        _buffers.Remove(id);
    }
}

RenderTargetResourceDescription RenderBufferManager::GetResourceDescription(ImageResourceId id) const
{
    RenderTargetResourceDescription description;
    // An unknown id is answered with 256 by 256 and the description's default format, not with an
    // error.
    description.size = Size{256, 256};
    if (RenderBufferData const* data = _buffers.Find(id))
    {
        description.size = Size{data->width, data->height};
        description.format = data->format;
        description.multiSampling = data->sampleCount;
    }
    return description;
}

// Returns a copy of the record, or a default one for an unknown id. The GL name in it still
// belongs to the manager.
RenderBufferData RenderBufferManager::GetData(ImageResourceId id) const
{
    RenderBufferData const* data = _buffers.Find(id);
    return data != nullptr ? *data : RenderBufferData();
}

// Returns false for an unknown id, or for a target that has no memory, another size or too small a
// pitch. These tests come before any GL call.
bool RenderBufferManager::ExtractImageData(ImageResourceId id, ImageDescription const& target)
{
    RenderBufferData const* data = _buffers.Find(id);
    if (data == nullptr || !FitsReadBack(Size{data->width, data->height}, target))
        return false;
    Size const size{data->width, data->height};

    // GL cannot read a multisampled buffer: it is resolved into a single-sample one first.
    GLuint resolved = 0;
    GLuint source = data->renderBuffer;
    if (data->sampleCount > 1)
    {
        glGenRenderbuffers(1, &resolved);
        glBindRenderbuffer(GL_RENDERBUFFER, resolved);
        // A multisample resolve needs matching formats and equal rectangles, so the second buffer
        // takes the internal format and size of the first.
        glRenderbufferStorage(GL_RENDERBUFFER, _formats.GetInternalFormat(data->format),
                              static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        AttachedFramebuffer from(data->renderBuffer);
        GLuint to = 0;
        glGenFramebuffers(1, &to);
        // The guard above has bound its framebuffer for drawing as well as reading, so the draw
        // target is replaced here; otherwise the blit would have the same source and destination.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from.Get());
        auto const w = static_cast<GLint>(size.width), h = static_cast<GLint>(size.height);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &to);
        source = resolved;
    }
    {
        AttachedFramebuffer framebuffer(source);
        bool read = false;
        if (!NeedsIntermediateCopy(data->format, target))
            read = ReadDirect(0, size, _formats.GetFormat(target.format), _formats.GetType(target.format), target);
        if (!read)
        {
            // The first factor is widened, so the product is formed in std::size_t. A 1920 by 1080
            // image with 4 bytes per pixel takes 8294400 bytes.
            std::vector<unsigned char> copy(static_cast<std::size_t>(GetBytesPerPixel(data->format)) * size.width *
                                            size.height);
            ImageDescription intermediate;
            intermediate.size = size;
            // Read in the buffer's own format, so that GL only copies and Convert carries the
            // pixels over to the target.
            intermediate.format = data->format;
            intermediate.rowOrder = 1;
            intermediate.data = copy.data();
            ReadDirect(0, size, _formats.GetFormat(data->format), _formats.GetType(data->format), intermediate);
            Convert(intermediate, target);
        }
    }
    // The framebuffer that used this buffer went away with the block above.
    if (resolved != 0)
        glDeleteRenderbuffers(1, &resolved);
    return true;
}

void RenderBufferManager::SetLabel(ImageResourceId id, char const* label)
{
    RenderBufferData const* data = _buffers.Find(id);
    // glObjectLabel is a pointer loaded by GLEW and is null where the driver lacks the function.
    // The length of -1 tells GL that the label ends at its null character.
    if (data != nullptr && label != nullptr && glObjectLabel != nullptr)
        glObjectLabel(GL_RENDERBUFFER, data->renderBuffer, -1, label);
}

void RenderBufferManager::Clear()
{
    // The GL names are known only from the table, so they are deleted before it is emptied.
    _buffers.ForEachLive([](RenderBufferData const& data) { glDeleteRenderbuffers(1, &data.renderBuffer); });
    _buffers.Clear();
}

} // namespace TrevSDK::Rendering::Ogl2
