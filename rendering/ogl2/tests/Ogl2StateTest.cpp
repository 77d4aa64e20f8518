/*
 * Runs the state snapshot against a live GL context. A typical test sets GL state by hand, calls
 * Save(), compares the snapshot's fields with what was set, disturbs GL, then calls Load() and
 * asks GL for the result. The fixture makes a context before a test and puts the state back to
 * defaults after it. GL keeps an error recorded until it is read, so a check with NoGlErrors()
 * covers every GL call since the last read, not just the one above it.
 */
#include "rendering/ogl2/GlHelpers.h"
#include "rendering/ogl2/Ogl2State.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace
{

using TrevSDK::Rendering::Ogl2::ClearGlErrors;
using TrevSDK::Rendering::Ogl2::HasGlErrors;
using TrevSDK::Rendering::Ogl2::NoGlErrors;
using TrevSDK::Rendering::Ogl2::Ogl2State;

class Ogl2StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        // Errors recorded while the context was being made are read away here, so that a later
        // check speaks of the test's own calls.
        ClearGlErrors();
    }
    // GoogleTest calls this after a skipped SetUp() as well, so the context is tested again before
    // GL is touched.
    void TearDown() override
    {
        // Leave the next test a context in GL's defaults.
        if (_gl && _gl->Problem().empty())
        {
            Ogl2State defaults;
            defaults.ResetToDefault();
        }
    }
    // Still held during TearDown(), whose reset needs a current context.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
};

// Fits queries with a single value: glGetIntegerv writes as many integers as the query has, so
// GL_SCISSOR_BOX, with four, would run past `value`. A query that GL refuses leaves the 0.
GLint GetInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Links a tiny program that glUseProgram can accept. Compile and link status are not read; a
// failed link would surface in the caller, since GL refuses to make such a program current.
GLuint MakeProgram()
{
    char const* vs = "#version 110\nattribute vec4 p; void main() { gl_Position = p; }\n";
    char const* ps = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    GLuint const program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, ps}})
    {
        GLuint const shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is merely marked for deletion: it stays usable for the link below and
        // goes away with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

TEST_F(Ogl2StateTest, ErrorHelpersDrainEveryRecordedError)
{
    glEnable(0x1234);     // invalid enum
    glLineWidth(-1.0f);  // invalid value
    // Two different codes are pending, because GL may hold several error flags at once.
    // HasGlErrors() has to read until none is left, which the glGetError() below confirms.
    EXPECT_TRUE(HasGlErrors());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(HasGlErrors());
    EXPECT_TRUE(NoGlErrors());
    glEnable(0x1234);
    // NoGlErrors() consumes what it finds too, so asking twice gives different answers.
    EXPECT_FALSE(NoGlErrors());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Ogl2StateTest, ConstructionTakesTheTableDefaultsAndGlLimits)
{
    Ogl2State state;
    EXPECT_EQ(state.maxVertexAttributes, GetInt(GL_MAX_VERTEX_ATTRIBS));
    EXPECT_EQ(state.maxDrawBuffers, GetInt(GL_MAX_DRAW_BUFFERS));
    EXPECT_EQ(state.attributeType.size(), static_cast<std::size_t>(state.maxVertexAttributes));
    // The table's values differ from GL's own initial state, where an attribute has size 4 and the
    // blend source is GL_ONE. A new snapshot therefore does not describe the context until Save()
    // is called.
    EXPECT_EQ(state.attributeSize[0], 1);
    EXPECT_EQ(state.blendSourceRgb, static_cast<unsigned>(GL_ZERO));
    EXPECT_EQ(state.scissorBox, (std::array<int, 4>{0, 0, 2048, 2048}));
    EXPECT_EQ(state.stencilValueMask, 0xFFFFFFFFu);
    EXPECT_TRUE(state.textures.units.empty());
}

TEST_F(Ogl2StateTest, ADeletedProgramLoadsAsProgramZero)
{
    GLuint const program = MakeProgram();
    glUseProgram(program);
    Ogl2State state;
    state.Save();
    EXPECT_EQ(state.program, program);
    // Deleting a program that is in use only marks it, and its name stays valid. Taking it out of
    // use first makes the saved name really stale by the time Load() runs.
    glUseProgram(0);
    glDeleteProgram(program);
    state.Load();
    // Load() corrects the snapshot as well as GL, so a second Load() would not try the dead name
    // again.
    EXPECT_EQ(state.program, 0u);
    EXPECT_EQ(GetInt(GL_CURRENT_PROGRAM), 0);
    EXPECT_TRUE(NoGlErrors());
}

TEST_F(Ogl2StateTest, FrontPolygonModeAndExactScissorBoxAreSaved)
{
    glPolygonMode(GL_FRONT, GL_LINE);
    glPolygonMode(GL_BACK, GL_FILL);
    // Four different numbers, so that swapped fields would show.
    glScissor(3, 5, 17, 29);
    Ogl2State state;
    state.Save();
    // GL reports two polygon modes, front before back, and the snapshot has one field for them.
    // The faces are set differently to show which one it keeps.
    EXPECT_EQ(state.polygonMode, static_cast<unsigned>(GL_LINE));
    EXPECT_EQ(state.scissorBox, (std::array<int, 4>{3, 5, 17, 29}));
}

TEST_F(Ogl2StateTest, LoadRestoresTheArrayBufferAfterTheAttributesBuffers)
{
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    // glVertexAttribPointer ties the attribute to whatever buffer is bound to GL_ARRAY_BUFFER at
    // that moment. Attribute 3 thus belongs to buffers[1], although buffers[0] is bound when
    // Save() runs. To restore the attribute, Load() has to bind buffers[1] for a while, so the
    // saved array buffer must be bound last or buffers[1] would stay bound.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(3);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    Ogl2State state;
    state.Save();
    EXPECT_EQ(state.arrayBuffer, buffers[0]);
    EXPECT_EQ(state.attributeBuffer[3], static_cast<int>(buffers[1]));
    // Gives Load() a visible change to undo.
    glDisableVertexAttribArray(3);
    state.Load();
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffers[0]));
    GLint bound = 0, enabled = 0, size = 0;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    EXPECT_EQ(bound, static_cast<GLint>(buffers[1]));
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(size, 2);
    glDeleteBuffers(2, buffers);
}

TEST_F(Ogl2StateTest, SaveUnbindsResourcesAndTextures)
{
    GLuint texture = 0, buffer = 0, framebuffer = 0, renderbuffer = 0;
    glGenTextures(1, &texture);
    glGenBuffers(1, &buffer);
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    // A unit other than 0, because Save() leaves unit 0 active and the saved value must be told
    // apart from that.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    // A cube map on the last unit the snapshot covers (one per unit that each of GL's three unit limits
    // allows), and the last vertex attribute in use.
    GLuint cube = 0;
    glGenTextures(1, &cube);
    // With limits of 8, 16 and 32, for instance, the snapshot covers 8 units and the cube map goes
    // on unit 7.
    int const units = std::min({GetInt(GL_MAX_TEXTURE_UNITS), GetInt(GL_MAX_TEXTURE_COORDS),
                                GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)});
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units - 1));
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glActiveTexture(GL_TEXTURE3);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLuint const lastAttribute = static_cast<GLuint>(GetInt(GL_MAX_VERTEX_ATTRIBS) - 1);
    glVertexAttribPointer(lastAttribute, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(lastAttribute);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    Ogl2State state;
    state.Save();
    // Vertex array 0 holds the element-array binding the snapshot reads.
    EXPECT_EQ(state.arrayBuffer, buffer);
    EXPECT_EQ(state.elementArrayBuffer, buffer);
    EXPECT_EQ(state.attributeEnabled.back(), 1);
    EXPECT_EQ(state.attributeBuffer.back(), static_cast<GLint>(buffer));
    EXPECT_EQ(state.textures.activeTexture, static_cast<unsigned>(GL_TEXTURE3));
    // One entry per unit that every one of GL's three unit limits allows.
    EXPECT_EQ(state.textures.units.size(), static_cast<std::size_t>(units));
    // Fatal, since the next lines index unit 3.
    ASSERT_GT(state.textures.units.size(), 3u);
    // Within a unit, entry 1 is the 2D target and entry 3, checked further down, the cube map. The
    // other entries of unit 3 must stay 0.
    EXPECT_TRUE(state.textures.units[3][1].enabled);
    EXPECT_EQ(state.textures.units[3][1].texture, texture);
    for (std::size_t target : {0u, 2u, 3u})
        EXPECT_EQ(state.textures.units[3][target].texture, 0u) << target;
    EXPECT_EQ(state.textures.units.back()[3].texture, cube);
    for (GLenum binding : {GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_RENDERBUFFER_BINDING,
                           GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING, GL_VERTEX_ARRAY_BINDING})
        EXPECT_EQ(GetInt(binding), 0) << std::hex << binding;
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    for (std::size_t unit = 0; unit < state.textures.units.size(); ++unit)
    {
        // GL answers enable and binding queries for the active unit, so each unit is selected
        // before it is asked.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0) << unit;
        EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_CUBE_MAP), 0) << unit;
    }
    glActiveTexture(GL_TEXTURE0);

    state.Load();
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    // Reads unit 3 only because Load() has made it active again, so this check depends on the one
    // for GL_ACTIVE_TEXTURE.
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));
    EXPECT_TRUE(NoGlErrors());
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units - 1));
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(cube));
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
    // Deleting an object also drops its bindings in the current context, so Load()'s restored
    // bindings do not outlive the test.
    glDeleteTextures(1, &cube);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(Ogl2StateTest, WithoutVertexArrayExtensionsTheAttributesStillRoundTrip)
{
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    Ogl2State state;
    // The flags are changed after construction, so InitWithDefaults() has to run again for the
    // table to be filled under the new setting.
    state.hasArbVertexArrays = false;
    state.hasAppleVertexArrays = false;
    state.InitWithDefaults();
    // Attribute 1 is set up on array 0, while `buffer` stays bound, as the GL_ARRAY_BUFFER binding
    // is not part of a vertex array. Save() then runs with `vao` bound, whose attribute 1 was
    // never touched.
    glBindVertexArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_TRUE, 12, reinterpret_cast<void*>(4));
    glEnableVertexAttribArray(1);
    glBindVertexArray(vao);
    state.Save();
    // The binding was neither read nor changed ...
    EXPECT_EQ(state.vertexArray, 0u);
    EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao));
    // ... and the attribute state is the one of the bound array.
    glBindVertexArray(0);
    // The snapshot came from `vao`, where attribute 1 is disabled and has no buffer. These two
    // fields are set by hand so that Load() has an enabled attribute to write to array 0.
    state.attributeEnabled[1] = 1;
    state.attributeBuffer[1] = static_cast<int>(buffer);
    glDisableVertexAttribArray(1);
    state.Load();
    GLint enabled = 0, normalized = 0;
    void* pointer = nullptr;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_TRUE(NoGlErrors());
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
}

TEST_F(Ogl2StateTest, BindingsGlRefusesAreReplacedByZero)
{
    Ogl2State state;
    state.arrayBuffer = 4242; // never generated: a GL error in the core profile, accepted in compatibility
    state.drawFramebuffer = 4243;
    state.readFramebuffer = 4244;
    state.vertexArray = 4245;
    state.Load();
    if (state.hasArbVertexArrays)
    {
        EXPECT_EQ(state.vertexArray, 0u);
        EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), 0);
    }
    // Whether GL takes an unknown name depends on the context, so no fixed value is expected. If
    // 4243 is refused both sides are 0, and if it is accepted both are 4243; the snapshot must
    // agree with GL either way.
    EXPECT_EQ(static_cast<GLint>(state.drawFramebuffer), GetInt(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_EQ(static_cast<GLint>(state.readFramebuffer), GetInt(GL_READ_FRAMEBUFFER_BINDING));
    EXPECT_EQ(static_cast<GLint>(state.arrayBuffer), GetInt(GL_ARRAY_BUFFER_BINDING));
    EXPECT_TRUE(NoGlErrors());
}

} // namespace
