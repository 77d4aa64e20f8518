// Geometries and images drawn through the GPU context on the OpenGL 2 device (Mesa's llvmpipe in CI).

#include "BytesSource.h"
#include "OnDeviceTest.h"
#include "PillowPicture.h"
#include "ReadRgba.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/Geometry.h"
#include "rendering/primitivesimplementation/Image2d.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using TrevOgl2Test::BytesSource;
using Rgba = std::array<unsigned char, 4>;

// "adding": every fragment writes the premultiplied (1/255, 0, 0, 0). "textured": the quad shows the
// texture of sampler "Picture" at the pixel.
class Programs : public IShaderSourceManager
{
public:
    // Chooses by name alone: "adding" gets the constant colour, and any other name gets the
    // textured program. Both share one vertex shader, so the fragment source is the only part that
    // differs.
    ShaderSources GetShaderSources(ShaderKey const& key) override
    {
        ShaderSources s;
        // Positions are taken as clip coordinates without any matrix, and uv maps -1..1 to 0..1: x
        // = -1 gives 0, x = 0 gives 0.5 and x = 1 gives 1.
        s.vertexSource = "#version 120\nattribute vec3 position0;\nvarying vec2 uv;\n"
                         "void main() { gl_Position = vec4(position0, 1.0); uv = position0.xy * 0.5 + 0.5; }\n";
        if (key.name == StringId("adding"))
            s.pixelSource = "#version 120\nvoid main() { gl_FragData[0] = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }\n";
        else
            s.pixelSource = "#version 120\nuniform sampler2D Picture_ps;\nvarying vec2 uv;\n"
                            "void main() { gl_FragData[0] = texture2D(Picture_ps, uv); }\n";
        // The output is named "color" here and in the render target entry of Configuration(); keep
        // the two the same.
        s.renderTargetNames[0] = "color";
        return s;
    }
};

// Two triangles over every pixel of a width x height target, one pixel after the other.
class TilingTriangles : public IVertexSource
{
public:
    TilingTriangles(unsigned width, unsigned height) : _width(width), _height(height) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    // The width is widened to 64 bits before multiplying, so the product is not limited to 32
    // bits. For 400 x 250 the bound is exact: 600,000.
    std::uint64_t GetVertexCountUpperBound() const override { return std::uint64_t{_width} * _height * 6; }
    // Rewinds to the first pixel. The test hands one source to two geometries, and without the
    // rewind the second extraction would begin at the end and deliver nothing.
    void PrepareForExtraction() override { _next = 0; }
    // Writes whole quads until the buffer has no room for six more vertices or the pixels run out,
    // then resumes at _next on the following call. A return of 0 means the end, or a maxCount
    // below 6. A capacity of 65,532 is divisible by 6, so 10,922 quads fill it without a gap.
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        auto* out = static_cast<VertexP*>(buffer);
        std::uint64_t written = 0;
        while (written + 6 <= maxCount && _next < _width * _height)
        {
            // Column and row come from the running pixel number. With 400 x 250, number 401 is
            // column 1, row 1: x0 = -1 + 2/400 = -0.995 and y0 = -1 + 2/250 = -0.992.
            float const x0 = -1.0f + 2.0f * float(_next % _width) / float(_width), x1 = x0 + 2.0f / float(_width);
            float const y0 = -1.0f + 2.0f * float(_next / _width) / float(_height), y1 = y0 + 2.0f / float(_height);
            // The two triangles share the diagonal, which passes through the pixel centre. The
            // rasterization rules give a sample on a shared edge to one of the two, so the pixel
            // is still covered once.
            VertexP const quad[6] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
            std::memcpy(out + written, quad, sizeof quad);
            written += 6;
            ++_next;
        }
        return written;
    }

private:
    unsigned _width, _height, _next = 0;
};

class PrimitivesOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    void SetUp() override
    {
        OnDeviceTest::SetUp();
        // If Ready() is false, no context is made and _context stays null.
        if (!Ready())
            return;
        _context = Pipeline::CreateGpuContext(_device, std::make_shared<Programs>());
    }
    void TearDown() override
    {
        // The context was made from the device, so it is let go first.
        _context.reset();
        _device.reset();
    }

    // The caller has to destroy the returned target; both tests do so at the end of each round.
    ImageResourceId Target(Size size)
    {
        RenderTargetResourceDescription d;
        d.size = size;
        d.format = PixelFormats::R8G8B8A8;
        return _context->CreateRenderTargetResource(d);
    }

    // The target's pixels, top row first.
    std::vector<unsigned char> Read(ImageResourceId target, Size size)
    {
        std::vector<unsigned char> pixels;
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. After a failure the pixels are returned as they are and the test goes on.
        EXPECT_TRUE(TrevOgl2Test::ReadRgba(*_context, target, size, pixels, 0));
        return pixels;
    }

    GpuContextConfiguration Configuration(char const* shader, ImageResourceId target)
    {
        GpuContextConfiguration c;
        c.vertexDescription = GetVertexPDescription();
        c.shaderKey = {StringId(shader), 0};
        c.renderTargets.push_back({StringId("color"), target, static_cast<std::uint32_t>(PixelFormats::R8G8B8A8)});
        return c;
    }

    std::shared_ptr<IGpuContext> _context;
};

// 200,000 triangles over a 400 x 250 target, uploaded into several buffers or streamed: a chunk lost or
// drawn twice shows as a pixel of 0 or 2.
TEST_F(PrimitivesOnDeviceTest, StaticAndStreamedGeometriesCoverEveryPixelOnce)
{
    Size const size{400, 250};
    auto source = std::make_shared<TilingTriangles>(size.width, size.height);
    StaticGeometry uploaded(_context, DebugConfiguration());
    // The draw calls are counted before any commands are added, so the upload has to be complete
    // when SetSource returns. Nine full buffers take 589,788 vertices and the tenth takes the
    // remaining 10,212.
    uploaded.SetSource(*source);
    EXPECT_EQ(uploaded.GetDrawCalls().size(), 10u); // 600,000 vertices in buffers of 65,532
    Geometry streamed(_context, DebugConfiguration());
    streamed.SetSource(source);
    streamed.SetStreaming(true);
    for (IGeometry* geometry : std::initializer_list<IGeometry*>{&uploaded, &streamed})
    {
        ImageResourceId const target = Target(size);
        CommandQueue queue(_context);
        // Blending adds to what is in the target, so the count has to begin at zero.
        queue.Clear(target, 0, 0, 0, 0);
        GpuContextConfiguration c = Configuration("adding", target);
        // With a source alpha of 0, premultiplied blending keeps the whole destination and adds
        // the source. Red therefore rises by 1 of 255 with each draw of a pixel and acts as a draw
        // counter.
        c.dynamicState.colorBlending = c.dynamicState.alphaBlending = Premultiplied;
        geometry->AddCommands(queue, c);
        queue.Process();
        std::vector<unsigned char> const pixels = Read(target, size);
        int wrong = 0;
        // Mismatches are summed over the 100,000 pixels and checked once, which keeps a failure to
        // one message.
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            wrong += pixels[i] != 1 || pixels[i + 1] != 0 || pixels[i + 3] != 0;
        EXPECT_EQ(wrong, 0) << (geometry == &uploaded ? "static" : "streamed");
        _context->DestroyImageResource(target);
    }
}

// A Pillow PNG as an image, sampled at 1:1 by a nearest-filtered quad, reads back as Pillow's pixels;
// streamed it gives the same pixels and keeps no texture once the queue has processed the frame.
TEST_F(PrimitivesOnDeviceTest, PillowPngImagesDrawAsPillowsPixels)
{
    if (!TrevOgl2Test::HavePillow())
        GTEST_SKIP() << "python3 with Pillow is not installed";
    TrevOgl2Test::PillowPicture picture;
    // Every fourth byte is 255, so the picture is opaque, and the fixed seed gives the same bytes
    // on each run. The helper's fatal failures end this test here, before the picture is used.
    ASSERT_NO_FATAL_FAILURE(TrevOgl2Test::MakePillowPicture(R"(random.seed(84)
w, h = 29, 17
im = Image.frombytes('RGBA', (w, h), bytes(random.randrange(256) if i % 4 != 3 else 255 for i in range(w * h * 4)))
)",
                                                            picture));
    auto const& [decoded, width, height, pillow] = picture;
    Size const size{width, height};
    auto source = std::make_shared<BytesSource>(decoded, size);

    SamplerStateDescription nearest;
    nearest.addressMode = 2;
    SamplerStateId const sampler = _context->CreateSamplerState(nearest);
    VertexP square[6];
    FillUnitSquare(square);
    VertexBufferId const quad = _context->CreateVertexBuffer(6, GetVertexPDescription(), false);
    MappedVertexBuffer const mapped = _context->Map(quad);
    std::memcpy(mapped.data, square, sizeof square);
    _context->Unmap(mapped);

    Image2d image(_context, DebugConfiguration());
    image.SetSource(source);
    // The same image object goes from uploaded to streamed, so the second round also covers
    // switching an image that already has a texture.
    for (bool streaming : {false, true})
    {
        image.SetStreaming(streaming);
        ImageResourceId const target = Target(size);
        CommandQueue queue(_context);
        GpuContextConfiguration c = Configuration("textured", target);
        // The image adds its commands before the draw is queued, and the mapping it returns has to
        // be in the configuration before SetConfiguration, or the quad would be drawn without the
        // picture.
        c.pixelShaderMapping = image.AddCommands(queue, c.pixelShaderMapping, StringId("Picture"), sampler);
        queue.SetConfiguration(c);
        queue.Draw(quad, 0, 6);
        queue.Process();
        std::vector<unsigned char> const pixels = Read(target, size);
        EXPECT_EQ(std::string(pixels.begin(), pixels.end()), pillow) << (streaming ? "streamed" : "uploaded");
        // Checked after Process(): the uploaded image still holds its texture, the streamed one
        // holds none.
        EXPECT_EQ(image.GetTexture().IsAbsent(), streaming);
        _context->DestroyImageResource(target);
    }
    _context->DestroyVertexBuffer(quad);
    _context->DestroySamplerState(sampler);
}

} // namespace
} // namespace TrevSDK::Rendering
