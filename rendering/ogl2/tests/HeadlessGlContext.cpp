#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>

namespace TrevOgl2Test
{
namespace
{

// Mesa's DRI driver is loaded with the first context and unloaded again when the display closes, with
// blocks still referenced from its globals; once unmapped, the leak checker of sanitizer builds sees
// them as lost. Keeping the driver mapped until the process ends leaves them reachable.
int KeepDriverLoaded(dl_phdr_info* info, std::size_t, void*)
{
    if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/dri/") != nullptr)
        ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void KeepGlDriverLoaded()
{
    ::dl_iterate_phdr(KeepDriverLoaded, nullptr);
}

struct HeadlessGlContext::Glx
{
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
    std::string problem;
};

HeadlessGlContext::HeadlessGlContext() : _glx(std::make_unique<Glx>())
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    Glx& g = *_glx;
    // Xvfb resets when its last client leaves and refuses connections meanwhile: try a few times.
    for (int attempt = 0; attempt < 20 && g.display == nullptr; ++attempt)
    {
        g.display = XOpenDisplay(nullptr);
        if (g.display == nullptr && std::getenv("DISPLAY") != nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        else
            break;
    }
    if (g.display == nullptr)
    {
        g.problem = "no X display (run under xvfb-run)";
        return;
    }
    int const attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(g.display, DefaultScreen(g.display), attributes, &count);
    if (configs == nullptr || count == 0)
    {
        if (configs != nullptr)
            XFree(configs);
        g.problem = "no pbuffer frame-buffer configuration";
        return;
    }
    GLXFBConfig const config = configs[0];
    XFree(configs);
    int const pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    g.pbuffer = glXCreatePbuffer(g.display, config, pbufferAttributes);
    g.context = glXCreateNewContext(g.display, config, GLX_RGBA_TYPE, nullptr, True);
    if (g.context == nullptr || !glXMakeContextCurrent(g.display, g.pbuffer, g.pbuffer, g.context))
    {
        g.problem = "no GL context";
        return;
    }
    if (glewInit() != GLEW_OK)
        g.problem = "GLEW could not load the GL functions";
}

HeadlessGlContext::~HeadlessGlContext()
{
    Glx& g = *_glx;
    if (g.display == nullptr)
        return;
    ::dl_iterate_phdr(KeepDriverLoaded, nullptr);
    glXMakeContextCurrent(g.display, None, None, nullptr);
    if (g.context != nullptr)
        glXDestroyContext(g.display, g.context);
    if (g.pbuffer != 0)
        glXDestroyPbuffer(g.display, g.pbuffer);
    XCloseDisplay(g.display);
}

std::string const& HeadlessGlContext::Problem() const
{
    return _glx->problem;
}

} // namespace TrevOgl2Test
