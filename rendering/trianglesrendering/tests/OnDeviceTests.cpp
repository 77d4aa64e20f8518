// Drained vertices drawn by the OpenGL 2 device (llvmpipe under Xvfb) with an orthographic view along -z
// and constant or per-vertex colours, and read back pixel by pixel.
#include "TestMeshes.h"

#include "rendering/trianglesrendering/ColorMaskVertexSources.h"
#include "rendering/trianglesrendering/PixelSource.h"
#include "rendering/trianglesrendering/TexturedVertexSources.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "OnDeviceTest.h"
#include "ReadRgba.h"
#include "common/imagebitmap/ImageBitmap.h"
#include "rendering/ogl2/Device.h"
#include "rendering/trianglesrendering/VertexCalculators.h"
#include "rendering/utilities/Vertices.h"
#include "testsupport/Scratch.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <lodepng.h>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
// Side in pixels of the square target. Draw divides by it to reach clip space, and pixel (x, y) of
// a read-back picture sits at index y * kSide + x. A shape has to end within 64 pixels to be
// counted whole: 50 pixels at offset 6 end at 56.
constexpr std::uint32_t kSide = 64;

// Positions arrive in clip space; the colour of each vertex reaches the pixel (interpolated).
constexpr char const* kColorVs = R"(#version 120
attribute vec3 position0;
attribute vec4 color0;
varying vec4 shade;
void main() { gl_Position = vec4(position0, 1.0); shade = color0; }
)";
constexpr char const* kColorPs = R"(#version 120
varying vec4 shade;
void main() { gl_FragColor = shade; }
)";
constexpr char const* kConstantVs = R"(#version 120
attribute vec3 position0;
void main() { gl_Position = vec4(position0, 1.0); }
)";
// Writes alpha 1 where the target was cleared to alpha 0, which is the difference Covered counts.
constexpr char const* kConstantPs = R"(#version 120
void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0); }
)";

constexpr char const* kTextureVs = R"(#version 120
attribute vec3 position0;
attribute vec2 texCoord0;
varying vec2 uv;
void main() { gl_Position = vec4(position0, 1.0); uv = texCoord0; }
)";
// The sampler's name ends in s1 and BindTexture fills slot 1 of the pixel stage; keep the two in
// step.
constexpr char const* kTexturePs = R"(#version 120
uniform sampler2D Diffuse_ps_s1;
varying vec2 uv;
void main() { gl_FragColor = texture2D(Diffuse_ps_s1, uv); }
)";

using Rgba = std::array<unsigned char, 4>;

// Fixture that owns one colour target for the length of a test. Draw creates and destroys its
// shader, configuration and buffer on each call, while _targets lasts between calls, so a texture
// bound once serves the draws that follow.
class OnDevice : public TrevOgl2Test::OnDeviceTest
{
protected:
    void SetUp() override
    {
        OnDeviceTest::SetUp();
        // The device is used below only once the base fixture reports that it is ready.
        if (!Ready())
            return;
        RenderTargetResourceDescription colour;
        colour.size = Size{kSide, kSide};
        colour.format = PixelFormats::B8G8R8A8;
        _targets.renderTargets.colorTargets[0] = _device->CreateRenderTargetResource(colour);
    }

    /// Draws the drained triangles with millimetre x, y mapped to pixels as x * scale + offset; returns
    /// the pixels, bottom row first.
    template <class V> std::vector<Rgba> Draw(std::vector<V> const& vertices, double scale, double offset = 0)
    {
        // The vertex type alone picks the shader pair. VertexPC interpolates its colours, VertexPT
        // samples the texture, and any other type, such as VertexP, is drawn in constant white.
        constexpr bool colored = std::is_same_v<V, VertexPC>;
        constexpr bool textured = std::is_same_v<V, VertexPT>;
        ShaderSources sources;
        sources.vertexSource = textured ? kTextureVs : colored ? kColorVs : kConstantVs;
        sources.pixelSource = textured ? kTexturePs : colored ? kColorPs : kConstantPs;
        ShaderResourceId const shader = _device->CreateShader(sources);
        EXPECT_TRUE(shader.IsValid());
        GpuConfiguration gpu;
        gpu.shader = shader;
        GpuConfigurationId const configuration = _device->CreateConfiguration(gpu);
        // The target is shared by the draws of a test, so pixels of an earlier call would stay
        // without this. Clearing alpha to 0 also marks the pixels that no triangle reaches.
        _device->Clear(_targets.renderTargets.colorTargets[0], 0, 0, 0, 0);
        // With no vertices the buffer and the draw are skipped, but the target is still read back,
        // so the result is the cleared picture.
        if (!vertices.empty())
        {
            VertexDescription const description = DescriptionOf<V>();
            auto const count = static_cast<unsigned>(vertices.size());
            VertexBufferId const buffer = _device->CreateVertexBuffer(count, description, false);
            MappedVertexBuffer const mapped = _device->Map(buffer);
            auto* out = static_cast<V*>(mapped.data);
            for (unsigned i = 0; i < count; ++i)
            {
                // Works on a copy, so the caller's vertices keep their millimetres and can be
                // drawn again at another scale.
                V v = vertices[i];
                // Pixels 0 to 64 become clip space -1 to 1. For example x = 1 mm at scale 16 and
                // offset 0 is pixel 16, and 16 / 64 * 2 - 1 = -0.5. Whole pixel positions are
                // borders between pixels; the centres lie half a pixel further on.
                v.x = static_cast<float>((v.x * scale + offset) / kSide * 2.0 - 1.0);
                v.y = static_cast<float>((v.y * scale + offset) / kSide * 2.0 - 1.0);
                // Flattening the depth gives the view along -z and keeps each vertex inside the
                // clip volume whatever its height. Walls parallel to z shrink to lines without
                // area.
                v.z = 0.0f;
                std::memcpy(out + i, &v, sizeof(V));
            }
            // The mapping ends before the draw call reads the buffer.
            _device->Unmap(mapped);
            _device->SetConfiguration(configuration, _targets);
            _device->Draw(buffer, 0, count);
            _device->DestroyVertexBuffer(buffer);
        }
        std::vector<Rgba> pixels;
        // Reads the picture while the target still holds this draw; the next call clears it.
        EXPECT_TRUE(TrevOgl2Test::ReadRgba(*_device, _targets.renderTargets.colorTargets[0],
                                           Size{kSide, kSide}, pixels));
        _device->DestroyConfiguration(configuration);
        _device->DestroyShader(shader);
        return pixels;
    }

    /// A texture of the pixel source's size filled row by row from it (row 0 at v = 0), sampled nearest.
    void BindTexture(IPixelRgbaSource2d& source)
    {
        TextureResourceDescription description;
        description.size = source.GetSize();
        description.format = PixelFormats::R8G8B8A8;
        ImageResourceId const texture = _device->CreateTextureResource(description);
        ImageDescription const locked = _device->Lock(texture);
        // Rows are packed without padding: at a width of 4, row 2 starts at pixel 8 of the locked
        // memory.
        for (std::uint32_t row = 0; row < description.size.height; ++row)
            source.ExtractLine(row, static_cast<PixelRGBA*>(locked.data) + row * description.size.width);
        _device->Unlock(texture);
        // Nearest sampling gives each screen pixel the colour of one texel without blending, which
        // lets the textured test compare colours exactly.
        SamplerStateId const nearest = _device->CreateSamplerState(SamplerStateDescription{2, 0});
        // The binding stays in _targets, and each later Draw passes it to SetConfiguration.
        _targets.pixelStage.textures[1] = {nearest, texture};
    }

    // Counts pixels whose alpha differs from the cleared 0. A pixel drawn by several triangles
    // counts once, so overlapping faces do not raise the number.
    static std::size_t Covered(std::vector<Rgba> const& pixels)
    {
        std::size_t n = 0;
        for (Rgba const& p : pixels)
            n += p[3] != 0;
        return n;
    }

    // Handed to SetConfiguration by Draw. SetUp fills colour target 0 and BindTexture fills
    // texture slot 1.
    GpuResourceConfiguration _targets;
};

// Geometry settings without normals, for draining into vertex types that have no normal, such as
// VertexP and VertexPC. With markedOnly set, unmarked triangles are left out.
TriangleGeometryConfiguration PositionsOnly(bool markedOnly = false)
{
    TriangleGeometryConfiguration c;
    c.useNormals = false;
    c.showMarkedOnly = markedOnly;
    return c;
}
} // namespace

// Seen from above, the box is a square of s by s pixels: 25, 256 and 1089 for the three sides. The
// bottom and top faces fall on the same pixels and the walls have no area. The edges run along
// pixel borders, so no centre lies on an outline and the count is exact.
TEST_F(OnDevice, CubeOfSideSCoversSSquaredPixels)
{
    for (long s : {5L, 16L, 33L})
    {
        // A cube of 1 mm drawn at s pixels per mm.
        auto box = MakeBox();
        auto standard =
            Draw(Drain<VertexP>(*MakeTriangleVertexSource(*box, PositionsOnly())).vertices, double(s));
        EXPECT_EQ(Covered(standard), static_cast<std::size_t>(s * s)) << s;
        // Switches the same mesh in place, so the picture from standard storage has to be taken
        // before this.
        ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        auto compact =
            Draw(Drain<VertexP>(*MakeTriangleVertexSource(*box, PositionsOnly())).vertices, double(s));
        EXPECT_EQ(compact, standard) << "compact storage draws other pixels at side " << s;
    }
}

TEST_F(OnDevice, MarkedFaceCoversItsArea)
{
    auto box = MakeBox();
    // The box's first two triangles are its bottom face (z = 0), which faces the view along -z whole.
    int t = 0;
    // Marks the first two triangles of the surface's list; the test relies on the order in which
    // the box was built.
    for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++t)
        if (t < 2)
            e->element.Mark();
    ASSERT_EQ(box->GetNumberOfMarkedTriangles(), 2u);
    auto one = Drain<VertexP>(*MakeTriangleVertexSource(*box, PositionsOnly(true))).vertices;
    ASSERT_EQ(one.size(), 6u);
    // 1 mm at 20 pixels per mm and offset 3 spans pixels 3 to 23 on both axes, so 20 * 20 = 400
    // are covered.
    EXPECT_EQ(Covered(Draw(one, 20.0, 3.0)), 400u);
    // Only one of the face's triangles: half the square, the diagonal's pixels going to one side.
    box->GetSurface(0)->GetBeginTriangle()->next->element.Unmark();
    // A new source is made and drained, so that the removed mark shows in the vertices.
    auto half = Drain<VertexP>(*MakeTriangleVertexSource(*box, PositionsOnly(true))).vertices;
    ASSERT_EQ(half.size(), 3u);
    std::size_t const covered = Covered(Draw(half, 20.0, 3.0));
    // The diagonal of the 20 by 20 square runs through 20 pixel centres, leaving (400 - 20) / 2 =
    // 190 on each side. The fill rule gives those 20 to one of the triangles as a whole, so this
    // one covers 190 or 210.
    EXPECT_TRUE(covered == 190u || covered == 210u) << covered;
}

// Gives the same three colours to a triangle through two kinds of mask, one keyed by triangle
// corner and one by mesh point. Both have to draw the same linear blend, in standard and in
// compact storage.
TEST_F(OnDevice, CornerAndPointMasksBlendBarycentrically)
{
    MStlBase mesh;
    // 50000 internal units are 5 mm, or 50 pixels at the scale used below.
    MStlPoint* p[3] = {mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(50000, 0, 0, false),
                       mesh.AddPoint(0, 50000, 0, false)};
    mesh.AddTriangle(p[0], p[1], p[2], nullptr);
    mesh.UpdateExtremes(true);
    MStlTriangle const& triangle = mesh.GetSurface(0)->GetBeginTriangle()->element;
    MStlColorMaskTrianglePoints* corners = mesh.GetColorMasks().CreateNewTrianglePointsColorMask("corners");
    MStlColorMaskPoints* points = mesh.GetColorMasks().CreateNewPointsColorMask("points");
    // Red sits in the low byte and blue in the third, so 0xFF0000 is blue here.
    unsigned int const rgb[3] = {0x0000FF, 0x00FF00, 0xFF0000}; // red, green, blue
    MStlColorTrianglePoints c;
    for (int k = 0; k < 3; ++k)
    {
        c.m_colors[k].SetRGB(rgb[k]);
        points->SetInfo(*p[k], c.m_colors[k]);
    }
    corners->SetInfo(triangle, c);
    TriangleGeometryConfiguration config = PositionsOnly();
    // 5 mm at 10 pixels per mm, 6 pixels from the corner of the target.
    double const scale = 10.0, offset = 6.0;
    // The first mask leaves the mesh in compact storage, so the second has to switch it back
    // before its standard pass. The state is checked first so that a switch is made only when it
    // is needed, and the source is created after the switch.
    for (int kind = 0; kind < 2; ++kind)
        for (bool compact : {false, true})
        {
            if (compact && mesh.GetHybrid().GetState() != MStlHybrid::Compact)
            {
                ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
            }
            if (!compact && mesh.GetHybrid().GetState() != MStlHybrid::Standard)
            {
                ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
            }
            auto source = kind == 0 ? MakeTriangleVertexSource(*corners, config)
                                    : MakeTriangleVertexSource(*points, config);
            auto pixels = Draw(Drain<VertexPC>(*source).vertices, scale, offset);
            int checked = 0;
            for (std::uint32_t y = 0; y < kSide; y += 3)
                for (std::uint32_t x = 0; x < kSide; x += 3)
                {
                    // Barycentric weights of the pixel centre in the triangle (0,0), (50,0), (0,50) pixels.
                    double const u = (x + 0.5 - offset) / 50.0, v = (y + 0.5 - offset) / 50.0;
                    // The weights belong to the red, green and blue corners in that order. Pixel
                    // (15, 15) has u = v = (15.5 - 6) / 50 = 0.19 and w0 = 0.62, so about 158, 48
                    // and 48 are expected.
                    double const w0 = 1.0 - u - v;
                    // Pixels near an edge may or may not be covered; test the interior only.
                    if (u < 0.02 || v < 0.02 || w0 < 0.02)
                        continue;
                    Rgba const& got = pixels[y * kSide + x];
                    double const expected[3] = {255 * w0, 255 * u, 255 * v};
                    // Two levels of tolerance leave room for rounding in the interpolation and in
                    // the 8-bit target.
                    for (int ch = 0; ch < 3; ++ch)
                        EXPECT_NEAR(got[ch], expected[ch], 2.0)
                            << (kind == 0 ? "corners" : "points") << (compact ? " compact" : " standard")
                            << " pixel " << x << "," << y << " channel " << ch;
                    ++checked;
                }
            // Keeps the test from passing without comparing anything, should the margin above skip
            // nearly all of the sampled pixels.
            EXPECT_GT(checked, 50);
        }
}

// With one colour per triangle the three vertices agree, so interpolation changes nothing and the
// colour jumps at the shared diagonal.
TEST_F(OnDevice, TriangleMaskGivesFlatFacesWithAHardEdge)
{
    MStlBase mesh;
    // Two triangles sharing the diagonal of a 4 mm square.
    MStlPoint* p[4] = {mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(40000, 0, 0, false),
                       mesh.AddPoint(40000, 40000, 0, false), mesh.AddPoint(0, 40000, 0, false)};
    // Both triangles use p[0] and p[2] and run counter-clockwise, so they fill the square without
    // a gap or an overlap.
    mesh.AddTriangle(p[0], p[1], p[2], nullptr);
    mesh.AddTriangle(p[0], p[2], p[3], nullptr);
    mesh.UpdateExtremes(true);
    MStlColorMaskTriangles* mask = mesh.GetColorMasks().CreateNewTriangleColorMask("triangles");
    // Which triangle comes first in the list does not matter to the checks, since both cover half
    // of the square.
    auto* e = mesh.GetSurface(0)->GetBeginTriangle();
    MStlColor red, blue;
    red.SetRGB(0x0000FF);
    blue.SetRGB(0xFF0000);
    mask->SetInfo(e->element, red);
    mask->SetInfo(e->next->element, blue);
    std::vector<Rgba> standard;
    for (bool compact : {false, true})
    {
        if (compact)
        {
            ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
        }
        auto pixels =
            Draw(Drain<VertexPC>(*MakeTriangleVertexSource(*mask, PositionsOnly())).vertices, 10.0, 4.0);
        std::size_t reds = 0, blues = 0, other = 0;
        for (Rgba const& px : pixels)
        {
            // Alpha 0 is background; the remaining pixels have to be exactly red or exactly blue.
            if (px[3] == 0)
                continue;
            if (px == Rgba{255, 0, 0, 255})
                ++reds;
            else if (px == Rgba{0, 0, 255, 255})
                ++blues;
            else
                ++other;
        }
        EXPECT_EQ(other, 0u) << "blended pixels";
        // 4 mm at 10 pixels per mm is a square of 40 by 40 = 1600 pixels.
        EXPECT_EQ(reds + blues, 1600u);
        // The diagonal passes through 40 pixel centres. Given to one side as a whole they make the
        // split 780 to 820, well inside the tolerance.
        EXPECT_NEAR(double(reds), 800.0, 40.0);
        // The standard pass runs first and keeps its picture, which the compact pass has to match
        // pixel for pixel.
        if (!compact)
            standard = pixels;
        else
            EXPECT_EQ(pixels, standard);
    }
}

TEST_F(OnDevice, TexturedFaceShowsTheBoardScaled)
{
    // The texture spans the 1 mm face once, so m texels of n pixels make the drawing scale 4 * 5 =
    // 20 pixels per mm.
    constexpr int m = 4; // texels per side
    constexpr int n = 5; // pixels per texel
    std::string const png = TrevTest::ScratchPath("board.png");
    std::string const script =
        std::string(TrevTestDataDir()) + "/../rendering/trianglesrendering/tests/make_checkerboard.py";
    auto made = TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + script + "' '" + png + "' " +
                                  std::to_string(m));
    // Only a missing PIL module skips the test. Any other failure of the script reaches the
    // assertion below and prints the tool's output.
    if (made.status != 0 && made.output.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "python3-pil is not installed";
    ASSERT_EQ(made.status, 0) << made.output;
    unsigned char* rgba = nullptr;
    unsigned w = 0, h = 0;
    // lodepng allocates the buffer and fills it with 8-bit R, G, B, A from the top row down; 0
    // means success. The caller has to free it.
    ASSERT_EQ(lodepng_decode32_file(&rgba, &w, &h, png.c_str()), 0u);
    ASSERT_EQ(w, unsigned(m));
    TrevSDK::Common::ImageBitmap bitmap;
    bitmap.Create(w, h);
    // Packs the bytes as alpha, red, green, blue from the high end of the low 32 bits: 110, 30,
    // 255, 255 becomes 0xFF6E1EFF. Widening before the shift keeps an alpha of 255 from
    // overflowing a signed int.
    for (unsigned i = 0; i < w * h; ++i)
        bitmap.GetPixels()[i] = std::uint64_t(rgba[4 * i + 3]) << 24 | std::uint64_t(rgba[4 * i]) << 16 |
                                std::uint64_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    std::free(rgba);
    // The temporary pixel source lives until the end of this statement, which is enough because
    // BindTexture copies the rows before it returns.
    BindTexture(*MakePixelSource(bitmap));

    // A 1 mm cube whose texture covers its top face only, u and v running with x and y.
    auto box = MakeBox();
    MStlTexture* texture = box->AddTexture();
    int t = 0;
    // The position in the list selects the triangles of the top face, so this too depends on the
    // box's build order.
    for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++t)
        if (t == 2 || t == 3)
        {
            MStlTextureCoordinates c;
            for (int k = 0; k < 3; ++k)
            {
                // Divides internal units by the cube's side of 10000, so u and v run from 0 to 1
                // across the face.
                c.u[k] = static_cast<float>(e->element.GetPoint(k)->GetX()) / 10000.0f;
                c.v[k] = static_cast<float>(e->element.GetPoint(k)->GetY()) / 10000.0f;
            }
            texture->AddTriangle(&e->element, c, true);
        }
    TriangleGeometryConfiguration config;
    config.useNormals = false;
    for (bool compact : {false, true})
    {
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        auto vertices = Drain<VertexPT>(*MakeTexturedVertexSource(*texture, config)).vertices;
        ASSERT_EQ(vertices.size(), 6u) << "only the covered face";
        double const offset = 7.0;
        auto pixels = Draw(vertices, n * m, offset);
        int mismatches = 0;
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x)
            {
                Rgba const& got = pixels[y * kSide + x];
                // Signed arithmetic is needed: pixels left of or below the face give negative
                // values, which the range test below rejects.
                int const px = int(x) - int(offset), py = int(y) - int(offset);
                // Outside the face the cleared target has to show unchanged, so a triangle drawn
                // without texture coordinates would be noticed there if it reached past the
                // square.
                Rgba expected{0, 0, 0, 0};
                if (px >= 0 && py >= 0 && px < n * m && py < n * m)
                {
                    int const tx = px / n, ty = py / n;
                    // Red tells the column, green the row, and blue alternates. Pixel (12, 3) of
                    // the face lies in texel (2, 0) and expects 110, 30, 255; a swapped or flipped
                    // axis would change red or green.
                    expected = Rgba{static_cast<unsigned char>(40 * tx + 30),
                                    static_cast<unsigned char>(40 * ty + 30),
                                    static_cast<unsigned char>((tx + ty) % 2 == 0 ? 255 : 0), 255};
                }
                // Counts each differing pixel but reports only the first four, so a wholly wrong
                // picture does not flood the log.
                if (got != expected && ++mismatches < 5)
                    ADD_FAILURE() << (compact ? "compact" : "standard") << " pixel " << x << "," << y;
            }
        EXPECT_EQ(mismatches, 0) << (compact ? "compact" : "standard");
        if (!compact)
        {
            // The picture of the closing note: the drawn target as PNG, top row first.
            std::vector<unsigned char> image(kSide * kSide * 4);
            // Turns the rows over, since the read-back starts at the bottom: row 0 goes to image
            // row 63.
            for (std::uint32_t y = 0; y < kSide; ++y)
                std::memcpy(&image[(kSide - 1 - y) * kSide * 4], &pixels[y * kSide], kSide * 4);
            lodepng_encode32_file(TrevTest::ScratchPath("textured_cube.png").c_str(), image.data(), kSide,
                                  kSide);
        }
    }
}
