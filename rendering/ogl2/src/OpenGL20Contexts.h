#pragma once

// The two contexts behind IOpenGL20Context. Window-system types stay in the sources.

#include "rendering/ogl2/IOpenGL20Context.h"

#include <memory>

namespace TrevSDK::Rendering::Ogl2
{

/// A GLX context of its own on a pbuffer.
class OwningOpenGL20ContextOSX final : public IOpenGL20Context
{
public:
    explicit OwningOpenGL20ContextOSX(DebugConfiguration const& configuration);
    ~OwningOpenGL20ContextOSX() override;
    bool IsValid() const override;
    int MakeCurrent() override;
    void* GetFunctionPointer(char const*) override { return nullptr; }
    DebugConfiguration const& GetDebugConfiguration() const override { return _configuration; }

private:
    struct Glx;
    DebugConfiguration _configuration;
    std::unique_ptr<Glx> _glx;
};

/// The GLX or EGL context that was current at construction.
class NonOwningOpenGL20ContextOSX final : public IOpenGL20Context
{
public:
    explicit NonOwningOpenGL20ContextOSX(DebugConfiguration const& configuration);
    ~NonOwningOpenGL20ContextOSX() override;
    bool IsValid() const override;
    int MakeCurrent() override;
    void* GetFunctionPointer(char const*) override { return nullptr; }
    DebugConfiguration const& GetDebugConfiguration() const override { return _configuration; }

private:
    struct Current;
    DebugConfiguration _configuration;
    std::unique_ptr<Current> _current;
};

/// A GLX context of its own that shares objects with the context current where it was made.
class SharingOpenGL20Context final : public IOpenGL20Context
{
public:
    explicit SharingOpenGL20Context(DebugConfiguration const& configuration);
    ~SharingOpenGL20Context() override;
    bool IsValid() const override;
    int MakeCurrent() override;
    void* GetFunctionPointer(char const*) override { return nullptr; }
    DebugConfiguration const& GetDebugConfiguration() const override { return _configuration; }

private:
    struct Glx;
    DebugConfiguration _configuration;
    std::unique_ptr<Glx> _glx;
};

/// Reports `text` as an error to the configuration's logger, if any.
void ReportContextError(DebugConfiguration const& configuration, char const* text);

} // namespace TrevSDK::Rendering::Ogl2
