/*
 * Owns the depth and depth-stencil renderbuffers, handed out by id, and copies one into another
 * through a pair of framebuffers made on first use. The table stores GL names along with size,
 * format and sample count, so each removal deletes the GL object first. Calls that touch GL need
 * the context current.
 */
#include "rendering/ogl2/DepthStencilManager.h"

#include "rendering/ogl2/GlHelpers.h"

#include <GL/glew.h>

namespace TrevSDK::Rendering::Ogl2
{

// Tests whichever framebuffer is bound to the target at the moment of the call.
bool IsFramebufferComplete(unsigned target)
{
    return glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
}

DepthStencilManager::DepthStencilManager() = default;

DepthStencilManager::DepthStencilManager(RenderBufferMetrics const& metrics) : _metrics(metrics)
{
}

DepthStencilManager::~DepthStencilManager()
{
    Clear();
}

// An id that names no live buffer gives 256 x 256 with the default format and sampling.
RenderTargetResourceDescription DepthStencilManager::GetResourceDescription(ImageResourceId id) const
{
    RenderTargetResourceDescription description;
    description.size = Size{256, 256};
    if (RenderBufferData const* data = _buffers.Find(id))
    {
        description.size = Size{data->width, data->height};
        description.format = data->format;
        description.multiSampling = data->sampleCount;
    }
    return description;
}

ImageResourceId DepthStencilManager::CreateDepthStencilResource(RenderTargetResourceDescription const& description)
{
    // Sizes and sample counts beyond the limits are turned down before any GL object exists.
    if (!_metrics.AreDimensionsAllowed(description.size, description.multiSampling))
        return ImageResourceId::Invalid();
    RenderBufferData data;
    data.width = description.size.width;
    data.height = description.size.height;
    data.format = description.format;
    data.sampleCount = description.multiSampling;
    if (!AllocateRenderBuffer(data, GetDepthInternalFormat(description.format)))
        return ImageResourceId::Invalid();
    ImageResourceId const id = _buffers.Insert(data);
    // The table took no entry, so nothing would ever delete the renderbuffer later.
    if (!id.IsValid())
        glDeleteRenderbuffers(1, &data.renderBuffer);
    return id;
}

void DepthStencilManager::DestroyDepthStencilResource(ImageResourceId id)
{
    if (RenderBufferData const* data = _buffers.Find(id))
    {
        glDeleteRenderbuffers(1, &data->renderBuffer);
        _buffers.Remove(id);
    }
}

// Does nothing unless both ids are live and agree in size and format; GL demands equal formats for
// a depth or stencil blit. Also leaves the default framebuffer bound, so the caller has to bind
// its own targets again.
void DepthStencilManager::Copy(ImageResourceId source, ImageResourceId target)
{
    RenderBufferData const* from = _buffers.Find(source);
    RenderBufferData const* to = _buffers.Find(target);
    if (from == nullptr || to == nullptr || from->width != to->width || from->height != to->height ||
        from->format != to->format)
        return;
    AssureCopyFbos();
    // D24S8 packs both parts in one renderbuffer, so it is attached at the combined point and both
    // parts are copied.
    bool const stencil = from->format == PixelFormats::D24S8;
    GLenum const attachment = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    GLbitfield const bits = stencil ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _copyFramebuffers[0]);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, from->renderBuffer);
    // Neither framebuffer has a colour attachment. Naming none for reading and for drawing keeps
    // them complete under the older rules, which reject a buffer selection without an attachment.
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _copyFramebuffers[1]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, to->renderBuffer);
    GLenum const none = GL_NONE;
    glDrawBuffers(1, &none);
    auto const w = static_cast<GLint>(from->width), h = static_cast<GLint>(from->height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, bits, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

RenderBufferData DepthStencilManager::GetData(ImageResourceId id) const
{
    if (RenderBufferData const* data = _buffers.Find(id))
        return *data;
    RenderBufferData empty;
    empty.format = PixelFormats::D16;
    return empty;
}

void DepthStencilManager::SetLabel(ImageResourceId id, char const* label)
{
    RenderBufferData const* data = _buffers.Find(id);
    // GLEW leaves the function pointer null where the driver does not offer labels. The -1 marks a
    // zero-terminated string.
    if (data != nullptr && label != nullptr && glObjectLabel != nullptr)
        glObjectLabel(GL_RENDERBUFFER, data->renderBuffer, -1, label);
}

void DepthStencilManager::AssureCopyFbos()
{
    // The first name stands for both, as the two are made and deleted together.
    if (_copyFramebuffers[0] == 0 && glewIsSupported("GL_ARB_framebuffer_object") == GL_TRUE)
        glGenFramebuffers(2, _copyFramebuffers.data());
}

void DepthStencilManager::DestroyCopyFbos()
{
    if (_copyFramebuffers[0] != 0)
        glDeleteFramebuffers(2, _copyFramebuffers.data());
    _copyFramebuffers = {};
}

// The GL objects go before the table is emptied, since it holds their only names. The manager
// stays usable, and the next copy makes new framebuffers.
void DepthStencilManager::Clear()
{
    DestroyCopyFbos();
    _buffers.ForEachLive([](RenderBufferData const& data) { glDeleteRenderbuffers(1, &data.renderBuffer); });
    _buffers.Clear();
}

} // namespace TrevSDK::Rendering::Ogl2
