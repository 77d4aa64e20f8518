/*
 * Builds small GLSL 1.20 programs through the shader manager and checks what it reflects from
 * them, what it reports and what it releases. Uniform names carry the layout: a buffer name, the
 * stage, an optional buffer slot and a register, or a sampler slot. CreateShaderProgram() gives an
 * id, and FindShaderData() turns it into GL names and reflection, which the tests compare with
 * fixed values and with GL's own answers. A null logger keeps failures silent.
 */
#include "rendering/ogl2/ShaderManager.h"

#include "HeadlessGlContext.h"
#include "RecordingLogger.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using TrevSDK::Rendering::DebugConfiguration;
using TrevSDK::Rendering::LogType;
using TrevSDK::Rendering::ShaderResourceId;
using TrevSDK::Rendering::ShaderSources;
using TrevSDK::Rendering::StringId;
using TrevSDK::Rendering::Ogl2::ShaderManager;
using TrevOgl2Test::RecordingLogger;

// Vertex stage with three emulated buffers (one named with its slot), an array, and a sampler in slot 1.
constexpr char const* kReflectedVs = R"(#version 120
attribute vec3 position0;
attribute vec4 color0;
uniform mat4 Object_vs_cb0_r0;
uniform vec4 Camera_vs_r0;
uniform vec4 Light_vs_r0;
uniform vec4 Lights_vs_r2[3];
uniform vec3 Odd_vs_r0;
uniform vec4 Mixed_vs_cb2_r0;
uniform vec4 Mixed_vs_cb5_r1;
uniform sampler2D Height_vs_s1;
varying vec4 shade;
void main()
{
    vec4 h = texture2D(Height_vs_s1, position0.xy);
    gl_Position = Object_vs_cb0_r0 * vec4(position0, 1.0) + Camera_vs_r0 + Light_vs_r0 + h;
    shade = color0 + Lights_vs_r2[0] + Lights_vs_r2[2] + vec4(Odd_vs_r0, 0.0) + Mixed_vs_cb2_r0 + Mixed_vs_cb5_r1;
}
)";

// Pixel stage with two samplers and a buffer; the samplers of other types, named like constants, are neither.
constexpr char const* kReflectedPs = R"(#version 120
uniform sampler2D Diffuse_ps_s3;
uniform sampler2D Mask_ps_s1;
uniform vec4 Tint_ps_r0;
uniform sampler1D Ramp_ps_r1;
uniform sampler2DShadow Depth_ps_r2;
varying vec4 shade;
void main()
{
    gl_FragColor = shade * texture2D(Diffuse_ps_s3, vec2(0.5)) * texture2D(Mask_ps_s1, vec2(0.5)) + Tint_ps_r0 +
                   texture1D(Ramp_ps_r1, 0.5) + shadow2D(Depth_ps_r2, vec3(0.5));
}
)";

// Has no uniforms or inputs, so whatever is reflected or reported comes from the vertex stage
// under test.
constexpr char const* kPlainPs = R"(#version 120
void main() { gl_FragColor = vec4(1.0); }
)";

ShaderSources Sources(std::string vs, std::string ps, std::string third = "")
{
    ShaderSources sources;
    sources.vertexSource = std::move(vs);
    sources.pixelSource = std::move(ps);
    // Left empty by default; the reflection test passes "x" and expects the first flag alone to be
    // set.
    sources.renderTargetNames[0] = std::move(third);
    return sources;
}

// The attributes have to appear in `sum`, because a linker may drop unused ones and they would
// then not be reflected. `sum` must be a vec4, so shorter attributes are padded by the caller.
std::string VertexStageReading(std::string const& attributes, std::string const& sum)
{
    return "#version 120\n" + attributes + "void main() { gl_Position = " + sum + "; }\n";
}

class ShaderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        // Comes after the skip, so the manager is not made without a context.
        _shaders = std::make_unique<ShaderManager>(DebugConfiguration());
    }
    // Members are destroyed in reverse order, so the manager releases its programs while this
    // context still exists. Keep it declared first.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    std::unique_ptr<ShaderManager> _shaders;
    RecordingLogger _logger;
};

TEST_F(ShaderManagerTest, ReflectsBuffersArraysAndSamplers)
{
    ShaderResourceId const id = _shaders->CreateShaderProgram(Sources(kReflectedVs, kReflectedPs, "x"), &_logger);
    ASSERT_TRUE(id.IsValid()) << (_logger.lines.empty() ? "" : _logger.lines[0].second);
    EXPECT_TRUE(_logger.lines.empty());
    ShaderManager::ShaderData const* data = _shaders->FindShaderData(id);
    ASSERT_NE(data, nullptr);
    auto const& r = data->reflection;
    // One byte per kind of attribute: position0 gives 1 in the lowest byte and color0 gives 1 in
    // the highest.
    EXPECT_EQ(r.vertexDescription.Value(), 0x1000001u);
    EXPECT_EQ(r.flags, (std::array<bool, 4>{true, false, false, false}));

    // Object keeps its slot 0; Camera, Light, Lights and Odd follow in name order.
    struct Slot { std::size_t slot; char const* name; std::uint32_t size; std::size_t constants; };
    // Mixed names both cb2 and cb5 but is one buffer in slot 2, with two constants. The unnumbered
    // buffers fill the free slots around it: 1, 3, 4 and 5. Size adds up the constants' bytes
    // rather than reaching to the last register: Lights is 3 x 16 = 48 although it starts at
    // offset 32. A vec3 such as Odd is listed but adds 0.
    for (Slot s : {Slot{0, "Object", 64, 1}, Slot{1, "Camera", 16, 1}, Slot{2, "Mixed", 32, 2}, Slot{3, "Light", 16, 1},
                   Slot{4, "Lights", 48, 1}, Slot{5, "Odd", 0, 1}})
    {
        EXPECT_EQ(r.vertexStage.constantBuffers[s.slot].name, StringId(s.name)) << s.name;
        EXPECT_EQ(r.vertexStage.constantBuffers[s.slot].size, s.size) << s.name;
        EXPECT_EQ(r.vertexStageConstants[s.slot].size(), s.constants) << s.name;
    }
    // The array is listed under its bare name, with element 0's location and its length.
    auto const& lights = r.vertexStageConstants[4][0];
    // GL reports an array uniform as "Lights_vs_r2[0]", so the manager has to strip the suffix for
    // the name and keep the location.
    EXPECT_EQ(lights.location, glGetUniformLocation(data->program, "Lights_vs_r2[0]"));
    EXPECT_EQ(lights.count, 3);
    // Offsets are the register times 16 bytes: r2 gives 32 here, and r1 of Mixed gives 16 below.
    EXPECT_EQ(lights.offset, 32u);
    EXPECT_EQ(r.vertexStageConstants[2][1].offset, 16u);
    EXPECT_EQ(r.pixelStage.constantBuffers[0].name, StringId("Tint"));
    // Ramp and Depth have register names like constants; had either counted as a buffer, it would
    // have taken this slot.
    EXPECT_EQ(r.pixelStage.constantBuffers[1].name, StringId());

    // Samplers read unit 2 x slot + 1 in the vertex stage and 2 x slot + 2 in the pixel stage.
    EXPECT_EQ(r.vertexStage.samplers[1], StringId("Height"));
    EXPECT_EQ(r.pixelStage.samplers[3], StringId("Diffuse"));
    EXPECT_EQ(r.pixelStage.samplers[1], StringId("Mask"));
    struct Unit { char const* uniform; GLint unit; };
    // Slot 1 is used in both stages without a clash: Height gets 2 x 1 + 1 = 3 and Mask 2 x 1 + 2
    // = 4. Diffuse, in slot 3, gets 2 x 3 + 2 = 8.
    for (Unit u : {Unit{"Height_vs_s1", 3}, Unit{"Mask_ps_s1", 4}, Unit{"Diffuse_ps_s3", 8}})
    {
        GLint unit = -1;
        // Reads the value stored in the program itself, so the program need not be current.
        glGetUniformiv(data->program, glGetUniformLocation(data->program, u.uniform), &unit);
        EXPECT_EQ(unit, u.unit) << u.uniform;
    }
    // Attributes sit at 4 x set + kind; no program is left current.
    EXPECT_EQ(glGetAttribLocation(data->program, "position0"), 0);
    EXPECT_EQ(glGetAttribLocation(data->program, "color0"), 3);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ShaderManagerTest, AttributeCountsAreTheHighestSetPlusOne)
{
    // `description` packs the counts by byte, from the lowest: position, normal, texCoord, color.
    // A count is the highest set plus one, even when lower sets are absent: texCoord1 alone gives
    // 2, so the first case is 0x00020001.
    struct Case { char const* attributes; char const* sum; std::uint32_t description; };
    Case const cases[] = {
        {"attribute vec4 position0; attribute vec2 texCoord1;\n", "position0 + vec4(texCoord1, 0.0, 0.0)", 0x00020001u},
        {"attribute vec4 position0; attribute vec3 normal2; attribute vec4 color3;\n",
         "position0 + vec4(normal2, 0.0) + color3", 0x04000301u},
    };
    for (Case const& c : cases)
    {
        ShaderResourceId const id =
            _shaders->CreateShaderProgram(Sources(VertexStageReading(c.attributes, c.sum), kPlainPs), &_logger);
        ASSERT_TRUE(id.IsValid()) << c.attributes;
        auto const* data = _shaders->FindShaderData(id);
        EXPECT_EQ(data->reflection.vertexDescription.Value(), c.description) << c.attributes;
        // Set 3 still fits below 16 attributes: colour 3 sits at location 15.
        if (c.description >> 24 == 4)
        {
            // 4 x 3 + 3 = 15. The first case has no color3, and GL would answer -1 for it, hence
            // the condition.
            EXPECT_EQ(glGetAttribLocation(data->program, "color3"), 15);
        }
    }
}

TEST_F(ShaderManagerTest, UnknownAttributesAreReportedAndNotCounted)
{
    ShaderResourceId const id = _shaders->CreateShaderProgram(
        Sources(VertexStageReading("attribute vec4 position0; attribute vec4 position8;\n", "position0 + position8"),
                kPlainPs),
        &_logger);
    // An attribute with an unknown name is no failure: the program links and gets a valid id, and
    // the report is the sole sign of it.
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(_shaders->FindShaderData(id)->reflection.vertexDescription.Value(), 1u);
    ASSERT_EQ(_logger.lines.size(), 1u);
    EXPECT_EQ(_logger.lines[0].second, "Unknown vertex attribute : position8");
}

TEST_F(ShaderManagerTest, BrokenStagesAndLinksGiveTheInvalidIdWithTheirLogs)
{
    // Both stages are compiled, so both logs are reported.
    EXPECT_FALSE(_shaders->CreateShaderProgram(Sources("#version 120\nvoid main() { nonsense; }\n",
                                                       "#version 120\nvoid main() { more nonsense; }\n"),
                                               &_logger)
                     .IsValid());
    // Fatal, because the lines are indexed next.
    ASSERT_EQ(_logger.lines.size(), 2u);
    EXPECT_EQ(_logger.lines[0].first, LogType::Error);
    EXPECT_FALSE(_logger.lines[0].second.empty());

    // The pixel stage calls a function that no stage defines: the stages compile, the link fails.
    _logger.lines.clear();
    // A declaration without a body is enough for the compiler, so the missing function is noticed
    // at the link and gives one report instead of two.
    EXPECT_FALSE(_shaders->CreateShaderProgram(
                             Sources(VertexStageReading("attribute vec4 position0;\n", "position0"),
                                     "#version 120\nvec4 Missing();\nvoid main() { gl_FragColor = Missing(); }\n"),
                             &_logger)
                     .IsValid());
    EXPECT_EQ(_logger.lines.size(), 1u);
    // Without a logger, failures are silent.
    EXPECT_FALSE(_shaders->CreateShaderProgram(Sources("broken", "broken"), nullptr).IsValid());
    // A good vertex stage beside a broken pixel stage is deleted too.
    EXPECT_FALSE(
        _shaders
            ->CreateShaderProgram(
                Sources(VertexStageReading("attribute vec4 position0;\n", "position0"), "broken"), nullptr)
            .IsValid());
    // Nothing of the failures is left: no shader and no program among the first names GL handed out.
    for (GLuint name = 1; name < 32; ++name)
    {
        // Shaders and programs share one set of names, so each name is tested as both. The context
        // is new for this test, so a leftover object would be expected among the low names.
        EXPECT_FALSE(glIsShader(name)) << name;
        EXPECT_FALSE(glIsProgram(name)) << name;
    }
}

TEST_F(ShaderManagerTest, DestroyedAndClearedShadersAreGone)
{
    auto const sources = Sources(VertexStageReading("attribute vec4 position0;\n", "position0"), kPlainPs);
    ShaderResourceId const first = _shaders->CreateShaderProgram(sources, nullptr);
    ShaderResourceId const second = _shaders->CreateShaderProgram(sources, nullptr);
    // The GL names are copied out first, since the shader data can no longer be looked up once the
    // id is destroyed.
    GLuint const program = _shaders->FindShaderData(first)->program;
    GLuint const stages[2] = {_shaders->FindShaderData(first)->vertexShader,
                              _shaders->FindShaderData(first)->pixelShader};
    _shaders->DestroyShaderProgram(first);
    EXPECT_EQ(_shaders->FindShaderData(first), nullptr);
    // GL keeps a deleted program alive while it is current, and a deleted shader while it is
    // attached. These checks therefore also show that nothing still holds them.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(stages[0]));
    EXPECT_FALSE(glIsShader(stages[1]));
    _shaders->DestroyShaderProgram(first); // stale: ignored
    _shaders->DestroyShaderProgram(ShaderResourceId::Invalid());
    // An id this manager never handed out is answered with null, like a destroyed one.
    EXPECT_EQ(_shaders->FindShaderData(ShaderResourceId::Make(99, 0)), nullptr);
    GLuint const secondProgram = _shaders->FindShaderData(second)->program;
    _shaders->Clear();
    EXPECT_EQ(_shaders->FindShaderData(second), nullptr);
    EXPECT_FALSE(glIsProgram(secondProgram));
    // The manager's end releases what it still holds.
    ShaderResourceId const third = _shaders->CreateShaderProgram(sources, nullptr);
    GLuint const thirdProgram = _shaders->FindShaderData(third)->program;
    // Confirms that the program exists beforehand; otherwise the last check would pass without
    // showing any release.
    ASSERT_TRUE(glIsProgram(thirdProgram));
    // `_gl` is still alive here, so the destructor can delete the GL objects.
    _shaders.reset();
    EXPECT_FALSE(glIsProgram(thirdProgram));
}

} // namespace
