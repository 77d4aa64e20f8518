// A helper device draws, on a thread and a context of its own, the buffers the device it helps holds:
// the same picture as that device draws, from the same vertex, index and constant buffer ids.

#include "DeviceFixture.h"

#include "rendering/ogl2/IOpenGL20Context.h"

#include <GL/glx.h>

#include <future>
#include <thread>

namespace
{

using namespace TrevOgl2Test;
using TrevSDK::Rendering::Ogl2::CreateHelperDevice;
using TrevSDK::Rendering::Ogl2::CreateSharingOpenGL20Context;
using TrevSDK::Rendering::Ogl2::Device;

// The flat colour plus a tint read from the pixel stage's constant buffer 0.
constexpr char const* kTintPs = R"(#version 120
uniform vec4 Tint_ps_r0;
varying vec4 shade;
void main() { gl_FragColor = shade + Tint_ps_r0; }
)";

struct Buffers
{
    VertexBufferId left;     ///< a quad over the left half, drawn as it is
    VertexBufferId corners;  ///< the four corners of the right half
    IndexBufferId indices;   ///< the two triangles of those corners
    ConstantBufferId tint;
    ImageResourceId target;  ///< a colour target of the fixture's size
};

/// What `device` draws of `buffers` into `target` (an image of the helped device), the plain quad
/// first, then the indexed one, both tinted; the pixels bottom row first.
std::vector<Rgba> Draw(Device& device, Buffers const& buffers, ImageResourceId target)
{
    ShaderSources sources;
    sources.vertexSource = kFlatVs;
    sources.pixelSource = kTintPs;
    ShaderResourceId const shader = device.CreateShader(sources);
    GpuResourceConfiguration resources;
    resources.renderTargets.colorTargets[0] = target;
    resources.pixelStage.constantBuffers[0] = buffers.tint;
    GpuConfiguration gpu;
    gpu.shader = shader;
    GpuConfigurationId const configuration = device.CreateConfiguration(gpu);
    std::vector<Rgba> pixels;
    if (shader.IsValid() && configuration.IsValid())
    {
        device.Clear(resources.renderTargets.colorTargets[0], 0, 0, 0, 1);
        device.SetConfiguration(configuration, resources);
        device.Draw(buffers.left, 0, 6);
        device.DrawIndexed(buffers.corners, buffers.indices, 0, 6);
        ReadRgba(device, target, device.GetResourceDescription(target).size, pixels);
    }
    device.DestroyConfiguration(configuration);
    device.DestroyShader(shader);
    return pixels;
}

class HelperDeviceTest : public DeviceTest
{
protected:
    Buffers Make()
    {
        Buffers b;
        b.left = Quad(-1, 0, 0, Rgba{200, 0, 0, 255});
        b.corners = _device->CreateVertexBuffer(4, VertexDescription{0x01000001}, false);
        MappedVertexBuffer const mapped = _device->Map(b.corners);
        float const corners[4][2] = {{0, -1}, {1, -1}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            float const position[3] = {corners[i][0], corners[i][1], 0};
            Rgba const colour{0, 200, 0, 255};
            std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16, position, 12);
            std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16 + 12, colour.data(), 4);
        }
        _device->Unmap(mapped);
        std::uint16_t const numbers[] = {0, 1, 2, 0, 2, 3};
        b.indices = _device->CreateIndexBuffer(numbers, 6);
        b.tint = _device->CreateConstantBuffer(16);
        float const tint[4] = {0, 0, 40.0f / 255, 0};
        _device->UpdateConstantBuffer(b.tint, tint, 16);
        b.target = Targets().renderTargets.colorTargets[0];
        return b;
    }
};

TEST_F(HelperDeviceTest, DrawsTheBuffersOfTheDeviceItHelpsOnAThreadOfItsOwn)
{
    Buffers const buffers = Make();
    std::vector<Rgba> const own = Draw(*_device, buffers, buffers.target);
    ASSERT_EQ(own.size(), std::size_t{kSide * kSide});
    EXPECT_EQ(At(own, 1, 4), (Rgba{200, 0, 40, 255}));
    EXPECT_EQ(At(own, 6, 4), (Rgba{0, 200, 40, 255}));

    std::unique_ptr<TrevSDK::Rendering::Ogl2::IOpenGL20Context> context =
        CreateSharingOpenGL20Context(TrevSDK::Rendering::DebugConfiguration());
    ASSERT_TRUE(context->IsValid());
    GLXContext const mine = glXGetCurrentContext();
    bool valid = false, madeNone = false, copied = false, kept = false, dropped = false;
    std::vector<Rgba> helped;
    std::promise<void> drawn, destroyed;
    std::thread helping([&] {
        std::shared_ptr<Device> helper = CreateHelperDevice(std::move(context), *_device);
        valid = helper->Validate();
        if (!valid)
        {
            drawn.set_value();
            return;
        }
        helped = Draw(*helper, buffers, buffers.target);
        copied = helper->GetOwnCopyOglId(buffers.target) != 0 &&
                 helper->GetOwnCopyOglId(buffers.target) != _device->GetOglId(buffers.target);
        std::uint16_t const numbers[] = {0, 1, 2};
        madeNone = !helper->CreateVertexBuffer(3, VertexDescription{0x01000001}, false).IsValid() &&
                   !helper->CreateIndexBuffer(numbers, 3).IsValid() && !helper->CreateConstantBuffer(16).IsValid();
        // A copy stays while the helped image lives and goes once the helped device destroyed it (on its
        // own thread, while this one waits).
        helper->DropStaleCopies();
        kept = helper->GetOwnCopyOglId(buffers.target) != 0;
        drawn.set_value();
        destroyed.get_future().wait();
        helper->DropStaleCopies();
        dropped = helper->GetOwnCopyOglId(buffers.target) == 0;
        // The helper goes on the thread it drew on, with its context current.
        helper.reset();
    });
    drawn.get_future().wait();
    _device->DestroyImageResource(buffers.target);
    destroyed.set_value();
    helping.join();
    ASSERT_TRUE(valid);
    EXPECT_EQ(helped, own);
    EXPECT_TRUE(madeNone) << "a helper makes no buffers of its own";
    EXPECT_TRUE(copied) << "a helper draws into a copy of its own";
    EXPECT_TRUE(kept);
    EXPECT_TRUE(dropped) << "a copy goes with the helped device's image";
    EXPECT_EQ(glXGetCurrentContext(), mine) << "the helped device's context stays current on its thread";

    // The helped device still draws its buffers, which the helper left alone.
    ImageResourceId const target = Targets().renderTargets.colorTargets[0];
    EXPECT_EQ(Draw(*_device, buffers, target), own);
}

TEST_F(HelperDeviceTest, NeedsAContextToShare)
{
    Display* const display = glXGetCurrentDisplay();
    GLXDrawable const draw = glXGetCurrentDrawable(), read = glXGetCurrentReadDrawable();
    GLXContext const current = glXGetCurrentContext();
    ASSERT_NE(current, nullptr);
    glXMakeContextCurrent(display, None, None, nullptr);
    bool const valid = CreateSharingOpenGL20Context(TrevSDK::Rendering::DebugConfiguration())->IsValid();
    glXMakeContextCurrent(display, draw, read, current);
    EXPECT_FALSE(valid);
}

TEST_F(HelperDeviceTest, AHelperOfAnUnsupportedDeviceIsUnsupported)
{
    // A device made on a thread without a current context has nothing to share.
    std::shared_ptr<Device> unsupported;
    std::thread([&] {
        unsupported = TrevSDK::Rendering::Ogl2::CreateDevice(TrevSDK::Rendering::DebugConfiguration(), false);
    }).join();
    ASSERT_FALSE(unsupported->IsSupported());
    std::unique_ptr<TrevSDK::Rendering::Ogl2::IOpenGL20Context> context =
        CreateSharingOpenGL20Context(TrevSDK::Rendering::DebugConfiguration());
    ASSERT_TRUE(context->IsValid());
    bool supported = true;
    std::thread([&] {
        std::shared_ptr<Device> helper = CreateHelperDevice(std::move(context), *unsupported);
        supported = helper->IsSupported();
    }).join();
    EXPECT_FALSE(supported);
}

} // namespace
