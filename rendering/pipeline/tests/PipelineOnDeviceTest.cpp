// Pipeline resources made on the OpenGL 2 device (Mesa's llvmpipe in CI).

#include "OnDeviceTest.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/FixedPipeline.h"
#include "rendering/pipeline/Pipeline.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

// Empty sources are enough here, because the test builds a pipeline and inspects its images but
// never processes a frame.
class NoShaders : public IShaderSourceManager
{
public:
    ShaderSources GetShaderSources(ShaderKey const&) override { return {}; }
};

// A "depth" target asked with 8 samples gets the largest count the device takes, and its resolve one.
class PipelineOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
};

TEST_F(PipelineOnDeviceTest, DepthTargetsTakeTheLargestSampleCountTheDeviceMakes)
{
    auto context = CreateGpuContext(_device, std::make_shared<NoShaders>());
    GLint deviceSamples = 0;
    // The limit is read directly from OpenGL, so the expected count does not depend on the device
    // class under test.
    glGetIntegerv(GL_MAX_SAMPLES, &deviceSamples);

    PipelineDescription description;
    PixelFormatValueDescription depth;
    depth.text = "depth";
    SizeValueDescription size;
    size.value = Size{32, 32};
    MultiSamplingValueDescription eight;
    eight.text = "8";
    IRenderTarget* target = description.AddRenderTarget("depth_target", depth, size, eight);
    TargetDescription source;
    source.value = target;
    description.AddResolvedRenderTarget("resolved_depth", source);
    ExternalResourceDictionary const externals;
    DebugConfiguration const debug{};
    FixedPipeline pipeline(description, *context, externals, debug);
    auto const made = pipeline.GetResources().FindRenderTarget("depth_target");
    ASSERT_TRUE(made);
    RenderTargetResourceDescription const d = context->GetResourceDescription(*made);
    // A device maximum of 4 leads to 4 samples, and a maximum of 16 still leads to 8, the count
    // that was asked for.
    EXPECT_EQ(d.multiSampling, static_cast<std::uint32_t>(std::min(deviceSamples, 8)));
    // D32 is the first format tried for "depth", so this also checks that the device did not need
    // a fallback format.
    EXPECT_EQ(d.format, PixelFormats::D32);
    EXPECT_EQ(d.size, (Size{32, 32}));
    std::cout << "depth_target: " << d.multiSampling << " samples (device maximum " << deviceSamples << ")\n";
    auto const resolved = pipeline.GetResources().FindRenderTarget("resolved_depth");
    ASSERT_TRUE(resolved);
    // Holds for a source with more than one sample, which gets a separate image to resolve into. A
    // single-sample source would be its own resolve, and the two ids would be equal.
    EXPECT_NE(*resolved, *made);
    EXPECT_EQ(context->GetResourceDescription(*resolved).multiSampling, 1u);
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
