#pragma once

// An EGL context on Mesa's surfaceless platform (no display, no default framebuffer), current on the
// creating thread while the object lives, in the compatibility profile that the device needs.

#include <string>

namespace TrevOgl2Test
{

class SurfacelessEglContext
{
public:
    SurfacelessEglContext();
    ~SurfacelessEglContext();
    SurfacelessEglContext(SurfacelessEglContext const&) = delete;
    SurfacelessEglContext& operator=(SurfacelessEglContext const&) = delete;

    /// Empty when the context is current; else why there is none.
    std::string const& Problem() const { return _problem; }

private:
    void* _display = nullptr;
    void* _context = nullptr;
    std::string _problem;
};

} // namespace TrevOgl2Test
