/*
 * Runs a rendering device against a live OpenGL context and judges it by pixels read back from
 * small targets and by the GL state it leaves. A typical test makes targets and a shader, turns a
 * pipeline description into a configuration, clears, sets the configuration together with its
 * resources, draws and reads back. The device remembers what it applied last, so several tests
 * change GL directly between two calls: whether the change survives shows if the next
 * SetConfiguration sent anything. In those tests the order of calls is the test itself. The tests
 * outside the fixture create devices of their own, with debug events, without a context or with a
 * context made by the device.
 */
#include "DeviceFixture.h"

#include "rendering/ogl2/Ogl2State.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace
{

using namespace TrevOgl2Test;
using TrevSDK::Rendering::Ogl2::Device;

// A way of writing into the colour and depth-stencil targets of a resource configuration, and whether it
// writes depth and stencil values.
struct TargetWrite
{
    // Goes into SCOPED_TRACE, so a failing check names the write it belongs to.
    char const* what;
    // Holds the device by reference and the image ids by value: it may be called after
    // TargetWrites has returned, but not after the device is gone.
    std::function<void()> run;
    // Also the depth write mask expected after the run, given that it was off before.
    bool depth;
    // Also tells whether the run is expected to open the stencil write mask to 0xFF; otherwise the
    // mask set before the run must stay.
    bool stencil;
};

// Every way of writing into the targets of `resources`: the clears of each kind and the copies from the
// targets of `other` into each target.
std::vector<TargetWrite> TargetWrites(Device& device, GpuResourceConfiguration const& resources,
                                      GpuResourceConfiguration const& other)
{
    // The ids are copied into locals for the lambdas to capture by value, so neither configuration
    // has to outlive this call.
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    ImageResourceId const depth = resources.renderTargets.depthStencilTarget;
    ImageResourceId const otherColour = other.renderTargets.colorTargets[0];
    ImageResourceId const otherDepth = other.renderTargets.depthStencilTarget;
    // The type of the last argument picks the clear: 1.0f is a depth value and std::uint8_t{0} a
    // stencil value, while a bare 0 would be an int that could convert to either. A copy between
    // depth-stencil targets carries both parts, so it is marked as writing both.
    return {
        {"depth clear", [&device, colour, depth] { device.Clear(colour, depth, 1.0f); }, true, false},
        {"depth and stencil clear",
         [&device, colour, depth] { device.Clear(colour, depth, 1.0f, std::uint8_t{0}); }, true, true},
        {"copy into a depth target", [&device, otherDepth, depth] { device.Copy(otherDepth, depth); }, true,
         true},
        {"stencil clear", [&device, colour, depth] { device.Clear(colour, depth, std::uint8_t{0}); }, false,
         true},
        {"colour clear", [&device, colour] { device.Clear(colour, 0, 0, 0, 1); }, false, false},
        {"copy into a colour target", [&device, otherColour, colour] { device.Copy(otherColour, colour); },
         false, false},
    };
}

// The expected strings are put together from GL's own answers, so the test holds on whatever
// driver runs it.
TEST_F(DeviceTest, ReportsItselfAndClears)
{
    EXPECT_EQ(_device->GetApi(), RenderingApis::OpenGL);
    GpuInfo const info = _device->GetInfo();
    // glGetString returns unsigned bytes, hence the cast. It gives null when no context is
    // current, and a std::string must not be built from that, so the fixture's context has to be
    // current here.
    std::string const vendor = reinterpret_cast<char const*>(glGetString(GL_VENDOR));
    std::string const renderer = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
    std::string const version = reinterpret_cast<char const*>(glGetString(GL_VERSION));
    // The same parts are joined in different ways: nothing between them here, underscores in the
    // identifier and spaces in the description.
    EXPECT_EQ(info.vendorAndRenderer, vendor + renderer);
    EXPECT_EQ(info.version, version);
    EXPECT_EQ(info.identifier, vendor + "_" + renderer + "_" + version);
    EXPECT_EQ(info.description, vendor + " " + renderer + " " + version);
    EXPECT_EQ(info.api, "ogl2");
    EXPECT_TRUE(info.properties.empty());

    GpuResourceConfiguration const resources = Targets();
    _device->Clear(resources.renderTargets.colorTargets[0], 1.0f, 0.5f, 0.25f, 1.0f);
    auto const pixels = Read(resources.renderTargets.colorTargets[0]);
    // 0.5 and 0.25 have no exact byte value (127.5 and 63.75), so a tolerance of 1 accepts
    // rounding in either direction, such as 127 or 128.
    for (Rgba const& p : pixels)
        ExpectNear(p, {255, 127.5, 63.75, 255}, 1);
    // Zero is never the name of a GL object, so a live target must answer something else.
    EXPECT_NE(_device->GetOglId(resources.renderTargets.colorTargets[0]), 0u);
}

// A draw takes the primitives of the configuration in force and starts at the vertex asked for.
TEST_F(DeviceTest, DrawsThePrimitivesOfItsConfigurationFromTheFirstVertexAsked)
{
    GpuResourceConfiguration const resources = Targets();
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    Rgba const green{0, 255, 0, 255}, red{255, 0, 0, 255};
    // Twelve vertices: a green quad over the left half, then a red one over the right half; rewritten
    // often, as far as GL is told.
    VertexBufferId const halves = _device->CreateVertexBuffer(12, VertexDescription{0x01000001}, true);
    // The memory is written between Map and Unmap, and the draws come after Unmap.
    MappedVertexBuffer const mapped = _device->Map(halves);
    auto* bytes = static_cast<unsigned char*>(mapped.data);
    for (int half = 0; half < 2; ++half)
    {
        // Half 0 spans x from -1 to 0 and half 1 from 0 to 1, so the two quads meet in the middle
        // without overlapping.
        float const x0 = half == 0 ? -1.0f : 0.0f, x1 = x0 + 1.0f;
        float const corners[6][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, -1}, {x1, 1}, {x0, 1}};
        for (int i = 0; i < 6; ++i)
        {
            float const position[3] = {corners[i][0], corners[i][1], 0};
            // A vertex takes 16 bytes: three floats of position, then four bytes of colour. The
            // first red vertex (half 1, i 0) is number 6, so its position starts at byte 96 and
            // its colour at byte 108.
            std::memcpy(bytes + (half * 6 + i) * 16, position, 12);
            std::memcpy(bytes + (half * 6 + i) * 16 + 12, (half == 0 ? green : red).data(), 4);
        }
    }
    _device->Unmap(mapped);
    // Reads the target anew on each call and counts exact matches. Exactness is possible because
    // the colours hold nothing but 0 and 255, which survive the way through the shader without
    // rounding.
    auto const count = [&](Rgba const& wanted) {
        auto const pixels = Read(colour);
        return std::count(pixels.begin(), pixels.end(), wanted);
    };

    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    _device->Clear(colour, 0, 0, 0, 1);
    _device->Clear(colour, resources.renderTargets.depthStencilTarget, 1.0f, std::uint8_t{0});
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    // Skips the six green vertices and takes the six red ones. Were the first vertex ignored, the
    // left half would turn green and both counts below would fail.
    _device->Draw(halves, 6, 6);
    GLint buffer = 0, usage = 0; // of the buffer the draw bound to the positions
    // The attribute still refers to the buffer that was bound when its pointer was set, which
    // gives the test the GL name without asking the device for it.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    ASSERT_NE(buffer, 0);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    // Unbinds the buffer again, so the query leaves no array buffer bound for the calls that
    // follow.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The hint comes from the last argument of CreateVertexBuffer, which was true for this buffer.
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
    // The quad's edges fall on pixel borders, so half of the target is exact: 32 of 64 pixels for
    // a side of 8.
    EXPECT_EQ(count(red), kSide * kSide / 2);
    EXPECT_EQ(count(green), 0);
    // The program reads positions and colours.
    EXPECT_EQ(_device->GetShaderReflectionInfo(gpu.shader).vertexDescription,
              (VertexDescription{0x01000001}));

    // The same six vertices as three lines: their edges and one diagonal, far fewer pixels than the half.
    gpu.dynamicState.primitiveType = Lines;
    _device->Clear(colour, 0, 0, 0, 1);
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    _device->Draw(halves, 6, 6);
    EXPECT_GT(count(red), 0);
    // With a side of 8 the limit is 32 - 8 = 24 pixels. A draw that still filled triangles would
    // give 32 and fail.
    EXPECT_LT(count(red), kSide * kSide / 2 - kSide);
    _device->DestroyVertexBuffer(halves);
}

// Blends one source over one destination in each mode and compares the pixel with a formula worked
// out in doubles.
TEST_F(DeviceTest, BlendModesFollowTheirClosedForms)
{
    GpuResourceConfiguration const resources = Targets();
    ShaderResourceId const shader = FlatShader();
    ASSERT_TRUE(shader.IsValid());
    // Destination (0.2, 0.4, 0.6, 0.8), source (0.8, 0.2, 0.4, 0.5).
    std::array<double, 4> const d{0.2, 0.4, 0.6, 0.8}, s{0.8, 0.2, 0.4, 0.5};
    VertexBufferId const quad = Quad(-1, 1, 0, Rgba{204, 51, 102, 128});
    // The byte 128 is 0.50196 and not 0.5. The formulas take the value the vertices really carry,
    // which keeps this difference out of the tolerance.
    double const a = 128.0 / 255;
    std::array<double, 4> const source{204 / 255.0, 51 / 255.0, 102 / 255.0, a};
    struct Case
    {
        std::uint32_t mode;
        // A plain function pointer is enough because the lambdas below capture nothing; their auto
        // parameters are settled by the conversion to this type.
        std::array<double, 4> (*expect)(std::array<double, 4>, std::array<double, 4>, double);
    };
    Case const cases[] = {
        {0,
         [](auto s, auto d, double a) {
             // Adds the source in full and scales the destination by 1 - a: red is 0.8 + 0.2 *
             // 0.498 = 0.8996, about 229. No channel passes 1 with these inputs, so clamping plays
             // no part in the comparison.
             return std::array<double, 4>{s[0] + d[0] * (1 - a), s[1] + d[1] * (1 - a), s[2] + d[2] * (1 - a),
                                          s[3] + d[3] * (1 - a)};
         }},
        {1, [](auto s, auto, double) { return s; }},
        {2,
         [](auto s, auto d, double) {
             // Takes the larger value in each channel, which gives (0.8, 0.4, 0.6, 0.8). Red comes
             // from the source and the rest from the destination, so a result copied from one side
             // alone would fail.
             return std::array<double, 4>{std::max(s[0], d[0]), std::max(s[1], d[1]), std::max(s[2], d[2]),
                                          std::max(s[3], d[3])};
         }},
        {3,
         [](auto s, auto d, double a) {
             // Weighs the source by a as well: red is 0.8 * 0.502 + 0.2 * 0.498 = 0.501, about
             // 128. Alpha follows the same rule and gives about 0.65.
             return std::array<double, 4>{s[0] * a + d[0] * (1 - a), s[1] * a + d[1] * (1 - a),
                                          s[2] * a + d[2] * (1 - a), s[3] * a + d[3] * (1 - a)};
         }},
    };
    (void)s;
    for (Case const& c : cases)
    {
        GpuConfiguration gpu;
        gpu.shader = shader;
        // Colour and alpha get the same mode, which is why each formula treats its fourth channel
        // like the other three.
        gpu.dynamicState.colorBlending = gpu.dynamicState.alphaBlending = c.mode;
        GpuConfigurationId const id = _device->CreateConfiguration(gpu);
        ASSERT_TRUE(id.IsValid());
        // The clear supplies the destination colour, so it has to come before each draw: the
        // previous case left its own result in the target.
        _device->Clear(resources.renderTargets.colorTargets[0], float(d[0]), float(d[1]), float(d[2]),
                       float(d[3]));
        _device->SetConfiguration(id, resources);
        _device->Draw(quad, 0, 6);
        auto const expected = c.expect(source, d, a);
        // The destination is rounded to bytes when it is cleared and the result once more when it
        // is blended, so 1.5 steps are allowed. One pixel is enough, as the quad covers the whole
        // target in one colour.
        ExpectNear(At(Read(resources.renderTargets.colorTargets[0]), 3, 3),
                   {expected[0] * 255, expected[1] * 255, expected[2] * 255, expected[3] * 255}, 1.5);
        _device->DestroyConfiguration(id);
    }
}

// Draws two quads out of one index buffer and tells from a pixel in each half which entries were
// used.
TEST_F(DeviceTest, IndexedDrawsTakeTheListedVerticesFromTheirFirstEntry)
{
    GpuResourceConfiguration const resources = Targets();
    ShaderResourceId const shader = FlatShader();
    ASSERT_TRUE(shader.IsValid());
    // Corners 0 to 3 span the left half in red, 4 to 7 the right half in green.
    VertexBufferId const vertices = _device->CreateVertexBuffer(8, VertexDescription{0x01000001}, false);
    MappedVertexBuffer const mapped = _device->Map(vertices);
    ASSERT_NE(mapped.data, nullptr);
    // Corners 1 and 4 share a position, as do 2 and 7, but they differ in colour, so the two quads
    // cannot share vertices.
    float const corners[8][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}};
    for (int i = 0; i < 8; ++i)
    {
        float const position[3] = {corners[i][0], corners[i][1], 0};
        Rgba const colour = i < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16, position, 12);
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16 + 12, colour.data(), 4);
    }
    _device->Unmap(mapped);
    // Entries 0 to 5 make the two triangles of the left quad and entries 6 to 11 those of the
    // right one.
    std::uint16_t const numbers[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    IndexBufferId const indices = _device->CreateIndexBuffer(numbers, 12);
    ASSERT_TRUE(indices.IsValid());
    GpuConfiguration gpu;
    gpu.shader = shader;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    ImageResourceId const target = resources.renderTargets.colorTargets[0];

    struct Case
    {
        char const* what;
        IndexBufferId indices;
        // Counts entries of the index buffer, not vertices: 6 starts at the entry holding vertex
        // 4.
        unsigned first;
        // Blue is the clear colour, so a blue half means that nothing was drawn there.
        Rgba left, right;
    };
    Rgba const blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    // The last id was not handed out by the device in this test; the draw must then leave both
    // halves blue.
    Case const cases[] = {{"the second quad", indices, 6, blue, green},
                          {"the first quad", indices, 0, red, blue},
                          {"an index buffer that names nothing", IndexBufferId::Make(99, 0), 0, blue, blue}};
    for (Case const& c : cases)
    {
        // Cleared to blue for each case, as the quad of the case before would otherwise still be
        // there.
        _device->Clear(target, 0, 0, 1, 1);
        _device->SetConfiguration(id, resources);
        _device->DrawIndexed(vertices, c.indices, c.first, 6);
        auto const pixels = Read(target);
        EXPECT_EQ(At(pixels, 1, 4), c.left) << c.what;
        EXPECT_EQ(At(pixels, 6, 4), c.right) << c.what;
    }
    // A plain draw after the indexed ones reads the buffer in its own order.
    _device->Clear(target, 0, 0, 1, 1);
    // Uses the configuration left by the loop. Vertices 0 to 2 form the triangle (-1, -1), (0,
    // -1), (0, 1), which fills just part of the left half. The centre of pixel (1, 1) lies at
    // (-0.625, -0.625), below the slanted edge, whose height there is -0.25. Pixel (1, 4), used in
    // the loop, would lie outside.
    _device->Draw(vertices, 0, 3);
    EXPECT_EQ(At(Read(target), 1, 1), red);
    _device->DestroyIndexBuffer(indices);
    _device->Clear(target, 0, 0, 1, 1);
    _device->SetConfiguration(id, resources);
    // The id is the one that drew the left quad before, so blue can come only from the buffer
    // having been destroyed.
    _device->DrawIndexed(vertices, indices, 0, 6);
    EXPECT_EQ(At(Read(target), 1, 4), blue) << "a destroyed index buffer draws nothing";
    _device->DestroyVertexBuffer(vertices);
    _device->DestroyConfiguration(id);
    // GL keeps an error until it is asked for, so one query at the end also catches errors raised
    // by earlier calls of the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, DepthAndStencilTests)
{
    GpuResourceConfiguration resources = Targets();
    ShaderResourceId const shader = FlatShader();
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    ImageResourceId const depth = resources.renderTargets.depthStencilTarget;

    // Depth: the nearer quad (z -0.5) wins whichever is drawn last.
    GpuConfiguration gpu;
    gpu.shader = shader;
    gpu.depthTargetBound = true;
    gpu.dynamicState.depthFunction = 1; // less
    GpuConfigurationId const depthTest = _device->CreateConfiguration(gpu);
    // With GL's usual depth range, z -0.5 becomes depth 0.25 and z 0.5 becomes 0.75. Either quad
    // would pass against the cleared 1.0.
    VertexBufferId const nearRed = Quad(-1, 1, -0.5f, Rgba{255, 0, 0, 255});
    VertexBufferId const farBlue = Quad(-1, 1, 0.5f, Rgba{0, 0, 255, 255});
    _device->Clear(colour, 0, 0, 0, 1);
    _device->Clear(colour, depth, 1.0f, std::uint8_t{0});
    _device->SetConfiguration(depthTest, resources);
    _device->Draw(nearRed, 0, 6);
    // Drawn last on purpose: 0.75 is not less than the stored 0.25, so red must stay. Without a
    // depth test blue would cover it.
    _device->Draw(farBlue, 0, 6);
    EXPECT_EQ(At(Read(colour), 4, 4), (Rgba{255, 0, 0, 255}));

    // Stencil: the left half writes 1 by replace, then only pixels equal to 1 take green.
    GpuConfiguration write;
    write.shader = shader;
    write.depthTargetBound = true;
    write.dynamicState.depthFunction = 0;
    write.dynamicState.frontStencilFunction = write.dynamicState.backStencilFunction = 0;           // always
    write.dynamicState.frontStencilPassOperation = write.dynamicState.backStencilPassOperation = 4; // replace
    write.dynamicState.frontStencilFunction = write.dynamicState.backStencilFunction = 0;
    // Takes over the shader and the depth settings. The functions and operations are then set
    // separately on each side, so later changes to one do not reach the other.
    GpuConfiguration test = write;
    test.dynamicState.frontStencilFunction = test.dynamicState.backStencilFunction = 3; // equal
    test.dynamicState.frontStencilPassOperation = test.dynamicState.backStencilPassOperation = 0;
    // "Always" alone does not switch the stencil test on: compare with "always" through not-equal to 2.
    // not-equal (reference 1 vs cleared 0)
    write.dynamicState.frontStencilFunction = write.dynamicState.backStencilFunction = 4;
    GpuConfigurationId const writeId = _device->CreateConfiguration(write);
    GpuConfigurationId const testId = _device->CreateConfiguration(test);
    _device->Clear(colour, 0, 0, 0, 1);
    // Both values have to be reset: the depth test above left depths behind, and the stencil
    // comparison counts on 0 outside the left half.
    _device->Clear(colour, depth, 1.0f, std::uint8_t{0});
    // The reference belongs to the resources and not to the configuration. Both passes use 1: the
    // first writes it, the second compares with it.
    resources.stencilReference = 1;
    _device->SetConfiguration(writeId, resources);
    // Over the left half 1 differs from the cleared 0, so the test passes and 1 is stored. The
    // quad is as black as the clear, so the colour target shows nothing of this pass.
    _device->Draw(Quad(-1, 0, 0, Rgba{0, 0, 0, 255}), 0, 6);
    _device->SetConfiguration(testId, resources);
    // Covers the whole target, yet passes only where the stencil holds 1. The left half turns
    // green and the right half, still at 0, stays black.
    _device->Draw(Quad(-1, 1, 0, Rgba{0, 255, 0, 255}), 0, 6);
    auto const pixels = Read(colour);
    EXPECT_EQ(At(pixels, 1, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 6, 4), (Rgba{0, 0, 0, 255}));
}

TEST_F(DeviceTest, TexturesAreSampledAtTheirStageUnits)
{
    // The vertex stage reads slot 1 (unit 3), the pixel stage slot 1 (unit 4); both with nearest sampling.
    ShaderSources sources;
    // The vertex shader samples at (0.25, 0.25), the centre of texel (0, 0). Its red value of 1
    // travels to the pixel shader as alpha, so an alpha of 255 in the checks shows that the vertex
    // stage read its texture. The test sets no sampler uniform itself; the sampler names end in
    // the stage and the slot.
    sources.vertexSource = R"(#version 120
attribute vec3 position0;
attribute vec2 texCoord0;
uniform sampler2D Lift_vs_s1;
varying vec2 uv;
varying vec4 lift;
void main() { gl_Position = vec4(position0, 1.0); uv = texCoord0; lift = texture2DLod(Lift_vs_s1, vec2(0.25, 0.25), 0.0); }
)";
    sources.pixelSource = R"(#version 120
uniform sampler2D Diffuse_ps_s1;
varying vec2 uv;
varying vec4 lift;
void main() { gl_FragColor = vec4(texture2D(Diffuse_ps_s1, uv).rgb, lift.r); }
)";
    ShaderResourceId const shader = _device->CreateShader(sources);
    ASSERT_TRUE(shader.IsValid());
    GpuResourceConfiguration resources = Targets();

    // A 2 x 2 texture: red, green / blue, white (storage rows bottom first).
    TextureResourceDescription description;
    description.size = Size{2, 2};
    description.format = PixelFormats::R8G8B8A8;
    ImageResourceId const texture = _device->CreateTextureResource(description);
    ImageDescription const locked = _device->Lock(texture);
    unsigned char const texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(locked.data, texels, 16);
    _device->Unlock(texture);
    SamplerStateId const nearest = _device->CreateSamplerState(SamplerStateDescription{3, 0, {}});
    // The same texture goes into both stages, so it has to be bound to two units at once.
    resources.vertexStage.textures[1] = {nearest, texture};
    resources.pixelStage.textures[1] = {nearest, texture};

    VertexBufferId const quad = _device->CreateVertexBuffer(6, VertexDescription{0x00010001}, false);
    MappedVertexBuffer const mapped = _device->Map(quad);
    // Each vertex is x, y, z, u, v: five floats without a colour, hence another vertex
    // description. The texture coordinates run from 0 to 1 over the target, so with nearest
    // sampling each texel fills one quarter.
    float const vertices[6][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1},
                                  {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1},  {-1, 1, 0, 0, 1}};
    std::memcpy(mapped.data, vertices, sizeof vertices);
    _device->Unmap(mapped);

    GpuConfiguration gpu;
    gpu.shader = shader;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->SetConfiguration(id, resources);
    _device->Draw(quad, 0, 6);
    auto const pixels = Read(resources.renderTargets.colorTargets[0]);
    EXPECT_EQ(At(pixels, 1, 1), (Rgba{255, 0, 0, 255})); // bottom left: texel (0, 0); alpha from red
    // The centre of pixel (6, 1) has u = 6.5 / 8 = 0.8125 and v = 1.5 / 8 = 0.1875, which picks
    // the second texel of the first row: green.
    EXPECT_EQ(At(pixels, 6, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 1, 6), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(pixels, 6, 6), (Rgba{255, 255, 255, 255}));
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << "the first unit is active again after the slots";
    GLint bound = 0;
    // GL answers the binding query for the active unit, so the unit is switched for the query and
    // then put back to the first one.
    glActiveTexture(GL_TEXTURE4);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<unsigned>(bound), _device->GetOglId(texture));
}

TEST_F(DeviceTest, MultisampledTargetResolvesIntoATexture)
{
    // Asks the fixture for targets with four samples per pixel.
    GpuResourceConfiguration resources = Targets(4);
    ShaderResourceId const shader = FlatShader();
    GpuConfiguration gpu;
    gpu.shader = shader;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->Clear(resources.renderTargets.colorTargets[0], 0, 0, 1, 1);
    _device->SetConfiguration(id, resources);
    // A triangle over the lower-left half: the diagonal pixels mix, the interior is exact.
    VertexBufferId const triangle = _device->CreateVertexBuffer(3, VertexDescription{0x01000001}, false);
    MappedVertexBuffer const mapped = _device->Map(triangle);
    // The long edge runs from (1, -1) to (-1, 1), so it cuts through the pixels where x + y is 0.
    float const corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
    for (int i = 0; i < 3; ++i)
    {
        float const position[3] = {corners[i][0], corners[i][1], 0};
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16, position, 12);
        unsigned char const red[4] = {255, 0, 0, 255};
        std::memcpy(static_cast<unsigned char*>(mapped.data) + i * 16 + 12, red, 4);
    }
    _device->Unmap(mapped);
    _device->Draw(triangle, 0, 3);
    TextureResourceDescription description;
    description.size = Size{kSide, kSide};
    // A single-sampled texture of the same size, so the copy must combine the samples of each
    // pixel into one value.
    ImageResourceId const texture = _device->CreateTextureResource(description);
    _device->Copy(resources.renderTargets.colorTargets[0], texture);
    auto const pixels = Read(texture);
    EXPECT_EQ(At(pixels, 1, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 6, 6), (Rgba{0, 0, 255, 255}));
    // The centre of pixel (4, 3) is (0.125, -0.125), exactly on the edge. How many samples are
    // covered depends on the driver's sample positions, so the checks ask for some red and some
    // blue rather than for fixed amounts.
    Rgba const edge = At(pixels, 4, 3); // on the diagonal: a mix
    EXPECT_GT(edge[0], 0);
    EXPECT_GT(edge[2], 0);
}

// Shows when a repeated SetConfiguration may be skipped and which events force it to send state
// again.
TEST_F(DeviceTest, RepeatedSetConfigurationLeavesGlAlone)
{
    GpuResourceConfiguration const resources = Targets();
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.colorBlending = gpu.dynamicState.alphaBlending = 3;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->SetConfiguration(id, resources);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Changed behind the device's back: a repeat does not notice, as it makes no GL call ...
    glDisable(GL_BLEND);
    // A viewport one pixel wide serves as a marker: it stays until the device sends its own.
    glViewport(0, 0, 1, 1);
    _device->SetConfiguration(id, resources);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1);
    // ... while a new shader (which leaves program 0 current) makes the next one set the program again.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(program, 0);
    // The shader itself is not needed; creating it is what matters here, so the returned id is
    // dropped.
    FlatShader();
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    _device->SetConfiguration(id, resources);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Compares with the program the device reports, since the name GL hands out is not known
    // beforehand.
    EXPECT_EQ(static_cast<unsigned>(program), _device->GetCurrentConfiguration().program);
    EXPECT_NE(program, 0);
    // A destroyed resource makes it re-apply the bindings (and so the viewport).
    _device->DestroySamplerState(_device->CreateSamplerState(SamplerStateDescription{}));
    _device->SetConfiguration(id, resources);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The full width of the targets replaces the marker of 1.
    EXPECT_EQ(viewport[2], 8);
}

// Repeats the viewport check for five kinds of resource, none of them used by the configuration in
// force.
TEST_F(DeviceTest, DestroyingAResourceOfAnyKindMakesTheNextSetConfigurationApplyTheBindings)
{
    GpuResourceConfiguration const resources = Targets();
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    struct Case
    {
        char const* what;
        // Works in two steps so that creation comes before the baseline and destruction after it.
        // Creating a resource can disturb GL state too, as a new shader does, and that must not be
        // mistaken for the effect of destroying it.
        std::function<std::function<void()>()> make; // makes the resource, answers its destruction
    } const cases[] = {
        {"vertex buffer",
         [&] {
             VertexBufferId const made = _device->CreateVertexBuffer(3, VertexDescription{0x01000001}, false);
             // The id is captured by value because the local holding it ends with the outer
             // lambda, long before the destruction runs.
             return std::function<void()>([&, made] { _device->DestroyVertexBuffer(made); });
         }},
        {"image",
         [&] {
             RenderTargetResourceDescription description;
             description.size = Size{4, 4};
             ImageResourceId const made = _device->CreateRenderTargetResource(description);
             return std::function<void()>([&, made] { _device->DestroyImageResource(made); });
         }},
        {"sampler state",
         [&] {
             SamplerStateId const made = _device->CreateSamplerState(SamplerStateDescription{});
             return std::function<void()>([&, made] { _device->DestroySamplerState(made); });
         }},
        {"shader",
         [&] {
             ShaderResourceId const made = FlatShader();
             return std::function<void()>([&, made] { _device->DestroyShader(made); });
         }},
        {"constant buffer",
         [&] {
             ConstantBufferId const made = _device->CreateConstantBuffer(64);
             return std::function<void()>([&, made] { _device->DestroyConstantBuffer(made); });
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::function<void()> const destroy = c.make();
        _device->SetConfiguration(id, resources);
        // The viewport changed behind the device's back shows whether the bindings are applied.
        glViewport(0, 0, 1, 1);
        // The baseline: with nothing destroyed the repeat is skipped and the marker stays. Without
        // this check, a device that applied everything on each call would pass as well.
        _device->SetConfiguration(id, resources);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 1);
        destroy();
        // The same id and the same resources as before, so the destruction in between is the one
        // reason to apply them again.
        _device->SetConfiguration(id, resources);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], static_cast<GLint>(kSide));
    }
}

// The pixel colour is the constant times the vertex colour; with white vertices it is the constant
// itself.
TEST_F(DeviceTest, ConstantBuffersReachTheShaderUntilTheyAreDestroyed)
{
    GpuResourceConfiguration resources = Targets();
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    ShaderSources sources;
    sources.vertexSource = kFlatVs;
    sources.pixelSource = "#version 120\nuniform vec4 Tint_ps_r0;\nvarying vec4 shade;\n"
                          "void main() { gl_FragColor = Tint_ps_r0 * shade; }\n";
    GpuConfiguration gpu;
    gpu.shader = _device->CreateShader(sources);
    ASSERT_TRUE(gpu.shader.IsValid());
    gpu.depthTargetBound = true;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    VertexBufferId const quad = Quad(-1, 1, 0, Rgba{255, 255, 255, 255});
    // Makes a buffer of 16 bytes, the size of the single vec4 the pixel shader declares, and fills
    // it with an opaque colour.
    auto const buffer = [&](float red, float green) {
        ConstantBufferId const made = _device->CreateConstantBuffer(16);
        float const tint[4] = {red, green, 0, 1};
        _device->UpdateConstantBuffer(made, tint, sizeof tint);
        return made;
    };
    ConstantBufferId const red = buffer(1, 0), green = buffer(0, 1);
    // Puts the buffer into pixel slot 0 and draws with otherwise unchanged resources, so the
    // constant buffer is the one difference between two calls. It resets colour, depth and stencil
    // first, so no earlier quad can affect the result.
    auto const drawWith = [&](ConstantBufferId tint) {
        _device->Clear(colour, 0, 0, 0, 1);
        _device->Clear(colour, resources.renderTargets.depthStencilTarget, 1.0f, std::uint8_t{0});
        resources.pixelStage.constantBuffers[0] = tint;
        _device->SetConfiguration(id, resources);
        _device->Draw(quad, 0, 6);
        return At(Read(colour), 4, 4);
    };
    EXPECT_EQ(drawWith(red), (Rgba{255, 0, 0, 255}));
    // Green has to be the last colour sent before red is destroyed; otherwise the final check
    // could not tell a kept value from one still read out of the red buffer.
    EXPECT_EQ(drawWith(green), (Rgba{0, 255, 0, 255}));
    // A destroyed buffer sends nothing: the program keeps the values it was last sent.
    _device->DestroyConstantBuffer(red);
    EXPECT_EQ(drawWith(red), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, StencilOperationsAndDepthBiasReachGl)
{
    GpuResourceConfiguration const resources = Targets();
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    // A reference, so the later changes through it reach gpu and with it the second configuration.
    DynamicState& s = gpu.dynamicState;
    s.frontStencilFunction = s.backStencilFunction = Equal;
    s.frontStencilPassOperation = Replace;
    // Differs from the front operation so that the back-face query shows which of the two the
    // device used.
    s.backStencilPassOperation = Invert;
    s.polygonOffsetUnits = 0;
    // The units are 0, so the factor alone must be enough to switch the offset on.
    s.polygonOffsetFactor = 0.5f;
    auto const state = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };
    // Equal comparisons on both sides: one-sided, so both faces take the front operations.
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    EXPECT_EQ(state(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(state(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // Units starts at -1, as a start value of 0 would match the expectation even if the query
    // wrote nothing.
    GLfloat factor = 0, units = -1;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 0.5f);
    EXPECT_EQ(units, 0.0f);

    // Now the functions differ between the faces, which makes the test two-sided: the back face
    // gets its own function and operation, Invert in place of Replace.
    s.backStencilFunction = NotEqual;
    // With factor and units both 0 there is nothing to offset, and the device must switch the
    // feature off again.
    s.polygonOffsetFactor = 0;
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    EXPECT_EQ(state(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(state(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_INVERT);
    EXPECT_EQ(state(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(state(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, AnotherProgramBindsEveryTextureUnitAndTheFramebufferAgain)
{
    GpuResourceConfiguration resources = Targets();
    TextureResourceDescription description;
    description.size = Size{2, 2};
    ImageResourceId const texture = _device->CreateTextureResource(description);
    SamplerStateId const sampler = _device->CreateSamplerState(SamplerStateDescription{});
    // Four slots in two stages make eight bindings, looked for below on units 1 to 8.
    for (unsigned slot = 0; slot < 4; ++slot)
        resources.vertexStage.textures[slot] = resources.pixelStage.textures[slot] = {sampler, texture};
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    GpuConfigurationId const first = _device->CreateConfiguration(gpu);
    gpu.dynamicState.colorBlending = AlphaOver;
    GpuConfigurationId const sameProgram = _device->CreateConfiguration(gpu);
    // Another shader gives another program. It is created before the first SetConfiguration
    // because a new shader in between would by itself make the device set the program again, which
    // would blur the comparison.
    gpu.shader = FlatShader();
    GpuConfigurationId const otherProgram = _device->CreateConfiguration(gpu);

    // Clears the units and the framebuffer behind the device's back, so whatever is bound
    // afterwards was bound by the next SetConfiguration. Unit 0 is left out, as the device is not
    // expected to use it for slots.
    auto const unbind = [] {
        for (unsigned unit = 1; unit <= 8; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    // Returns to unit 0 after the query, so looking at a unit does not change which one is active
    // for the device.
    auto const bound = [](unsigned unit) {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<unsigned>(name);
    };
    auto const framebuffer = [] {
        GLint name = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        return name;
    };
    unsigned const name = _device->GetOglId(texture);
    ASSERT_NE(name, 0u);
    _device->SetConfiguration(first, resources);
    // Confirms that the last unit was bound to begin with; the zeros after unbind would otherwise
    // prove nothing.
    EXPECT_EQ(bound(8), name);
    unbind();
    // The same program with other state: the resources are as cached, nothing is bound again.
    _device->SetConfiguration(sameProgram, resources);
    EXPECT_EQ(bound(1), 0u);
    EXPECT_EQ(framebuffer(), 0);
    _device->SetConfiguration(otherProgram, resources);
    for (unsigned unit = 1; unit <= 8; ++unit)
        EXPECT_EQ(bound(unit), name) << "unit " << unit;
    // The slots start at unit 1, so unit 0 must hold no texture even after a full rebind.
    EXPECT_EQ(bound(0), 0u);
    EXPECT_NE(framebuffer(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, NormalisedViewportsScaleWithTheTarget)
{
    RenderTargetResourceDescription colour;
    // An odd width makes the rounding visible: 0.5 * 801 is 400.5.
    colour.size = Size{801, 600};
    GpuResourceConfiguration resources;
    resources.renderTargets.colorTargets[0] = _device->CreateRenderTargetResource(colour);
    // The arguments are left, bottom, width and height as fractions of the target. Left and width
    // both come to 400.5 and are cut to 400, so the viewport covers columns 400 to 799.
    resources.viewPort = ViewPort::CreateNormalizedViewPort(0.5, 0, 0.5, 1);
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    GLint viewport[4] = {}, scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The scissor box must follow the viewport, as drawing is otherwise cut to a different area.
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{400, 0, 400, 600}));
    EXPECT_EQ((std::array<GLint, 4>{scissor[0], scissor[1], scissor[2], scissor[3]}),
              (std::array<GLint, 4>{400, 0, 400, 600}));
    // Bottom and height scale with the height.
    resources.viewPort = ViewPort::CreateNormalizedViewPort(0, 0.25, 0.5, 0.5);
    _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 150, 400, 300}));
}

TEST_F(DeviceTest, SwitchingConfigurationsAndReloadingTheStateSetCullFaceFillModeAndStencilOperations)
{
    GpuResourceConfiguration const resources = Targets();
    GpuConfiguration front;
    front.shader = FlatShader();
    front.depthTargetBound = true;
    front.dynamicState.culling = 1;  // front faces
    front.dynamicState.fillMode = 0; // wireframe
    front.dynamicState.frontStencilPassOperation = front.dynamicState.backStencilPassOperation = 4; // replace
    GpuConfiguration back = front;
    // Culling and fill mode are all that differ from the first configuration, so switching must
    // send both anew.
    back.dynamicState.culling = 2;
    back.dynamicState.fillMode = 1;
    GpuConfigurationId const frontId = _device->CreateConfiguration(front);
    GpuConfigurationId const backId = _device->CreateConfiguration(back);
    // Some queries write two values, such as the polygon mode for front and back, so the array has
    // room for both. A single GLint could be written past its end.
    auto const get = [](GLenum what) {
        GLint value[2] = {};
        glGetIntegerv(what, value);
        return value[0];
    };
    _device->SetConfiguration(frontId, resources);
    EXPECT_EQ(get(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(get(GL_POLYGON_MODE), GL_LINE);
    _device->SetConfiguration(backId, resources);
    EXPECT_EQ(get(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(get(GL_POLYGON_MODE), GL_FILL);
    // Another renderer's state in between: loading the device's own state applies all of it again.
    _device->SaveExternalState();
    _device->LoadInternalState();
    _device->SaveInternalState();
    _device->LoadExternalState();
    // Plays the other renderer. The values differ from the ones expected below, so these can come
    // back only if the device sends them.
    glCullFace(GL_FRONT_AND_BACK);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    glBlendFunc(GL_ZERO, GL_ONE);
    _device->SaveExternalState();
    _device->LoadInternalState();
    // The configuration set last culls back faces, so its state is the one to return.
    EXPECT_EQ(get(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(get(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    // The configurations leave blending at its default, for which a factor pair of one and zero is
    // expected.
    EXPECT_EQ(get(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(get(GL_BLEND_DST_RGB), GL_ZERO);
    // Ends the second round in the same order as the first, which leaves the caller's state in
    // force.
    _device->SaveInternalState();
    _device->LoadExternalState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, DepthClearTurnsDepthWritesOn)
{
    GpuResourceConfiguration const resources = Targets();
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.depthWriting = false;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->SetConfiguration(id, resources);
    // Starts as true so that a query that failed to write could not satisfy the check for false.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_FALSE(mask);
    // GL lets a depth clear write only while the depth mask is on. The configuration switched it
    // off, so the device has to open it or the clear would do nothing.
    _device->Clear(resources.renderTargets.colorTargets[0], resources.renderTargets.depthStencilTarget, 1.0f);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    // The id and resources are the ones already in force, yet the call must not be skipped: the
    // clear has changed state that the configuration owns.
    _device->SetConfiguration(id, resources); // applied again: writes off
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_FALSE(mask);
}

TEST_F(DeviceTest, AViewportOfItsOwnIsAppliedWithTheSameTargets)
{
    GpuResourceConfiguration const resources = Targets();
    GpuResourceConfiguration halved = resources;
    halved.viewPort = ViewPort::CreateNormalizedViewPort(0, 0, 0.5, 0.5);
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->SetConfiguration(id, resources);
    // Configuration and targets are unchanged, so a device that compared just those would skip the
    // call and keep the full viewport.
    _device->SetConfiguration(id, halved);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], static_cast<GLint>(kSide / 2));
}

TEST_F(DeviceTest, OnlyWritesOfDepthTurnDepthWritesOn)
{
    GpuResourceConfiguration const resources = Targets();
    // Targets of its own, so that source and destination of a copy are different images.
    GpuResourceConfiguration const other = Targets(); // sources of the copies
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.depthWriting = false;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    auto const depthMask = [] {
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        return mask == GL_TRUE;
    };
    for (TargetWrite const& c : TargetWrites(*_device, resources, other))
    {
        SCOPED_TRACE(c.what);
        _device->SetConfiguration(id, resources);
        // Makes sure that each write starts with the mask off; without this a mask left open by
        // the write before would hide the result.
        ASSERT_FALSE(depthMask());
        c.run();
        // Writes of colour or stencil alone must leave the mask off, as opening it without need
        // would make the configuration be applied again for nothing.
        EXPECT_EQ(depthMask(), c.depth);
        _device->SetConfiguration(id, resources); // applied again where the write changed it
        EXPECT_FALSE(depthMask());
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, OnlyWritesOfStencilOpenTheStencilWriteMask)
{
    GpuResourceConfiguration resources = Targets();
    GpuResourceConfiguration const other = Targets(); // sources of the copies
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.frontStencilFunction = gpu.dynamicState.backStencilFunction = 3; // equal
    // Differs from a full mask, so it shows whether the configuration's own value or an opened one
    // is in force.
    gpu.dynamicState.stencilReadMask = 0x0F;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    // Keeps the low eight bits, as GL may report a mask of all ones in 32 bits while the test
    // deals with eight-bit stencil values.
    auto const get = [](GLenum what) {
        GLint value = 0;
        glGetIntegerv(what, &value);
        return static_cast<GLuint>(value) & 0xFFu;
    };
    // Grows with each use, so no two calls pass the same reference and the stencil function has to
    // be sent each time. The six writes use 1 to 12, two per round.
    std::uint32_t reference = 1;
    for (TargetWrite const& c : TargetWrites(*_device, resources, other))
    {
        SCOPED_TRACE(c.what);
        resources.stencilReference = reference++;
        _device->SetConfiguration(id, resources);
        ASSERT_EQ(get(GL_STENCIL_VALUE_MASK), 0x0Fu);
        // A half-open mask tells the two outcomes apart: a write of stencil must raise it to 0xFF,
        // while the others must leave 0x0F.
        glStencilMask(0x0F); // what another renderer left behind
        c.run();
        EXPECT_EQ(get(GL_STENCIL_WRITEMASK), c.stencil ? 0xFFu : 0x0Fu);
        // The configuration is applied again after an opening write, so its own read mask is back in the
        // stencil function sent with the next reference.
        resources.stencilReference = reference++;
        _device->SetConfiguration(id, resources);
        EXPECT_EQ(get(GL_STENCIL_VALUE_MASK), 0x0Fu);
        // The counter has already moved on, so the reference just sent is one less.
        EXPECT_EQ(get(GL_STENCIL_REF), reference - 1);
    }
    // Back to GL's initial value of all ones, so the mask changed by hand does not limit later
    // stencil writes.
    glStencilMask(0xFFFFFFFFu);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Checks by drawing that the cleared value lands in the stencil buffer: the quad appears only
// where the reference equals it.
TEST_F(DeviceTest, StencilClearsWriteTheValueTheStencilTestReads)
{
    GpuResourceConfiguration resources = Targets();
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    ImageResourceId const depth = resources.renderTargets.depthStencilTarget;
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.depthFunction = 0;                                               // no depth test
    gpu.dynamicState.frontStencilFunction = gpu.dynamicState.backStencilFunction = 3; // equal
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    VertexBufferId const quad = Quad(-1, 1, 0, Rgba{0, 255, 0, 255});
    struct Case
    {
        char const* what;
        std::function<void()> clear;
        std::uint32_t reference;
        bool drawn;
    } const cases[] = {
        {"depth and stencil clear to 7, reference 7",
         [&] { _device->Clear(colour, depth, 1.0f, std::uint8_t{7}); }, 7, true},
        {"depth and stencil clear to 7, reference 5",
         [&] { _device->Clear(colour, depth, 1.0f, std::uint8_t{7}); }, 5, false},
        {"stencil clear to 5, reference 5", [&] { _device->Clear(colour, depth, std::uint8_t{5}); }, 5, true},
        {"stencil clear to 5, reference 7", [&] { _device->Clear(colour, depth, std::uint8_t{5}); }, 7,
         false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Sets the stencil to 0, which no case uses as reference. Otherwise the value from the
        // case before could stand in for a clear that did nothing.
        _device->Clear(colour, depth, 1.0f, std::uint8_t{0});
        c.clear();
        // Black is the answer for a quad that was rejected, so the green of an earlier case has to
        // go before the draw.
        _device->Clear(colour, 0, 0, 0, 1);
        resources.stencilReference = c.reference;
        _device->SetConfiguration(id, resources);
        _device->Draw(quad, 0, 6);
        EXPECT_EQ(At(Read(colour), 4, 4), c.drawn ? (Rgba{0, 255, 0, 255}) : (Rgba{0, 0, 0, 255}));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DeviceDebugEventsTest, EventsOfTheDeviceBracketGlDebugGroups)
{
    // Declared before the device and therefore destroyed after it, so the context still exists
    // when the device goes.
    HeadlessGlContext gl;
    if (!gl.Problem().empty())
        GTEST_SKIP() << gl.Problem();
    if (glewIsSupported("GL_KHR_debug") != GL_TRUE)
        GTEST_SKIP() << "no GL_KHR_debug";
    DebugConfiguration debug;
    debug.level = 2;
    auto device = TrevSDK::Rendering::Ogl2::CreateDevice(debug, false);
    ASSERT_TRUE(device->Validate());
    DebugInfo info;
    info.label = "Frame";
    DebugInfoId const id = device->CreateDebugInfo(info);
    auto const depth = [] {
        GLint value = 0;
        glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &value);
        return value;
    };
    // Compared as a difference, because GL counts the default group too and the depth is not 0
    // even without events.
    GLint const outside = depth();
    device->BeginDebugEvent(id);
    EXPECT_EQ(depth(), outside + 1);
    device->EndDebugEvent();
    EXPECT_EQ(depth(), outside);
}

TEST_F(DeviceTest, DeadIdsGiveEmptyAnswers)
{
    ShaderResourceId const shader = FlatShader();
    // The id is kept beyond the life of its shader, to see how later calls treat it.
    _device->DestroyShader(shader);
    GpuConfiguration gpu;
    gpu.shader = shader;
    gpu.depthTargetBound = true;
    EXPECT_FALSE(_device->CreateConfiguration(gpu).IsValid());
    ShaderReflectionInfo const reflection = _device->GetShaderReflectionInfo(shader);
    EXPECT_EQ(reflection.vertexDescription.Value(), 0u);
    // This id was not created here. Setting and destroying it must pass quietly, which the GL
    // error check at the end confirms.
    _device->SetConfiguration(GpuConfigurationId::Make(7, 0), GpuResourceConfiguration());
    _device->DestroyConfiguration(GpuConfigurationId::Make(7, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, TheDestroyedCurrentConfigurationAppliesNoResourcesAfterwards)
{
    GpuResourceConfiguration const resources = Targets();
    GpuResourceConfiguration halved = resources;
    halved.viewPort = ViewPort::CreateNormalizedViewPort(0, 0, 0.5, 0.5);
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    _device->SetConfiguration(id, resources);
    GLint viewport[4] = {};
    // Once the current one is destroyed, its id is dead: neither its state nor the resources are applied.
    _device->DestroyConfiguration(id);
    // The halved viewport would show up as a width of kSide / 2 if the resources were applied in
    // spite of the dead id.
    _device->SetConfiguration(id, halved);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], static_cast<GLint>(kSide));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, DisposeLeavesAnUnsupportedDevice)
{
    _device->SaveExternalState();
    _device->SaveExternalState(); // the four state infos are made once
    // The debug infos for saving and loading state are numbered from 0, so number 3 is the last of
    // the four. An empty label at 4 shows that the second save made no further ones.
    EXPECT_EQ(_device->GetDebugInfo(DebugInfoId::Make(4, 0)).label, "");
    EXPECT_EQ(_device->GetDebugInfo(DebugInfoId::Make(3, 0)).label, "LoadExternalState");
    _device->Dispose();
    EXPECT_FALSE(_device->Validate());
    EXPECT_FALSE(_device->IsSupported());
    // Blending serves as a marker: a load that still acted on GL could switch it off.
    glEnable(GL_BLEND);
    _device->LoadExternalState(); // nothing happens
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    // Nor does a save, which would unbind the caller's framebuffer.
    GLuint framebuffer = 0;
    // Stands for a framebuffer of the caller. It has to be bound here, as a save that still worked
    // would replace this binding.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    _device->SaveExternalState();
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(framebuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

TEST(DeviceCreationTest, WithoutAContextTheDeviceIsUnsupported)
{
    // Starts as true, so the final check can pass only if the thread has run and stored its
    // answer.
    bool valid = true;
    // A GL context is current for one thread at a time, so a new thread starts without one even if
    // the main thread has its own. The join ends the thread before valid is read, which is what
    // makes the capture by reference sound.
    std::thread([&] {
        valid = TrevSDK::Rendering::Ogl2::CreateDevice(DebugConfiguration(), false)->Validate();
    }).join();
    EXPECT_FALSE(valid);
}

TEST(DeviceCreationTest, AnOwnContextWorksAlone)
{
    // The device has to open a context by itself here, which needs an X display; without one the
    // test is skipped rather than failed.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    auto device = TrevSDK::Rendering::Ogl2::CreateDevice(DebugConfiguration(), true);
    ASSERT_TRUE(device->Validate());
    KeepGlDriverLoaded();
    RenderTargetResourceDescription colour;
    colour.size = Size{2, 2};
    ImageResourceId const target = device->CreateRenderTargetResource(colour);
    device->Clear(target, 0, 1, 0, 1);
    std::array<Rgba, 4> pixels{};
    // Describes memory owned by the test: four pixels for a target of 2 x 2, which
    // ExtractImageData fills through the pointer.
    ImageDescription read;
    read.size = Size{2, 2};
    read.rowOrder = 1;
    read.data = pixels.data();
    device->ExtractImageData(target, read);
    // The clear gives the whole target one colour, so the last pixel answers for it and the order
    // of the rows makes no difference.
    EXPECT_EQ(pixels[3], (Rgba{0, 255, 0, 255}));
}

} // namespace
