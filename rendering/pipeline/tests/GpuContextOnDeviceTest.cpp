// The GPU context and the command queues on the OpenGL 2 device (Mesa's llvmpipe in CI).

#include "OnDeviceTest.h"
#include "ReadRgba.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

// Positions in clip space; every fragment writes the constant premultiplied colour (1/255, 0, 0, 0).

class AddingShader : public IShaderSourceManager
{
public:
    // The key is ignored, so any shader key set in a configuration leads to this one program.
    ShaderSources GetShaderSources(ShaderKey const&) override
    {
        ShaderSources s;
        s.vertexSource = "#version 120\nattribute vec3 position0;\nvoid main() { gl_Position = vec4(position0, 1.0); }\n";
        s.pixelSource = "#version 120\nvoid main() { gl_FragData[0] = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }\n";
        // Has to equal the name under which DrawTiles lists its render target, since targets are
        // matched by name.
        s.renderTargetNames[0] = "color";
        return s;
    }
};

// Tiles a side x side pixel target with one quad (six VertexP) per pixel, `repeat` times over.
class TilingSource : public IVertexSource
{
public:
    // The side must not be 0, because positions are taken modulo side * side. More quads than
    // pixels wrap round and cover the target again from the first pixel.
    TilingSource(unsigned side, unsigned quads) : _side(side), _quads(quads) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    // Widened to 64 bits before the multiplication, so a large quad count cannot wrap.
    std::uint64_t GetVertexCountUpperBound() const override { return std::uint64_t{_quads} * 6; }
    // Rewinds to the first quad, so the same source can be extracted again from the start.
    void PrepareForExtraction() override { _next = 0; }
    // Picks up at the quad where the previous call stopped and returns the number of vertices
    // written, which is 0 once all quads are out or if the buffer has room for fewer than six.
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        auto* out = static_cast<VertexP*>(buffer);
        std::uint64_t written = 0;
        // Only whole quads are written, so no triangle is split between chunks. With room for
        // 65,535 vertices it stops at 65,532, which is 10,922 quads; the remaining 5,719 of 16,641
        // go into the next chunk.
        while (written + 6 <= maxCount && _next < _quads)
        {
            unsigned const pixel = _next % (_side * _side);
            // Maps a pixel column to clip space, where the target spans -1 to 1. With side 4,
            // pixel 5 is column 1 and row 1, so x runs from -0.5 to 0, and y likewise.
            float const x0 = -1.0f + 2.0f * float(pixel % _side) / float(_side), x1 = x0 + 2.0f / float(_side);
            float const y0 = -1.0f + 2.0f * float(pixel / _side) / float(_side), y1 = y0 + 2.0f / float(_side);
            // Two triangles with the same winding that share a diagonal. Pixel centres lie on that
            // diagonal, and the rasteriser gives a shared edge to just one of the triangles, so a
            // quad still adds 1 and not 2.
            VertexP const quad[6] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
            std::copy(quad, quad + 6, out + written);
            written += 6;
            ++_next;
        }
        return written;
    }

private:
    unsigned _side, _quads, _next = 0;
};

class GpuContextOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    void SetUp() override
    {
        OnDeviceTest::SetUp();
        if (!Ready())
            return;
        _context = Pipeline::CreateGpuContext(_device, std::make_shared<AddingShader>());
    }
    // The context was created on the device, so it is let go first.
    void TearDown() override
    {
        _context.reset();
        _device.reset();
    }

    // Draws into a fresh target and returns its pixels. The queue has to work on _context, because
    // the target is created and read there.
    std::vector<std::array<unsigned char, 4>> DrawTiles(ICommandQueue& queue, unsigned side, unsigned quads)
    {
        RenderTargetResourceDescription d;
        d.size = Size{side, side};
        d.format = PixelFormats::R8G8B8A8;
        ImageResourceId const target = _context->CreateRenderTargetResource(d);
        // A non-fatal check, as gtest's fatal assertions cannot be used in a function that returns
        // a value.
        EXPECT_FALSE(target.IsAbsent());
        queue.Clear(target, 0, 0, 0, 0);
        GpuContextConfiguration c;
        c.vertexDescription = GetVertexPDescription();
        c.shaderKey = {StringId("adding"), 0};
        // Premultiplied blending adds the source to the target scaled by one minus source alpha.
        // Alpha is 0 here, so the old value is kept whole and red goes up by 1 per cover: the
        // channel counts draws.
        c.dynamicState.colorBlending = Premultiplied;
        c.dynamicState.alphaBlending = Premultiplied;
        c.renderTargets.push_back({StringId("color"), target, 2});
        queue.SetConfiguration(c);
        queue.DrawDynamic(std::make_shared<TilingSource>(side, quads));
        // A recording queue holds its commands until this call, so it must come before the pixels
        // are read.
        queue.Process();
        std::vector<std::array<unsigned char, 4>> pixels;
        TrevOgl2Test::ReadRgba(*_context, target, d.size, pixels);
        _context->DestroyImageResource(target);
        return pixels;
    }

    std::shared_ptr<IGpuContext> _context;
};

// 99,846 vertices (16,641 quads) over a 129 x 129 target: each pixel is covered exactly once, in chunks
// of 65,532 vertices, so a lost or doubled chunk shows as a 0 or a 2.
TEST_F(GpuContextOnDeviceTest, DrawDynamicCoversEveryPixelOnce)
{
    unsigned const side = 129;
    unsigned const quads = side * side;
    auto immediate = Pipeline::CreateCommandQueue(_context);
    auto const direct = DrawTiles(*immediate, side, quads);
    CommandQueue recorded(_context);
    auto const replayed = DrawTiles(recorded, side, quads);
    int wrong = 0;
    // Red must be exactly 1 and green 0. Failures are summed so that a broken run gives one
    // message instead of thousands.
    for (std::size_t i = 0; i < direct.size(); ++i)
        wrong += direct[i][0] != 1 || direct[i][1] != 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(direct, replayed) << "recorded and immediate queues give the same pixels";
}

// Buffers and samplers by name, not by position: the program declares "Second" in buffer slot 0 and
// "First" in slot 1, "Beta" in sampler slot 0 and "Alpha" in slot 1, while the mappings list them the
// other way round. Each output channel shows one of the four.
class SlotShader : public IShaderSourceManager
{
public:
    ShaderSources GetShaderSources(ShaderKey const&) override
    {
        ShaderSources s;
        s.vertexSource = "#version 120\nattribute vec3 position0;\nvoid main() { gl_Position = vec4(position0, 1.0); }\n";
        s.pixelSource = "#version 120\n"
                        "uniform vec4 Second_ps_cb0_r0;\n"
                        "uniform vec4 First_ps_cb1_r0;\n"
                        "uniform sampler2D Beta_ps_s0;\n"
                        "uniform sampler2D Alpha_ps_s1;\n"
                        "void main() {\n"
                        "  gl_FragData[0] = vec4(First_ps_cb1_r0.x, Second_ps_cb0_r0.x,\n"
                        "                        texture2D(Alpha_ps_s1, vec2(0.5)).r, texture2D(Beta_ps_s0, vec2(0.5)).r);\n"
                        "}\n";
        s.renderTargetNames[0] = "color";
        return s;
    }
};

// Red, green, blue and alpha should read 51, 153, 80, 200. Binding by position would swap each
// pair and give 153, 51, 200, 80.
TEST_F(GpuContextOnDeviceTest, SlotsDeclaredOutOfMappingOrderBindByName)
{
    auto context = Pipeline::CreateGpuContext(_device, std::make_shared<SlotShader>());
    // Sixteen bytes hold one register of four floats; the shader reads only x.
    auto buffer = [&](float value) {
        ConstantBufferId const id = context->CreateConstantBuffer(16);
        float const data[4] = {value, 0, 0, 0};
        context->UpdateConstantBuffer(id, data, sizeof data);
        return id;
    };
    // Makes a single-texel texture. Only the red byte is written, between Lock and Unlock, and red
    // is all the shader samples.
    auto texture = [&](unsigned char red) {
        TextureResourceDescription d;
        d.size = Size{1, 1};
        d.format = PixelFormats::R8G8B8A8;
        ImageResourceId const id = context->CreateTextureResource(d);
        ImageDescription const locked = context->Lock(id);
        static_cast<unsigned char*>(locked.data)[0] = red;
        context->Unlock(id);
        return id;
    };
    SamplerStateId const nearest = context->CreateSamplerState(SamplerStateDescription{});
    RenderTargetResourceDescription d;
    d.size = Size{4, 4};
    d.format = PixelFormats::R8G8B8A8;
    ImageResourceId const target = context->CreateRenderTargetResource(d);

    GpuContextConfiguration c;
    c.vertexDescription = GetVertexPDescription();
    c.shaderKey = {StringId("slots"), 0};
    // A multiple of 1/255 comes back from an 8-bit channel as the same whole number, so the pixels
    // can be compared exactly.
    c.pixelShaderMapping.constantBuffers.push_back({StringId("First"), buffer(51.0f / 255)});
    c.pixelShaderMapping.constantBuffers.push_back({StringId("Second"), buffer(153.0f / 255)});
    c.pixelShaderMapping.samplers.push_back({StringId("Alpha"), texture(80), nearest});
    c.pixelShaderMapping.samplers.push_back({StringId("Beta"), texture(200), nearest});
    c.renderTargets.push_back({StringId("color"), target, 2});
    auto queue = Pipeline::CreateCommandQueue(context);
    queue->Clear(target, 0, 0, 0, 0);
    queue->SetConfiguration(c);
    // With side 1 the single quad spans all of clip space, so it fills the whole 4 x 4 target.
    queue->DrawDynamic(std::make_shared<TilingSource>(1, 1));
    std::vector<std::array<unsigned char, 4>> pixels;
    // Fatal on failure, because the loop below would check nothing if no pixels were read.
    ASSERT_TRUE(TrevOgl2Test::ReadRgba(*context, target, d.size, pixels));
    for (auto const& pixel : pixels)
        EXPECT_EQ(pixel, (std::array<unsigned char, 4>{51, 153, 80, 200}));
}

} // namespace
} // namespace TrevSDK::Rendering
