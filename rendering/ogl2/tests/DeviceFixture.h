#pragma once

// A device on the test's own GL context, with helpers to draw flat quads into an 8 x 8 target and read
// its pixels back.

#include "OnDeviceTest.h"
#include "ReadRgba.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace TrevOgl2Test
{

using namespace TrevSDK::Rendering;

// Clip-space positions and one colour per vertex; the colour reaches the pixel unchanged.
inline constexpr char const* kFlatVs = R"(#version 120
attribute vec3 position0;
attribute vec4 color0;
varying vec4 shade;
void main() { gl_Position = vec4(position0, 1.0); shade = color0; }
)";
inline constexpr char const* kFlatPs = R"(#version 120
varying vec4 shade;
void main() { gl_FragColor = shade; }
)";

using Rgba = std::array<unsigned char, 4>;

class DeviceTest : public OnDeviceTest
{
protected:
    static constexpr std::uint32_t kSide = 8;

    ShaderResourceId FlatShader()
    {
        ShaderSources sources;
        sources.vertexSource = kFlatVs;
        sources.pixelSource = kFlatPs;
        return _device->CreateShader(sources);
    }

    // A colour target and a depth-stencil target of kSide x kSide, bound with a full viewport.
    GpuResourceConfiguration Targets(std::uint32_t samples = 1)
    {
        RenderTargetResourceDescription colour;
        colour.size = Size{kSide, kSide};
        colour.format = PixelFormats::B8G8R8A8;
        colour.multiSampling = samples;
        RenderTargetResourceDescription depth = colour;
        depth.format = PixelFormats::D24S8;
        GpuResourceConfiguration resources;
        resources.renderTargets.colorTargets[0] = _device->CreateRenderTargetResource(colour);
        resources.renderTargets.depthStencilTarget = _device->CreateRenderTargetResource(depth);
        return resources;
    }

    // Two triangles covering x0..x1 (clip space) at depth z, all of one colour.
    VertexBufferId Quad(float x0, float x1, float z, Rgba colour)
    {
        VertexBufferId const id = _device->CreateVertexBuffer(6, VertexDescription{0x01000001}, false);
        MappedVertexBuffer const mapped = _device->Map(id);
        float const corners[6][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, -1}, {x1, 1}, {x0, 1}};
        auto* bytes = static_cast<unsigned char*>(mapped.data);
        for (int i = 0; i < 6; ++i)
        {
            float const position[3] = {corners[i][0], corners[i][1], z};
            std::memcpy(bytes + i * 16, position, 12);
            std::memcpy(bytes + i * 16 + 12, colour.data(), 4);
        }
        _device->Unmap(mapped);
        return id;
    }

    std::vector<Rgba> Read(ImageResourceId image)
    {
        Size const size = _device->GetResourceDescription(image).size;
        std::vector<Rgba> pixels;
        ReadRgba(*_device, image, size, pixels);
        return pixels;
    }

    Rgba At(std::vector<Rgba> const& pixels, unsigned x, unsigned y, unsigned width = kSide)
    {
        return pixels[y * width + x];
    }
};

inline void ExpectNear(Rgba actual, std::array<double, 4> expected, double tolerance = 1.0)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

} // namespace TrevOgl2Test
