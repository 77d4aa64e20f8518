#pragma once

#include "rendering/utilities/DebugConfiguration.h"

#include <memory>

namespace TrevSDK::Rendering::Ogl2
{

/// The GL context a device draws through: one it made and owns, or the one its host made current on
/// the rendering thread. Validity is settled at construction. Failures are reported to the debug
/// configuration's logger (when there is one) as errors; nothing throws.
class IOpenGL20Context
{
public:
    virtual ~IOpenGL20Context() = default;
    /// True when a context is held.
    virtual bool IsValid() const = 0;
    /// Makes the held context current on the calling thread; 0 on success. Without a context this
    /// makes no context current.
    virtual int MakeCurrent() = 0;
    /// Always null: the device takes its entry points from GLEW.
    virtual void* GetFunctionPointer(char const* name) = 0;
    virtual DebugConfiguration const& GetDebugConfiguration() const = 0;
};

/// A context of its own: GLX on a 1 x 1 pbuffer of the default X display, double-buffered, 24-bit
/// colour, 8-bit alpha, 24-bit depth, 8-bit stencil, compatibility profile; current on the calling
/// thread and GLEW loaded when valid.
std::unique_ptr<IOpenGL20Context> CreateOpenGL20Context();
std::unique_ptr<IOpenGL20Context> CreateOpenGL20Context(DebugConfiguration const& configuration);

/// Wraps the GLX or EGL context current on the calling thread and loads GLEW for it. Neither GLX nor
/// EGL counts references: the host must keep its context until the wrapper is gone.
std::unique_ptr<IOpenGL20Context> GetCurrentOpenGL20Context();
std::unique_ptr<IOpenGL20Context> GetCurrentOpenGL20Context(DebugConfiguration const& configuration);

/// A context of its own that shares buffers, textures and programs with the GLX context current on the
/// calling thread: on the same X display and screen, on a 1 x 1 pbuffer. It is made current nowhere, so
/// that another thread can take it; that thread finds GLEW already loaded by the shared context. Invalid
/// when no GLX context is current. The shared context and its display must outlive it.
std::unique_ptr<IOpenGL20Context> CreateSharingOpenGL20Context(DebugConfiguration const& configuration);

} // namespace TrevSDK::Rendering::Ogl2
