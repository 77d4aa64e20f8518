/*
 * Clears a small target to blue, draws a red quad over its left half and reads the pixels back.
 * The test makes its own context and device instead of deriving from DeviceTest, so it takes just
 * the shader sources, the Rgba alias and the includes from the fixture header.
 */
#include "DeviceFixture.h"

#include "SurfacelessEglContext.h"

namespace
{

using namespace TrevOgl2Test;

// The device on an EGL context of Mesa's surfaceless platform: GLEW answers "no GLX display" there,
// which the wrapper accepts; clears and draws work as on GLX.
TEST(DeviceEglTest, ClearsAndDrawsOnASurfacelessContext)
{
    // Declared before the device, so it is destroyed after it and the context outlives every
    // device call.
    SurfacelessEglContext host;
    if (!host.Problem().empty())
        GTEST_SKIP() << host.Problem();
    auto device = TrevSDK::Rendering::Ogl2::CreateDevice(DebugConfiguration(), false);
    ASSERT_TRUE(device->Validate());
    RenderTargetResourceDescription colour;
    colour.size = Size{4, 4};
    GpuResourceConfiguration resources;
    resources.renderTargets.colorTargets[0] = device->CreateRenderTargetResource(colour);
    device->Clear(resources.renderTargets.colorTargets[0], 0, 0, 1, 1);

    ShaderSources sources;
    sources.vertexSource = kFlatVs;
    sources.pixelSource = kFlatPs;
    GpuConfiguration gpu;
    gpu.shader = device->CreateShader(sources);
    device->SetConfiguration(device->CreateConfiguration(gpu), resources);
    VertexBufferId const quad = device->CreateVertexBuffer(6, VertexDescription{0x01000001}, false);
    MappedVertexBuffer const mapped = device->Map(quad);
    float const corners[6][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        float const position[3] = {corners[i][0], corners[i][1], 0};
        unsigned char const red[4] = {255, 0, 0, 255};
        // Each vertex takes 16 bytes, 12 of position and then 4 of colour; vertex 5 fills bytes 80
        // to 95.
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16, position, 12);
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16 + 12, red, 4);
    }
    device->Unmap(mapped);
    device->Draw(quad, 0, 6);

    std::array<Rgba, 16> pixels{};
    ImageDescription read;
    read.size = Size{4, 4};
    read.rowOrder = 1;
    read.data = pixels.data();
    device->ExtractImageData(resources.renderTargets.colorTargets[0], read);
    // Index 4 starts row 1. The quad spans clip x from -1 to 0, which is columns 0 and 1, so
    // column 3 keeps the clear colour.
    EXPECT_EQ(pixels[4 + 0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[4 + 3], (Rgba{0, 0, 255, 255}));
}

} // namespace
