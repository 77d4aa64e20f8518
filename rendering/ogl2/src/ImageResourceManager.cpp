/*
 * Routes calls on one kind of image id to the manager that made the image: textures, colour render
 * buffers or depth-stencil buffers. The HasCreated tests pick the owner from the id, and an id
 * that none of them claims ends in a neutral result or in no action. Clearing goes through GetFBO,
 * which looks for a cached framebuffer and builds one on a miss, while colour copies use a private
 * pair of framebuffers. A GL context has to be current and GLEW initialised for this work, also
 * during destruction.
 */
#include "rendering/ogl2/ImageResourceManager.h"

#include <GL/glew.h>

#include <algorithm>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// An id with this index marks an empty slot in a configuration; as the target of Copy it stands
// for the window's back buffer.
constexpr std::uint32_t kNoImage = 0x0FFFFFFFu;

bool IsNoImage(ImageResourceId id)
{
    return id.index == kNoImage;
}

} // namespace

ImageResourceManager::ImageResourceManager() : ImageResourceManager(ImageFormatManager())
{
}

// glewIsSupported answers from what glewInit has loaded, so GLEW must be initialised before
// construction. The answer is taken once and kept for SetLabel.
ImageResourceManager::ImageResourceManager(ImageFormatManager const& formats)
    : _formats(formats), _renderBuffers(formats, RenderBufferMetrics()), _textures(formats),
      _hasKhrDebug(glewIsSupported("GL_KHR_debug") == GL_TRUE)
{
}

ImageResourceManager::~ImageResourceManager()
{
    // This is the overload without arguments, which deletes GL objects, so the context must still
    // be current here.
    Clear();
}

bool ImageResourceManager::IsSupported()
{
    return glewIsSupported("GL_ARB_framebuffer_object") == GL_TRUE;
}

std::uint32_t ImageResourceManager::GetMaximumNumberOfSimultaneousRenderTargets() const
{
    // A shader output needs both a draw buffer and an attachment point, so the smaller limit
    // counts: 8 draw buffers and 4 attachments give 4. A query that GL refuses leaves its variable
    // at 0, and the result is then 0.
    GLint drawBuffers = 0, attachments = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    return static_cast<std::uint32_t>(std::max(0, std::min(drawBuffers, attachments)));
}

RenderTargetResourceDescription ImageResourceManager::GetResourceDescription(ImageResourceId id) const
{
    if (TextureManager::HasCreated(id))
        return _textures.GetResourceDescription(id);
    if (RenderBufferManager::HasCreated(id))
        return _renderBuffers.GetResourceDescription(id);
    if (DepthStencilManager::HasCreated(id))
        return _depthStencils.GetResourceDescription(id);
    // An id that no manager claims still gets a description, with a size of 256 x 256, so the
    // answer is no proof that the image exists.
    RenderTargetResourceDescription description;
    description.size = Size{256, 256};
    return description;
}

ImageResourceId ImageResourceManager::CreateTextureResource(TextureResourceDescription const& description)
{
    return _textures.CreateTextureResource(description);
}

ImageResourceId ImageResourceManager::CreateRenderTargetResource(RenderTargetResourceDescription const& description)
{
    // The choice rests on the numeric values of the format enumeration: 6 to 9 go to the
    // depth-stencil manager, while 5 or 10 go to the render buffers. Renumbering the enumeration
    // would send images to the wrong manager.
    auto const format = static_cast<std::uint32_t>(description.format);
    if (format >= 6 && format <= 9)
        return _depthStencils.CreateDepthStencilResource(description);
    return _renderBuffers.CreateRenderTargetResource(description);
}

void ImageResourceManager::DestroyImageResource(ImageResourceId id)
{
    // The framebuffer cache hears of the id first, while the GL object behind the image still
    // exists. This happens for an unclaimed id too.
    _framebuffers.OnDestroyRenderTarget(id);
    if (TextureManager::HasCreated(id))
        _textures.DestroyTexture(id);
    else if (RenderBufferManager::HasCreated(id))
        _renderBuffers.DestroyImageResource(id);
    else if (DepthStencilManager::HasCreated(id))
        _depthStencils.DestroyDepthStencilResource(id);
}

ImageDescription ImageResourceManager::Lock(ImageResourceId id)
{
    if (TextureManager::HasCreated(id))
        return _textures.Lock(id);
    // Render buffers and depth-stencil buffers cannot be locked; the caller gets an otherwise
    // default description whose row order is 1.
    ImageDescription empty;
    empty.rowOrder = 1;
    return empty;
}

void ImageResourceManager::Unlock(ImageResourceId id)
{
    if (TextureManager::HasCreated(id))
        _textures.Unlock(id);
}

bool ImageResourceManager::ExtractImageData(ImageResourceId id, ImageDescription const& target)
{
    if (TextureManager::HasCreated(id))
        return _textures.ExtractImageData(id, target);
    if (RenderBufferManager::HasCreated(id))
        return _renderBuffers.ExtractImageData(id, target);
    // Depth-stencil buffers end up here as well as unclaimed ids, and the target is left
    // untouched.
    return false;
}

void ImageResourceManager::SetLabel(ImageResourceId id, char const* text)
{
    // Without the debug extension labels are dropped silently, so callers need no check of their
    // own.
    if (!_hasKhrDebug)
        return;
    if (TextureManager::HasCreated(id))
        _textures.SetLabel(id, text);
    else if (RenderBufferManager::HasCreated(id))
        _renderBuffers.SetLabel(id, text);
    else if (DepthStencilManager::HasCreated(id))
        _depthStencils.SetLabel(id, text);
}

void ImageResourceManager::BindTexture(ImageResourceId id, unsigned unit) const
{
    // glBindTexture acts on the active unit, so the unit is selected first; unit 2 gives
    // GL_TEXTURE0 + 2. That unit stays active after the call.
    glActiveTexture(GL_TEXTURE0 + unit);
    // Name 0 unbinds the 2D texture of the unit.
    unsigned const name = IsNoImage(id) ? 0u : _textures.GetData(id).texture;
    glBindTexture(GL_TEXTURE_2D, name);
}

// Asks the managers in turn and takes the first name that is not 0, since GL gives no object that
// name. Renderbuffers and textures are numbered separately in GL, so the caller must know which
// kind the id denotes before using the number.
unsigned ImageResourceManager::GetOglId(ImageResourceId id) const
{
    if (unsigned const name = _renderBuffers.GetData(id).renderBuffer; name != 0)
        return name;
    if (unsigned const name = _textures.GetData(id).texture; name != 0)
        return name;
    return _depthStencils.GetData(id).renderBuffer;
}

FBOManager::FBOData ImageResourceManager::GetFBO(RenderTargetConfiguration const& configuration)
{
    FBOManager::FBOData const cached = _framebuffers.GetFBO(configuration);
    // Framebuffer 0 means that the cache has no entry for this configuration.
    if (cached.framebuffer != 0)
        return cached;
    // Slots 0 to 3 are the colour targets and slot 4 is depth-stencil. Value initialisation leaves
    // unused slots zeroed.
    FBOManager::OglRenderTargetLayout layout{};
    for (std::size_t i = 0; i < 4; ++i)
    {
        ImageResourceId const id = configuration.colorTargets[i];
        FBOManager::Attachment& slot = layout[i];
        if (RenderBufferManager::HasCreated(id))
        {
            RenderBufferData const data = _renderBuffers.GetData(id);
            slot = {data.renderBuffer, GL_RENDERBUFFER, GL_COLOR_ATTACHMENT0, data.width, data.height, data.sampleCount};
        }
        else if (TextureManager::HasCreated(id))
        {
            TextureManager::TextureData const data = _textures.GetData(id);
            slot = {data.texture, GL_TEXTURE_2D, GL_COLOR_ATTACHMENT0, data.width, data.height, 1};
        }
    }
    if (!IsNoImage(configuration.depthStencilTarget))
    {
        RenderBufferData const data = _depthStencils.GetData(configuration.depthStencilTarget);
        // D24S8 carries stencil bits, so it is attached to both points at once; other formats are
        // attached for depth alone.
        GLenum const point = data.format == PixelFormats::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        layout[4] = {data.renderBuffer, GL_RENDERBUFFER, point, data.width, data.height, data.sampleCount};
    }
    return _framebuffers.AddFBO(configuration, layout);
}

// Builds a framebuffer outside the cache. Nothing here records its name, so the caller has to
// delete it. On success it stays bound; if it is incomplete it is deleted, framebuffer 0 is bound
// and 0 is returned.
unsigned ImageResourceManager::CreateFBO(RenderTargetConfiguration const& configuration)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Entry i goes with attachment i, and gaps stay GL_NONE: targets in slots 0 and 2 give
    // attachment 0, none, attachment 2, none. Shader output 2 thus still reaches the image in slot
    // 2.
    std::array<GLenum, 4> drawBuffers{GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (unsigned i = 0; i < 4; ++i)
    {
        ImageResourceId const id = configuration.colorTargets[i];
        if (IsNoImage(id))
            continue;
        GLenum const point = GL_COLOR_ATTACHMENT0 + i;
        drawBuffers[i] = point;
        if (RenderBufferManager::HasCreated(id))
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, _renderBuffers.GetData(id).renderBuffer);
        else if (TextureManager::HasCreated(id))
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, _textures.GetData(id).texture, 0);
    }
    if (!IsNoImage(configuration.depthStencilTarget))
    {
        RenderBufferData const data = _depthStencils.GetData(configuration.depthStencilTarget);
        GLenum const point = data.format == PixelFormats::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, data.renderBuffer);
    }
    glDrawBuffers(4, drawBuffers.data());
    if (IsFramebufferComplete(GL_FRAMEBUFFER))
        return framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
}

// Leaves the framebuffer bound, so the Clear overloads that rely on it also change the caller's
// binding.
void ImageResourceManager::BindFramebufferOf(ImageResourceId colour, ImageResourceId depthStencil)
{
    RenderTargetConfiguration configuration;
    configuration.colorTargets[0] = colour;
    configuration.depthStencilTarget = depthStencil;
    glBindFramebuffer(GL_FRAMEBUFFER, GetFBO(configuration).framebuffer);
}

void ImageResourceManager::Clear(ImageResourceId colour, float red, float green, float blue, float alpha)
{
    BindFramebufferOf(colour, ImageResourceId::Invalid());
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ImageResourceManager::Clear(ImageResourceId colour, ImageResourceId depthStencil, bool clearColour, float red,
                                 float green, float blue, float alpha, bool clearDepth, float depth,
                                 bool clearStencil, std::uint8_t stencil)
{
    BindFramebufferOf(colour, depthStencil);
    // Values are set and bits added just for the requested planes. With colour and stencil
    // requested, depth keeps its contents and GL keeps its old clear depth. With nothing
    // requested, glClear(0) does nothing.
    GLbitfield bits = 0;
    if (clearColour)
    {
        glClearColor(red, green, blue, alpha);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

void ImageResourceManager::Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth, std::uint8_t stencil)
{
    BindFramebufferOf(colour, depthStencil);
    glClearDepth(depth);
    glClearStencil(stencil);
    // The colour image is attached but its bit is absent, so its pixels stay as they are.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ImageResourceManager::Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth)
{
    BindFramebufferOf(colour, depthStencil);
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Differs from the depth overload in the type of the last argument alone. A plain int converts
// equally well to both and does not compile, so callers must pass a float or a std::uint8_t.
void ImageResourceManager::Clear(ImageResourceId colour, ImageResourceId depthStencil, std::uint8_t stencil)
{
    BindFramebufferOf(colour, depthStencil);
    glClearStencil(stencil);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void ImageResourceManager::Copy(ImageResourceId source, ImageResourceId target)
{
    // Tested first, because an empty target belongs to no manager. Pairs not listed here, such as
    // texture to texture, are ignored without a report.
    if (IsNoImage(target))
        CopyRenderBufferToScreen(source);
    else if (RenderBufferManager::HasCreated(source) && TextureManager::HasCreated(target))
        CopyRenderBufferToTexture(source, target);
    else if (DepthStencilManager::HasCreated(source) && DepthStencilManager::HasCreated(target))
        _depthStencils.Copy(source, target);
}

void ImageResourceManager::CopyRenderBufferToScreen(ImageResourceId source)
{
    RenderBufferData const data = _renderBuffers.GetData(source);
    if (data.renderBuffer == 0)
        return;
    AssureCopyFBO();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _copyFramebuffers[0]);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, data.renderBuffer);
    // glReadBuffer and glDrawBuffers change the framebuffer bound at that moment, so each must
    // follow its own bind.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLenum const back = GL_BACK;
    glDrawBuffers(1, &back);
    auto const w = static_cast<GLint>(data.width), h = static_cast<GLint>(data.height);
    // Both rectangles have the size of the source, so nothing is scaled: a 640 x 480 image fills
    // the lower left 640 x 480 pixels of the window. A multisampled source is resolved by the
    // blit.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void ImageResourceManager::CopyRenderBufferToTexture(ImageResourceId source, ImageResourceId target)
{
    RenderBufferData const from = _renderBuffers.GetData(source);
    TextureManager::TextureData const to = _textures.GetData(target);
    // The blit uses one rectangle for both sides, so 640 x 480 into 640 x 481 is not copied at
    // all.
    if (from.renderBuffer == 0 || to.texture == 0 || from.width != to.width || from.height != to.height)
        return;
    AssureCopyFBO();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _copyFramebuffers[0]);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, from.renderBuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Source and target are attached at the same time, which is why a second framebuffer is
    // needed.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _copyFramebuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to.texture, 0);
    GLenum const attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    auto const w = static_cast<GLint>(from.width), h = static_cast<GLint>(from.height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Both bindings end at 0, not at what was bound before the copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void ImageResourceManager::AssureCopyFBO()
{
    // The two names are created together on the first copy, so testing the first is enough.
    if (_copyFramebuffers[0] == 0 && IsSupported())
        glGenFramebuffers(2, _copyFramebuffers.data());
}

void ImageResourceManager::DestroyCopyFBO()
{
    if (_copyFramebuffers[0] != 0)
        glDeleteFramebuffers(2, _copyFramebuffers.data());
    // Zeroed names make a second call harmless and let the next copy create a new pair.
    _copyFramebuffers = {};
}

void ImageResourceManager::Clear()
{
    // Framebuffers go before the images that may be attached to them.
    DestroyCopyFBO();
    _framebuffers.Clear();
    _renderBuffers.Clear();
    _depthStencils.Clear();
    _textures.Clear();
}

} // namespace TrevSDK::Rendering::Ogl2
