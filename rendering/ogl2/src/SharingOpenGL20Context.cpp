/*
 * Creates a GLX context with a small pbuffer that shares objects with the context current on the
 * constructing thread. It uses that context's display connection, and construction leaves the
 * original context current; MakeCurrent does the switch. If a step fails, the error is reported
 * and the members stay empty, which IsValid shows.
 */
#include "OpenGL20Contexts.h"

#include <GL/glx.h>

namespace TrevSDK::Rendering::Ogl2
{

// The display is borrowed from the context shared with, so the connection must stay open for as
// long as this object lives.
struct SharingOpenGL20Context::Glx
{
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

SharingOpenGL20Context::SharingOpenGL20Context(DebugConfiguration const& configuration)
    : _configuration(configuration), _glx(std::make_unique<Glx>())
{
    GLXContext const shared = glXGetCurrentContext();
    Display* const display = glXGetCurrentDisplay();
    if (shared == nullptr || display == nullptr)
    {
        ReportContextError(_configuration, "No GLX context is current to share with");
        return;
    }
    // Contexts share objects only on one screen; the frame-buffer configuration may differ, as this
    // context draws into frame-buffer objects only.
    int screen = DefaultScreen(display);
    // Replaces the default with the screen the shared context was made for; the default stands if
    // the query fails.
    glXQueryContext(display, shared, GLX_SCREEN, &screen);
    int const attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr || count == 0)
    {
        if (configs != nullptr)
            XFree(configs);
        ReportContextError(_configuration, "glXChooseFBConfig failed");
        return;
    }
    GLXFBConfig const config = configs[0];
    XFree(configs);
    int const pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    GLXPbuffer const pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    // Passing the shared context here is what joins the two object spaces; it has to be done at
    // creation.
    GLXContext const context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, shared, True);
    // The handles are stored only when both exist, so a partial failure is undone here and the
    // destructor finds nothing to do.
    if (pbuffer == 0 || context == nullptr)
    {
        if (context != nullptr)
            glXDestroyContext(display, context);
        if (pbuffer != 0)
            glXDestroyPbuffer(display, pbuffer);
        ReportContextError(_configuration, "glXCreateNewContext failed");
        return;
    }
    *_glx = Glx{display, pbuffer, context};
}

SharingOpenGL20Context::~SharingOpenGL20Context()
{
    Glx& g = *_glx;
    if (g.context == nullptr)
        return;
    // GLX puts off destroying a context that is still current, so it is released first.
    if (glXGetCurrentContext() == g.context)
        glXMakeContextCurrent(g.display, None, None, nullptr);
    // The connection is not closed afterwards, as the context shared with still uses it.
    glXDestroyContext(g.display, g.context);
    glXDestroyPbuffer(g.display, g.pbuffer);
}

bool SharingOpenGL20Context::IsValid() const
{
    return _glx->context != nullptr;
}

// Returns 0 on success and 1 on failure. Without a context it returns 1 and leaves the current
// binding alone, unlike the owning context, which releases it and returns 0.
int SharingOpenGL20Context::MakeCurrent()
{
    Glx const& g = *_glx;
    if (g.context == nullptr)
        return 1;
    return glXMakeContextCurrent(g.display, g.pbuffer, g.pbuffer, g.context) == True ? 0 : 1;
}

// Call this while the context to share with is current on the same thread. The result is non-null
// even when sharing failed, so IsValid has to be asked.
std::unique_ptr<IOpenGL20Context> CreateSharingOpenGL20Context(DebugConfiguration const& configuration)
{
    return std::make_unique<SharingOpenGL20Context>(configuration);
}

} // namespace TrevSDK::Rendering::Ogl2
