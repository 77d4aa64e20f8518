/*
 * Opens a separate X display connection, creates a GLX context on a pbuffer there, makes it
 * current and loads the GL entry points through GLEW. Each failing step reports through the
 * logger, releases what was made so far and leaves the state empty, so a non-null context is the
 * one test of validity that IsValid, MakeCurrent and the destructor share. The factory functions
 * return an object even after a failure; IsValid tells the two cases apart.
 */
#include "OpenGL20Contexts.h"

#include "rendering/utilities/Logger.h"

#include <GL/glew.h>
#include <GL/glx.h>

namespace TrevSDK::Rendering::Ogl2
{

// Once the constructor has finished, either all three members are set or all are empty. The
// display connection is owned here and closed with the context.
struct OwningOpenGL20ContextOSX::Glx
{
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

// Also used by the sharing context; without a logger the message is dropped.
void ReportContextError(DebugConfiguration const& configuration, char const* text)
{
    if (configuration.logger != nullptr)
        configuration.logger->Log(LogType::Error, text);
}

OwningOpenGL20ContextOSX::OwningOpenGL20ContextOSX(DebugConfiguration const& configuration)
    : _configuration(configuration), _glx(std::make_unique<Glx>())
{
    Glx& g = *_glx;
    g.display = XOpenDisplay(nullptr);
    if (g.display == nullptr)
    {
        ReportContextError(_configuration, "XOpenDisplay failed");
        return;
    }
    int const attributes[] = {GLX_DOUBLEBUFFER, True,  GLX_RED_SIZE,     8,  GLX_GREEN_SIZE,    8,
                              GLX_BLUE_SIZE,    8,     GLX_ALPHA_SIZE,   8,  GLX_DEPTH_SIZE,    24,
                              GLX_STENCIL_SIZE, 8,     GLX_RENDER_TYPE,  GLX_RGBA_BIT,
                              GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(g.display, DefaultScreen(g.display), attributes, &count);
    if (configs == nullptr || count == 0)
    {
        if (configs != nullptr)
            XFree(configs);
        ReportContextError(_configuration, "glXChooseFBConfig failed");
        XCloseDisplay(g.display);
        g.display = nullptr;
        return;
    }
    // XFree releases the array only; the chosen configuration handle stays usable. GLX sorts the
    // matches, so the first is the preferred one.
    GLXFBConfig const config = configs[0];
    XFree(configs);
    // One pixel is enough, as the pbuffer just gives the context a drawable to be made current
    // with.
    int const pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    g.pbuffer = glXCreatePbuffer(g.display, config, pbufferAttributes);
    // A context made without attributes is a legacy one, which drivers give as the compatibility
    // profile of their highest version.
    g.context = glXCreateNewContext(g.display, config, GLX_RGBA_TYPE, nullptr, True);
    if (g.context == nullptr || g.pbuffer == 0)
    {
        ReportContextError(_configuration, "glXCreateNewContext failed");
        if (g.context != nullptr)
            glXDestroyContext(g.display, g.context);
        if (g.pbuffer != 0)
            glXDestroyPbuffer(g.display, g.pbuffer);
        XCloseDisplay(g.display);
        // Emptying the members keeps the destructor from destroying the same handles again.
        g = Glx();
        return;
    }
    // GLEW looks up functions through the current context, so MakeCurrent has to succeed first.
    // After success the new context stays current on the constructing thread.
    if (MakeCurrent() != 0 || glewInit() != GLEW_OK)
    {
        glXMakeContextCurrent(g.display, None, None, nullptr);
        glXDestroyContext(g.display, g.context);
        glXDestroyPbuffer(g.display, g.pbuffer);
        XCloseDisplay(g.display);
        g = Glx();
        ReportContextError(_configuration, "Failed to initialize GLEW.");
    }
}

OwningOpenGL20ContextOSX::~OwningOpenGL20ContextOSX()
{
    Glx& g = *_glx;
    if (g.context == nullptr)
        return;
    // The display closes with the context, so a context still current here is released first.
    if (glXGetCurrentContext() == g.context)
        glXMakeContextCurrent(g.display, None, None, nullptr);
    // Both calls need the connection, so the display is closed last.
    glXDestroyContext(g.display, g.context);
    glXDestroyPbuffer(g.display, g.pbuffer);
    XCloseDisplay(g.display);
}

bool OwningOpenGL20ContextOSX::IsValid() const
{
    return _glx->context != nullptr;
}

// Returns 0 on success and 1 when GLX refuses. An object without a context releases whatever GLX
// context is current on this thread and returns 0.
int OwningOpenGL20ContextOSX::MakeCurrent()
{
    Glx const& g = *_glx;
    if (g.context == nullptr)
    {
        if (Display* display = glXGetCurrentDisplay())
            glXMakeContextCurrent(display, None, None, nullptr);
        return 0;
    }
    return glXMakeContextCurrent(g.display, g.pbuffer, g.pbuffer, g.context) == True ? 0 : 1;
}

std::unique_ptr<IOpenGL20Context> CreateOpenGL20Context()
{
    return CreateOpenGL20Context(DebugConfiguration());
}

std::unique_ptr<IOpenGL20Context> CreateOpenGL20Context(DebugConfiguration const& configuration)
{
    return std::make_unique<OwningOpenGL20ContextOSX>(configuration);
}

} // namespace TrevSDK::Rendering::Ogl2
