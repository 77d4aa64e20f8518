// The forward program drawn with hand-filled buffers on the OpenGL 2 device: the read-back pixel follows
// the lighting model, clip planes and opacity that the shader folder's README states.

#include "ReadRgba.h"
#include "ShaderTextsDeviceTest.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using Float4 = std::array<float, 4>;

// One row of the shading test: the inputs that fill the constant buffers and shader flags, and
// whether the square is expected to appear at all.
struct ShadingCase
{
    char const* what;
    std::vector<char const*> flags;
    Float4 ambient, diffuse;
    Float4 lightColor, lightDirection;
    std::vector<Float4> clipPlanes;
    float opacity;
    bool drawn;
    bool fullViewport = false; ///< drawn as the full-viewport quad, which has no mesh opacity
};

// The README's model for one light on a front face with normal (0, 0, 1): the colour as 0-1 values.
Float4 Expected(ShadingCase const& c, bool lit)
{
    Float4 n{0, 0, 1, 0};
    float const length = std::sqrt(c.lightDirection[0] * c.lightDirection[0] + c.lightDirection[1] * c.lightDirection[1] +
                                   c.lightDirection[2] * c.lightDirection[2]);
    // Light directions point away from the light, hence the minus sign. The direction (0, -0.6,
    // -0.8) has length 1 and gives 0.8; (0, 0, 1) gives -1, which is raised to 0. Cases without a
    // light pass a zero direction, for which this value has no meaning and is not used below.
    float const nl = std::max(0.0f, -c.lightDirection[2] / length * n[2]);
    Float4 out{};
    // With the lit diffuse case, red is 0.1 + 1 * 0.6 * 0.8 = 0.58, green 0.2 + 0.5 * 0.4 * 0.8 =
    // 0.36 and blue 0.3 + 1 * 0.2 * 0.8 = 0.46.
    for (int i = 0; i < 3; ++i)
        out[i] = c.ambient[i] + (lit ? c.lightColor[i] * c.diffuse[i] * nl : 0.0f);
    // Alpha is summed and limited to 1 before the opacity is applied: ambient 1 plus diffuse 1
    // counts as 1, not 2. The colour channels are not scaled by opacity.
    out[3] = std::clamp(c.ambient[3] + (lit ? c.diffuse[3] : 0.0f), 0.0f, 1.0f) * (c.fullViewport ? 1.0f : c.opacity);
    return out;
}

// Keeps track of the constant buffers that the tests create, so that they can be passed straight
// into a configuration without a name of their own.
class ForwardShadingOnDeviceTest : public ShaderTextsDeviceTest
{
protected:
    ConstantBufferId Buffer(std::vector<Float4> const& entries)
    {
        auto const size = static_cast<unsigned>(entries.size() * sizeof(Float4));
        ConstantBufferId const id = _context->CreateConstantBuffer(size);
        _context->UpdateConstantBuffer(id, entries.data(), size);
        _buffers.push_back(id);
        return id;
    }

    // Runs after each test, also when an ASSERT has left the test body early, while the fixture
    // and its context still exist.
    void TearDown() override
    {
        for (ConstantBufferId id : _buffers)
            _context->DestroyConstantBuffer(id);
    }

    std::vector<ConstantBufferId> _buffers;
};

TEST_F(ForwardShadingOnDeviceTest, PixelsFollowTheLightingModelClipPlanesAndOpacity)
{
    // Black with alpha 1, used for each term that a case leaves out.
    Float4 const off{0, 0, 0, 1};
    std::vector<ShadingCase> const cases{
        {"constant ambient", {"USE_FRONT_AMBIENT_CONSTANT"}, {0.2f, 0.4f, 0.6f, 1}, off, off, off, {}, 1, true},
        {"lit diffuse", {"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT", "USE_DIRECTIONAL_LIGHT0"},
         {0.1f, 0.2f, 0.3f, 1}, {0.6f, 0.4f, 0.2f, 1}, {1, 0.5f, 1, 1}, {0, -0.6f, -0.8f, 1}, {}, 1, true},
        {"light from behind", {"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT", "USE_DIRECTIONAL_LIGHT0"},
         {0.1f, 0.2f, 0.3f, 1}, {0.6f, 0.4f, 0.2f, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {}, 1, true},
        {"half opacity", {"USE_FRONT_AMBIENT_CONSTANT"}, {0.2f, 0.4f, 0.6f, 1}, off, off, off, {}, 0.5f, true},
        // Plane x + 2 >= 0 keeps the square (x in [-1, 1]); x - 2 >= 0 removes it.
        {"kept by its clip plane", {"USE_FRONT_AMBIENT_CONSTANT", "USE_CLIPPLANE0"}, {0.2f, 0.4f, 0.6f, 1}, off, off,
         off, {{1, 0, 0, 2}}, 1, true},
        {"removed by its clip plane", {"USE_FRONT_AMBIENT_CONSTANT", "USE_CLIPPLANE0"}, {0.2f, 0.4f, 0.6f, 1}, off,
         off, off, {{1, 0, 0, -2}}, 1, false},
    };
    for (ShadingCase const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::uint64_t flags = 0;
        bool lit = false;
        for (char const* name : c.flags)
        {
            // FindFlag gives 0 for a name outside the table, so a misspelt flag would add no bit
            // here and show up only as a wrong pixel.
            flags |= _manager->FindFlag(StringId(name)).second;
            // Any flag with LIGHT in its name makes the case lit, which both adds the light's
            // entries to the material buffer and switches on the diffuse part of the expected
            // colour.
            lit = lit || std::string(name).find("LIGHT") != std::string::npos;
        }
        // Identity world, world-view-projection and normal matrices, then the clip planes.
        std::vector<Float4> mesh;
        for (int m = 0; m < 3; ++m)
            for (int column = 0; column < 4; ++column)
            {
                Float4 v{0, 0, 0, 0};
                v[column] = 1;
                mesh.push_back(v);
            }
        // The planes follow the 12 matrix columns, so the first plane is entry 12.
        mesh.insert(mesh.end(), c.clipPlanes.begin(), c.clipPlanes.end());
        // Material entries that the test does not set stay black with alpha 1; entry 0 is the
        // ambient colour and entry 3 the diffuse one.
        std::vector<Float4> material(19, off);
        material[0] = c.ambient;
        material[3] = c.diffuse;
        material[18] = {10, 1, 10, 1};
        if (lit)
        {
            // The light goes behind the 19 material entries, colour at 19 and direction at 20. The
            // order of these two calls is part of the buffer's layout.
            material.push_back(c.lightColor);
            material.push_back(c.lightDirection);
        }
        GpuContextConfiguration configuration;
        configuration.vertexDescription = GetVertexPNDescription();
        configuration.shaderKey = {StringId("forward_rendering"), flags};
        configuration.vertexShaderMapping.constantBuffers.push_back({StringId("Mesh"), Buffer(mesh)});
        configuration.pixelShaderMapping.constantBuffers.push_back({StringId("Mesh"), Buffer({{c.opacity, 0, 0, 1}})});
        configuration.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), Buffer(material)});
        RenderTargetResourceDescription d;
        d.size = Size{4, 4};
        d.format = PixelFormats::R8G8B8A8;
        ImageResourceId const target = _context->CreateRenderTargetResource(d);
        // Zero in all channels, alpha too, is what a square removed by its clip plane must leave
        // behind.
        _context->Clear(target, 0, 0, 0, 0);
        configuration.renderTargets.push_back({StringId("color"), target, 2});

        VertexP corners[6];
        FillUnitSquare(corners, 0.5f);
        VertexBufferId const vertices = _context->CreateVertexBuffer(6, configuration.vertexDescription, false);
        MappedVertexBuffer const mapped = _context->Map(vertices);
        ASSERT_NE(mapped.data, nullptr);
        for (int i = 0; i < 6; ++i)
        {
            // The normal (0, 0, 1) is the one that Expected assumes; changing it here alone would
            // break the lit cases.
            VertexPN const v(MMPoint3d<float>(corners[i].x, corners[i].y, corners[i].z), MMPoint3d<float>(0, 0, 1));
            std::memcpy(static_cast<unsigned char*>(mapped.data) + i * sizeof(VertexPN), &v, sizeof(VertexPN));
        }
        _context->Unmap(mapped);
        _context->SetConfiguration(configuration);
        _context->Draw(vertices, 0, 6);

        std::vector<std::array<unsigned char, 4>> pixels;
        TrevOgl2Test::ReadRgba(*_context, target, Size{4, 4}, pixels);
        Float4 const expected = c.drawn ? Expected(c, lit) : Float4{0, 0, 0, 0};
        // Index 5 is column 1 of row 1 in the 4 x 4 target, away from the edges. One step of
        // tolerance covers rounding: half opacity expects 127.5, which no 8-bit value can hold.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixels[5][channel], expected[channel] * 255.0f, 1.0f) << "channel " << channel;
        // Vertex buffer and target are made anew for each case and freed here; the constant
        // buffers wait for TearDown.
        _context->DestroyVertexBuffer(vertices);
        _context->DestroyImageResource(target);
    }
}

// A 32 x 32 target, identity matrices, constant ambient red. A wide line from (-0.5, 0) to (0.5, 0) of 8
// pixels covers columns 8-23 and rows 12-19 exactly; a circle of 16 pixels around the centre keeps the
// pixels whose centres lie within 8 pixels of it and loses the corners of its square.
TEST_F(ForwardShadingOnDeviceTest, WideLinesAndCirclesCoverTheirShapes)
{
    // With 32 pixels across the clip range of 2, one pixel is 1/16, so x = -0.5 falls on the
    // border before column 8 and x = 0.5 on the border before column 24.
    constexpr unsigned side = 32;
    std::vector<Float4> mesh;
    for (int m = 0; m < 3; ++m)
        for (int column = 0; column < 4; ++column)
        {
            Float4 v{0, 0, 0, 0};
            v[column] = 1;
            mesh.push_back(v);
        }
    std::vector<Float4> material(19, Float4{0, 0, 0, 1});
    material[0] = {1, 0, 0, 1};
    material[18] = {10, 1, 10, 1};
    std::vector<Float4> queue(10, Float4{0, 0, 0, 0});
    // This is the only buffer entry that carries the target's side, which is needed to turn widths
    // in pixels into clip space: 8 of 32 pixels are 0.5 of the range of 2. It has to agree with
    // the target created in draw.
    queue[0] = {float(side), float(side), float(side), float(side)};

    // Draws one shape into a fresh, cleared target and returns its pixels row by row. The vertices
    // arrive as raw bytes because the two shapes use different vertex layouts; count and layout
    // must describe those bytes.
    auto draw = [&](char const* shapeFlag, VertexDescription layout, std::vector<unsigned char> const& vertices,
                    unsigned count, float width) {
        std::uint64_t const flags = _manager->FindFlag(StringId("USE_FRONT_AMBIENT_CONSTANT")).second |
                                    _manager->FindFlag(StringId(shapeFlag)).second;
        GpuContextConfiguration configuration;
        configuration.vertexDescription = layout;
        configuration.shaderKey = {StringId("forward_rendering"), flags};
        configuration.vertexShaderMapping.constantBuffers.push_back({StringId("Mesh"), Buffer(mesh)});
        configuration.vertexShaderMapping.constantBuffers.push_back({StringId("RenderQueue"), Buffer(queue)});
        // The width is in pixels, and both shapes use this buffer: 8 is the line's thickness, 16
        // the circle's diameter.
        configuration.vertexShaderMapping.constantBuffers.push_back({StringId("LineWidth"), Buffer({{width, 0, 0, 0}})});
        configuration.pixelShaderMapping.constantBuffers.push_back({StringId("Mesh"), Buffer({{1, 0, 0, 1}})});
        configuration.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), Buffer(material)});
        RenderTargetResourceDescription d;
        d.size = Size{side, side};
        d.format = PixelFormats::R8G8B8A8;
        ImageResourceId const target = _context->CreateRenderTargetResource(d);
        _context->Clear(target, 0, 0, 0, 0);
        configuration.renderTargets.push_back({StringId("color"), target, 2});
        VertexBufferId const buffer = _context->CreateVertexBuffer(count, layout, false);
        MappedVertexBuffer const mapped = _context->Map(buffer);
        EXPECT_NE(mapped.data, nullptr);
        // The ASSERT macros return without a value and so cannot be used in a lambda that returns
        // pixels; a failed mapping is reported above and the copy is left out here.
        if (mapped.data != nullptr)
            std::memcpy(mapped.data, vertices.data(), vertices.size());
        _context->Unmap(mapped);
        _context->SetConfiguration(configuration);
        _context->Draw(buffer, 0, count);
        std::vector<std::array<unsigned char, 4>> pixels;
        EXPECT_TRUE(TrevOgl2Test::ReadRgba(*_context, target, d.size, pixels));
        _context->DestroyVertexBuffer(buffer);
        _context->DestroyImageResource(target);
        return pixels;
    };
    // Copies an array of vertex records as they lie in memory, so a record's members must be in
    // the order and sizes of the layout given to draw. Six TwoPositions of six floats make 144
    // bytes.
    auto bytes = [](auto const& records) {
        auto const* first = reinterpret_cast<unsigned char const*>(records.data());
        return std::vector<unsigned char>(first, first + records.size() * sizeof(records[0]));
    };
    // The channels are only 0 or 1 before conversion, which 8 bits hold exactly, so pixels can be
    // compared for equality.
    std::array<unsigned char, 4> const red{255, 0, 0, 255}, clear{0, 0, 0, 0};

    // One segment as its six vertices (position 0, position 1): the quad of both triangles.
    struct TwoPositions { float p0[3], p1[3]; };
    float const a = -0.5f, b = 0.5f, d = b - a;
    // The first position is the corner's own end of the segment; the second lies one segment
    // length away and only sets a direction, towards +x or -x. Reversing the direction flips the
    // side that a perpendicular offset goes to. With - and + for the two sides, the triangles are
    // (a-, b+, a+) and (a-, b-, b+), which together make the quad.
    std::array<TwoPositions, 6> const segment{{{{a, 0, 0}, {a - d, 0, 0}},
                                               {{b, 0, 0}, {b + d, 0, 0}},
                                               {{a, 0, 0}, {b, 0, 0}},
                                               {{a, 0, 0}, {a - d, 0, 0}},
                                               {{b, 0, 0}, {a, 0, 0}},
                                               {{b, 0, 0}, {b + d, 0, 0}}}};
    auto const line = draw("USE_WIDE_LINES", VertexDescription{0x00000002u}, bytes(segment), 6, 8);
    int wrongLine = 0;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
        {
            // The quad's edges lie on pixel borders and no pixel centre touches them: the
            // outermost covered centres in x are 8.5 and 23.5. The count can therefore be exact,
            // without a tolerance.
            bool const inside = x >= 8 && x < 24 && y >= 12 && y < 20;
            // Adds 1 for each wrong pixel, so a broken shape gives one failure with a count
            // instead of up to 1024 messages.
            wrongLine += line[y * side + x] != (inside ? red : clear);
        }
    EXPECT_EQ(wrongLine, 0) << "pixels off the 16 x 8 line quad";

    // One point as its six corner vertices (position, corner code as colour 0).
    VertexPC const corners[4] = {VertexPC(0, 0, 0, 255, 0, 255, 0), VertexPC(0, 0, 0, 0, 255, 255, 0),
                                 VertexPC(0, 0, 0, 0, 255, 0, 255), VertexPC(0, 0, 0, 255, 0, 0, 255)};
    // Two triangles that share the diagonal from corner 0 to corner 2. All six vertices have the
    // same position, so only the colour code tells the corners apart.
    std::array<VertexPC, 6> const point{corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
    auto const circle = draw("USE_CIRCLES", GetVertexPCDescription(), bytes(point), 6, 16);
    int wrongCircle = 0;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
        {
            // Offset of the pixel's centre from the target's middle, which lies at 16, on the
            // border between columns 15 and 16.
            float const dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
            float const r2 = dx * dx + dy * dy;
            // Pixels within half a pixel of the radius of 8 are not checked, since rounding may
            // put them on either side. Pixel (9, 16) has r2 = 42.5 and must be red, (8, 16) has
            // 56.5 and is left open, and the square's corner (8, 8) has 112.5 and must be clear.
            if (r2 < 7.5f * 7.5f)
                wrongCircle += circle[y * side + x] != red;
            else if (r2 > 8.5f * 8.5f)
                wrongCircle += circle[y * side + x] != clear;
        }
    EXPECT_EQ(wrongCircle, 0) << "pixels off the circle of radius 8";
}

} // namespace
} // namespace TrevSDK::Rendering
