#include "OpenGL20Contexts.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <EGL/egl.h>

namespace TrevSDK::Rendering::Ogl2
{

struct NonOwningOpenGL20ContextOSX::Current
{
    // GLX: the display, drawables and context current at construction.
    Display* glxDisplay = nullptr;
    GLXDrawable glxDraw = 0;
    GLXDrawable glxRead = 0;
    GLXContext glxContext = nullptr;
    // EGL: the same.
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLSurface eglDraw = EGL_NO_SURFACE;
    EGLSurface eglRead = EGL_NO_SURFACE;
    EGLContext eglContext = EGL_NO_CONTEXT;
};

// Adopting takes no reference on the host's context: GLX and EGL count none (there is no retain call),
// and glXDestroyContext or eglDestroyContext only defer the destruction while the context is current on
// some thread. What keeps the context alive is its owner's order of teardown: the device lives in the
// Qt Quick renderer, which the window's scene-graph nodes own, and Qt Quick deletes those nodes on the
// render thread, with its context current, before it deletes the context. A host that destroys its
// context while the device still exists leaves these handles dangling, so the device must go first.
NonOwningOpenGL20ContextOSX::NonOwningOpenGL20ContextOSX(DebugConfiguration const& configuration)
    : _configuration(configuration), _current(std::make_unique<Current>())
{
    Current& c = *_current;
    if (GLXContext context = glXGetCurrentContext())
    {
        c.glxDisplay = glXGetCurrentDisplay();
        c.glxDraw = glXGetCurrentDrawable();
        c.glxRead = glXGetCurrentReadDrawable();
        c.glxContext = context;
        if (glewInit() != GLEW_OK)
        {
            c = Current();
            ReportContextError(_configuration, "Failed to initialize GLEW.");
        }
        return;
    }
    if (EGLContext context = eglGetCurrentContext(); context != EGL_NO_CONTEXT)
    {
        c.eglDisplay = eglGetCurrentDisplay();
        c.eglDraw = eglGetCurrentSurface(EGL_DRAW);
        c.eglRead = eglGetCurrentSurface(EGL_READ);
        c.eglContext = context;
        // GLEW is built for GLX: on an EGL context it loads the GL entry points, then answers that it
        // found no GLX display.
        GLenum const answer = glewInit();
        if (answer != GLEW_OK && answer != GLEW_ERROR_NO_GLX_DISPLAY)
        {
            c = Current();
            ReportContextError(_configuration, "Failed to initialize GLEW.");
        }
        return;
    }
    ReportContextError(_configuration, "No GLX or EGL context is current");
}

NonOwningOpenGL20ContextOSX::~NonOwningOpenGL20ContextOSX() = default;

bool NonOwningOpenGL20ContextOSX::IsValid() const
{
    return _current->glxContext != nullptr || _current->eglContext != EGL_NO_CONTEXT;
}

int NonOwningOpenGL20ContextOSX::MakeCurrent()
{
    Current const& c = *_current;
    if (c.glxContext != nullptr)
        return glXMakeContextCurrent(c.glxDisplay, c.glxDraw, c.glxRead, c.glxContext) == True ? 0 : 1;
    if (c.eglContext != EGL_NO_CONTEXT)
        return eglMakeCurrent(c.eglDisplay, c.eglDraw, c.eglRead, c.eglContext) == EGL_TRUE ? 0 : 1;
    if (Display* display = glXGetCurrentDisplay())
        glXMakeContextCurrent(display, None, None, nullptr);
    return 0;
}

std::unique_ptr<IOpenGL20Context> GetCurrentOpenGL20Context()
{
    return GetCurrentOpenGL20Context(DebugConfiguration());
}

std::unique_ptr<IOpenGL20Context> GetCurrentOpenGL20Context(DebugConfiguration const& configuration)
{
    return std::make_unique<NonOwningOpenGL20ContextOSX>(configuration);
}

} // namespace TrevSDK::Rendering::Ogl2
