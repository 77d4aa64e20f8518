/*
 * Sets up a desktop GL context with no window or surface, through steps that each need the one
 * before: extension, display, context, current. The first step to fail leaves its reason in the
 * problem text and ends the constructor without throwing.
 */
#include "SurfacelessEglContext.h"

#include "HeadlessGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

namespace TrevOgl2Test
{

SurfacelessEglContext::SurfacelessEglContext()
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query.
    char const* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr)
    {
        _problem = "no EGL_MESA_platform_surfaceless";
        return;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display =
        getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                      : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
    {
        _problem = "no surfaceless EGL display";
        return;
    }
    // Stored before the context exists, so the destructor ends the display even if a later step
    // fails.
    _display = display;
    EGLint const attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EGL creates OpenGL ES contexts unless told otherwise, so this has to come before
    // eglCreateContext.
    eglBindAPI(EGL_OPENGL_API);
    eglChooseConfig(display, attributes, &config, 1, &count);
    EGLint const contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
    {
        _problem = "no surfaceless EGL context";
        return;
    }
    _context = context;
}

SurfacelessEglContext::~SurfacelessEglContext()
{
    if (_display == nullptr)
        return;
    KeepGlDriverLoaded();
    // A current context would outlive its destruction, so it is released first.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_context != nullptr)
        eglDestroyContext(_display, _context);
    eglTerminate(_display);
}

} // namespace TrevOgl2Test
