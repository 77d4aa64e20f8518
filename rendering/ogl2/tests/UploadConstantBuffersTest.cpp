/*
 * Checks, on a real GL context, that constants kept in byte buffers arrive in the uniforms of a
 * linked program. The fixture compiles and links the two shaders below, and each test pairs
 * reflection entries (location, type, count, byte offset) with buffers bound to the same slot
 * number, runs the upload and reads the uniforms back with GL queries. Buffers hold rising
 * numbers, so a value read back tells which float it came from. Linking sets uniforms to zero, so
 * zero read back means nothing was uploaded. The program must be current while the upload runs,
 * which SetUp arranges.
 */
#include "rendering/ogl2/UploadConstantBuffers.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

using TrevSDK::Rendering::GpuResourceConfiguration;
using TrevSDK::Rendering::Ogl2::ConstantBufferManager;
using TrevSDK::Rendering::Ogl2::Ogl2ShaderConstantReflectionInfo;
using TrevSDK::Rendering::Ogl2::Ogl2ShaderReflectionInfo;
using TrevSDK::Rendering::Ogl2::UploadConstantBuffers;

// Every uniform feeds the output, so none is optimised away.
constexpr char const* kVertexShader = R"(#version 110
uniform vec4 Tint_vs_cb0_r0;
uniform mat4 World_vs_cb0_r1;
uniform vec3 Direction_vs_cb0_r5;
uniform vec4 Lights_vs_cb1_r0[2];
uniform vec4 Tail_vs_cb2_r0;
attribute vec4 position0;
varying vec4 shade;
void main()
{
    gl_Position = World_vs_cb0_r1 * position0;
    shade = Tint_vs_cb0_r0 + vec4(Direction_vs_cb0_r5, 0.0) + Lights_vs_cb1_r0[0] + Lights_vs_cb1_r0[1] + Tail_vs_cb2_r0;
}
)";

constexpr char const* kPixelShader = R"(#version 110
uniform vec4 Color_ps_cb0_r0;
varying vec4 shade;
void main()
{
    gl_FragColor = shade * Color_ps_cb0_r0;
}
)";

// A failed compile is recorded but the shader is still returned, since only the non-fatal EXPECT
// can be used in a function that returns a value. SetUp then stops at the link check.
GLuint Compile(GLenum kind, char const* source)
{
    GLuint const shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

class UploadConstantBuffersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context comes first because the GL calls below need one. When it reports a problem
        // the test is skipped and _program stays 0.
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        _pixel = Compile(GL_FRAGMENT_SHADER, kPixelShader);
        _program = glCreateProgram();
        glAttachShader(_program, _vertex);
        glAttachShader(_program, _pixel);
        glLinkProgram(_program);
        GLint ok = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        ASSERT_EQ(ok, GL_TRUE);
        glUseProgram(_program);
    }

    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp; a zero program means there are no GL objects
        // to delete.
        if (_program != 0)
        {
            // A program in use is only marked for deletion, so it is released first. The context
            // goes last because the deletions need it.
            glUseProgram(0);
            glDeleteProgram(_program);
            glDeleteShader(_vertex);
            glDeleteShader(_pixel);
        }
        _gl.reset();
    }

    // The reflection entry of a uniform that starts at 16-byte register `reg` of its buffer.
    Ogl2ShaderConstantReflectionInfo Constant(char const* name, GLenum type, int count, int reg) const
    {
        Ogl2ShaderConstantReflectionInfo info;
        info.location = glGetUniformLocation(_program, name);
        EXPECT_GE(info.location, 0) << name;
        info.type = type;
        info.count = count;
        // A register is 16 bytes, so register 5 starts at byte 80, which is float 20 of the
        // buffer.
        info.offset = 16u * static_cast<unsigned>(reg);
        return info;
    }

    // N must equal the component count of the uniform (4 for a vec4, 16 for a mat4), because GL
    // writes that many floats whatever the array holds.
    template <std::size_t N> std::array<float, N> Read(char const* name) const
    {
        std::array<float, N> values{};
        glGetUniformfv(_program, glGetUniformLocation(_program, name), values.data());
        return values;
    }

    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    GLuint _vertex = 0;
    GLuint _pixel = 0;
    GLuint _program = 0;
};

// A buffer whose float k holds `base + k`.
TrevSDK::Rendering::Id<TrevSDK::Rendering::detail::ConstantBufferTag, 32> FilledBuffer(ConstantBufferManager& buffers,
                                                                                       unsigned floats, float base)
{
    auto const id = buffers.CreateConstantBuffer(floats * 4);
    std::vector<float> values(floats);
    for (unsigned k = 0; k < floats; ++k)
        values[k] = base + static_cast<float>(k);
    buffers.UpdateConstantBuffer(id, values.data(), floats * 4);
    return id;
}

TEST_F(UploadConstantBuffersTest, EachVec4AndMat4ReadsItsRegisterOffset)
{
    ConstantBufferManager buffers;
    Ogl2ShaderReflectionInfo reflection;
    reflection.vertexStageConstants[0] = {Constant("Tint_vs_cb0_r0", GL_FLOAT_VEC4, 1, 0),
                                          Constant("World_vs_cb0_r1", GL_FLOAT_MAT4, 1, 1),
                                          Constant("Direction_vs_cb0_r5", GL_FLOAT_VEC3, 1, 5)};
    reflection.vertexStageConstants[1] = {Constant("Lights_vs_cb1_r0", GL_FLOAT_VEC4, 2, 0)};
    reflection.vertexStageConstants[2] = {Constant("Tail_vs_cb2_r0", GL_FLOAT_VEC4, 1, 0)};
    reflection.pixelStageConstants[0] = {Constant("Color_ps_cb0_r0", GL_FLOAT_VEC4, 1, 0)};

    GpuResourceConfiguration resources;
    // 24 floats fill registers 0 to 5 completely, so the size of this buffer is no reason for any
    // of its three constants to be left out.
    resources.vertexStage.constantBuffers[0] = FilledBuffer(buffers, 24, 1.0f);
    resources.vertexStage.constantBuffers[1] = FilledBuffer(buffers, 8, 100.0f);
    // Slot 2 holds only 8 bytes: its vec4 would run past the end and is not uploaded.
    resources.vertexStage.constantBuffers[2] = FilledBuffer(buffers, 2, 500.0f);
    // The pixel stage's slot 0 stays unbound (the invalid id).

    UploadConstantBuffers(reflection, resources, buffers);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(Read<4>("Tint_vs_cb0_r0"), (std::array<float, 4>{1, 2, 3, 4}));
    auto const world = Read<16>("World_vs_cb0_r1");
    // The matrix starts at register 1, float 4, which holds 1 + 4 = 5. GL returns it column by
    // column, so an unbroken run from 5 to 20 shows that it was not transposed.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(world[k], 5.0f + static_cast<float>(k)) << k;
    // Floats 20 to 22 of the buffer hold 21, 22 and 23, yet the uniform keeps its zeros: a vec3
    // entry is not uploaded.
    EXPECT_EQ(Read<3>("Direction_vs_cb0_r5"), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(Read<4>("Lights_vs_cb1_r0[0]"), (std::array<float, 4>{100, 101, 102, 103}));
    // Array elements are one register apart, so element 1 starts at float 4 of the buffer.
    EXPECT_EQ(Read<4>("Lights_vs_cb1_r0[1]"), (std::array<float, 4>{104, 105, 106, 107}));
    EXPECT_EQ(Read<4>("Tail_vs_cb2_r0"), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Read<4>("Color_ps_cb0_r0"), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(UploadConstantBuffersTest, DestroyedBufferIsSkipped)
{
    ConstantBufferManager buffers;
    Ogl2ShaderReflectionInfo reflection;
    // The index in the reflection selects the buffer slot, here 3; the cb0 in the uniform's name
    // plays no part beyond finding its location.
    reflection.pixelStageConstants[3] = {Constant("Color_ps_cb0_r0", GL_FLOAT_VEC4, 1, 0)};
    GpuResourceConfiguration resources;
    resources.pixelStage.constantBuffers[3] = FilledBuffer(buffers, 4, 7.0f);
    UploadConstantBuffers(reflection, resources, buffers);
    EXPECT_EQ(Read<4>("Color_ps_cb0_r0"), (std::array<float, 4>{7, 8, 9, 10}));

    // Zeroing the uniform wipes the 7 to 10 of the first upload, so a value found after the second
    // one could only come from the destroyed buffer, whose id is still in the configuration.
    glUniform4f(glGetUniformLocation(_program, "Color_ps_cb0_r0"), 0, 0, 0, 0);
    buffers.DestroyConstantBuffer(resources.pixelStage.constantBuffers[3]);
    UploadConstantBuffers(reflection, resources, buffers);
    EXPECT_EQ(Read<4>("Color_ps_cb0_r0"), (std::array<float, 4>{0, 0, 0, 0}));
}

} // namespace
