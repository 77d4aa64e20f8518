#pragma once

// The fixture of the checks that run our shader texts on the OpenGL 2 device: a GPU context over the
// device that takes its programs from the shader folder of the source tree.

#include "OnDeviceTest.h"

#include "rendering/pipeline/Pipeline.h"
#include "rendering/shaders/ShaderSourceManager.h"

#include <memory>

namespace TrevSDK::Rendering
{

class ShaderTextsDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    void SetUp() override
    {
        OnDeviceTest::SetUp();
        if (!Ready())
            return;
        _manager = std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(TREV_SHADER_TEXT_DIR),
                                                         ".vs.glsl", ".ps.glsl");
        _context = Pipeline::CreateGpuContext(_device, _manager);
    }

    std::shared_ptr<ShaderSourceManager> _manager;
    std::shared_ptr<IGpuContext> _context;
};

} // namespace TrevSDK::Rendering
