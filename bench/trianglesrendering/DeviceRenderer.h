#pragma once
// The OpenGL 2 device in the headless context of its tests, with the scene objects and a renderer over them.

#include "../../rendering/trianglesrendering/tests/FactoryRenderer.h"

#include "HeadlessGlContext.h"
#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/shaders/ShaderSourceManager.h"

#include <filesystem>
#include <memory>
#include <string>

namespace TrevTrianglesRenderingBench
{

using namespace TrevSDK::Rendering;

/// The GL context, device and scene objects geometries are made with; null renderer without a display.
struct DeviceRenderer
{
    DeviceRenderer()
    {
        gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!gl->Problem().empty())
            return;
        device = Ogl2::CreateDevice(DebugConfiguration(), false);
        std::string const folder =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() +
            "/";
        auto shaders = std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(folder),
                                                             ".vs.glsl", ".ps.glsl");
        context = Pipeline::CreateGpuContext(device, shaders);
        factory = std::make_unique<SceneDataFactory>(context, shaders, DebugConfiguration());
        renderer = std::make_shared<TrevTrianglesRenderingTest::FactoryRenderer>(*factory);
    }

    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> gl;
    std::shared_ptr<Ogl2::Device> device;
    std::shared_ptr<IGpuContext> context;
    std::unique_ptr<SceneDataFactory> factory;
    std::shared_ptr<IRenderer> renderer;
};

} // namespace TrevTrianglesRenderingBench
