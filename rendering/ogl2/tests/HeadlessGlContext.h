#pragma once

// A GL context of its own for the tests: GLX on a 1 x 1 pbuffer of the X display (Xvfb in CI, Mesa's
// software renderer), current on the creating thread while the object lives, GLEW loaded. The X11
// headers stay in the source: their macros (None, Bool, Status) clash with GoogleTest's names.

#include <memory>
#include <string>

namespace TrevOgl2Test
{

/// Keeps Mesa's driver mapped until the process ends (see the source); call while a context lives.
void KeepGlDriverLoaded();

class HeadlessGlContext
{
public:
    HeadlessGlContext();
    ~HeadlessGlContext();
    HeadlessGlContext(HeadlessGlContext const&) = delete;
    HeadlessGlContext& operator=(HeadlessGlContext const&) = delete;

    /// Empty when the context is current; else why there is none.
    std::string const& Problem() const;

private:
    struct Glx;
    std::unique_ptr<Glx> _glx;
};

} // namespace TrevOgl2Test
