// The four GL state exchanges of one frame of the 3D view (save the scene graph's state, load the
// device's, and back), against the same GL queries and sets written out as plain calls.

#include "rendering/ogl2/Device.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using namespace TrevSDK::Rendering;

// What Qt Quick's scene graph usually leaves: a program, a vertex array with two attributes, blending
// for premultiplied alpha, depth off, a scissored viewport, a texture on unit 0.
struct QtQuickState
{
    // In GL the name 0 stands for no object. The constructor fills all four, so a context must be
    // current before one of these is made.
    GLuint program = 0, buffer = 0, vertexArray = 0, texture = 0;

    QtQuickState()
    {
        char const* vs = "#version 120\nattribute vec4 p; attribute vec2 t; varying vec2 c; void main() { gl_Position = p; c = t; }\n";
        char const* ps = "#version 120\nuniform sampler2D s; varying vec2 c; void main() { gl_FragColor = texture2D(s, c); }\n";
        program = glCreateProgram();
        // Both stages go through the same steps, and each shader is attached before its local name
        // goes out of scope.
        for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, ps}})
        {
            GLuint const shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // Deleting a shader that is still attached only marks it. GL keeps it until the
            // program lets go of it, so the link below still finds both stages.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glGenBuffers(1, &buffer);
        glGenVertexArrays(1, &vertexArray);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer reserves 4 by 4 texels without giving them contents. The exchange needs
        // only a texture to bind.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The new object leaves its state in force, so BM_StateExchange can start measuring
        // without a call to Apply.
        Apply();
    }

    // Can be called again at any time to put the whole state back. The vertex array is bound first
    // because it records the attribute set-up below, and the buffer before the pointers because
    // glVertexAttribPointer takes the array buffer bound at that moment.
    void Apply() const
    {
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, 1024, nullptr, GL_STATIC_DRAW);
        // With a buffer bound, the last argument is a byte offset into it. A vertex takes 16
        // bytes, two floats at offset 0 and two at offset 8, so the 1024 bytes above hold 64
        // vertices.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 800, 600);
        glViewport(0, 0, 800, 600);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
};

// Made by the first benchmark that runs and shared by the later ones.
std::unique_ptr<TrevOgl2Test::HeadlessGlContext> g_context;

// Must succeed before any GL call of a benchmark. On false the benchmark is already marked as
// skipped and the caller has only to return. A context that failed is kept, so each later
// benchmark reports the same problem instead of trying again.
bool EnsureContext(benchmark::State& state)
{
    if (!g_context)
        g_context = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
    if (!g_context->Problem().empty())
    {
        state.SkipWithError(g_context->Problem().c_str());
        return false;
    }
    return true;
}

void BM_StateExchange(benchmark::State& state)
{
    if (!EnsureContext(state))
        return;
    // Made after the context, whose GL functions it calls, and before the device, so that the
    // loop's first save meets this state.
    QtQuickState const qt;
    auto device = Ogl2::CreateDevice(DebugConfiguration(), false);
    if (!device->Validate())
    {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
    {
        // The order matters: each load takes up a state saved earlier, and the pass ends by
        // loading the external state, so that the next pass begins where this one did.
        device->SaveExternalState();
        device->LoadInternalState();
        device->SaveInternalState();
        device->LoadExternalState();
    }
    // Runs after the loop has stopped the clock. The time is that of issuing the calls, not of
    // waiting for GL to finish them.
    glFinish();
}
BENCHMARK(BM_StateExchange)->Unit(benchmark::kMicrosecond);

// The plain form: the same queries and sets, in the same order, without the snapshot objects.
struct Plain
{
    // maxAttributes must be set before the first PlainSave, which loops up to it, and PlainLoad
    // uses it to find its place in ints. PlainSave works out units itself.
    GLint maxAttributes = 0, maxDrawBuffers = 0, units = 0;
    // Values lie here in the order they were queried, without labels: the active unit, eight per
    // texture unit, the program, the vertex array, six per attribute, then the rest. PlainLoad
    // finds them by position, so a change to the order of the queries must be made there too.
    std::vector<GLint> ints;
    std::vector<GLfloat> floats;
    std::vector<void*> pointers;
};

// Runs in step with kBindings: the same index gives a target and the query for the texture bound
// to it.
constexpr GLenum kTargets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
constexpr GLenum kBindings[4] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                                 GL_TEXTURE_BINDING_CUBE_MAP};
// The order is part of the layout of ints. The program and the vertex array must stay the first
// two and the array buffer third, because the attribute values are put in directly after the
// vertex array.
constexpr GLenum kIntegers[] = {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                                GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_DRAW_FRAMEBUFFER_BINDING,
                                GL_READ_FRAMEBUFFER_BINDING, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                                GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_DEPTH_FUNC,
                                GL_DEPTH_WRITEMASK, GL_CULL_FACE_MODE, GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT,
                                GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                                GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
                                GL_STENCIL_FUNC, GL_STENCIL_BACK_FUNC, GL_STENCIL_REF, GL_STENCIL_BACK_REF,
                                GL_STENCIL_VALUE_MASK, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_WRITEMASK,
                                GL_STENCIL_BACK_WRITEMASK, GL_STENCIL_CLEAR_VALUE, GL_DRAW_BUFFER0, GL_DRAW_BUFFER1,
                                GL_DRAW_BUFFER2, GL_DRAW_BUFFER3};
// GL_SCISSOR_TEST stands here twice, so a save asks for it twice and stores ten values.
constexpr GLenum kEnables[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST,
                               GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
                               GL_POLYGON_SMOOTH, GL_SCISSOR_TEST};

// Leaves no vertex array, renderbuffer, array or index buffer, or framebuffer bound.
void UnbindResources()
{
    // The vertex array goes first because the index buffer binding belongs to it. Unbinding the
    // index buffer while another vertex array was bound would take the buffer out of that one.
    glBindVertexArray(0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Changes GL as well as reading it: afterwards the textures of the visited units are unbound and
// disabled, unit 0 is active and the resources are unbound. A caller that needs the old state must
// load it again.
void PlainSave(Plain& p)
{
    // Clearing keeps the vectors' room, so repeated saves into the same object stop allocating
    // after the first.
    p.ints.clear();
    p.floats.clear();
    p.pointers.clear();
    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    p.ints.push_back(value);
    GLint a = 0, b = 0, c = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &a);
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &b);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &c);
    // Only units within all three limits are visited. Limits of 8, 8 and 96 would give 8 units and
    // so 64 values.
    p.units = std::min({a, b, c});
    for (GLint unit = 0; unit < p.units; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int t = 0; t < 4; ++t)
        {
            // For a texture target this asks whether fixed-function texturing is enabled on the
            // active unit. The flag is stored before the texture's name, and PlainLoad reads them
            // in that order.
            GLboolean on = GL_FALSE;
            glGetBooleanv(kTargets[t], &on);
            glGetIntegerv(kBindings[t], &value);
            p.ints.push_back(on);
            p.ints.push_back(value);
        }
    }
    for (GLint unit = 0; unit < p.units; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (GLenum target : kTargets)
        {
            glBindTexture(target, 0);
            glDisable(target);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    for (GLenum name : kIntegers)
    {
        glGetIntegerv(name, &value);
        p.ints.push_back(value);
        if (name == GL_VERTEX_ARRAY_BINDING)
        {
            // The attributes read below are those of vertex array 0. The array that was bound
            // keeps its own, which return when it is bound again.
            glBindVertexArray(0);
            for (GLint i = 0; i < p.maxAttributes; ++i)
            {
                // These six become v[0] to v[5] in PlainLoad: buffer, enabled, size, stride, type,
                // normalized.
                for (GLenum field : {GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, GL_VERTEX_ATTRIB_ARRAY_ENABLED,
                                     GL_VERTEX_ATTRIB_ARRAY_SIZE, GL_VERTEX_ATTRIB_ARRAY_STRIDE,
                                     GL_VERTEX_ATTRIB_ARRAY_TYPE, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED})
                {
                    glGetVertexAttribiv(static_cast<GLuint>(i), field, &value);
                    p.ints.push_back(value);
                }
                void* pointer = nullptr;
                glGetVertexAttribPointerv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
                // Kept apart from ints because a pointer may be wider than a GLint.
                p.pointers.push_back(pointer);
            }
        }
    }
    for (GLenum name : kEnables)
        p.ints.push_back(glIsEnabled(name));
    GLfloat f[4] = {};
    for (GLenum name : {GL_COLOR_CLEAR_VALUE, GL_DEPTH_CLEAR_VALUE, GL_LINE_WIDTH, GL_POLYGON_OFFSET_FACTOR,
                        GL_POLYGON_OFFSET_UNITS})
    {
        glGetFloatv(name, f);
        // The clear colour gives four floats and the others one each, so depth is at 4, line width
        // at 5 and the polygon offset at 6 and 7.
        p.floats.insert(p.floats.end(), f, f + (name == GL_COLOR_CLEAR_VALUE ? 4 : 1));
    }
    GLint box[4] = {};
    for (GLenum name : {GL_SCISSOR_BOX, GL_VIEWPORT, GL_POLYGON_MODE})
    {
        glGetIntegerv(name, box);
        // Four values are stored for each name. GL_POLYGON_MODE fills only two, so its last two
        // are left over from the viewport.
        p.ints.insert(p.ints.end(), box, box + 4);
    }
    UnbindResources();
}

// Needs a p that PlainSave has filled, since it reads by position without checking sizes.
void PlainLoad(Plain const& p)
{
    // Index 0 holds the active unit. It is applied after the loops, which switch units themselves.
    std::size_t at = 1;
    for (GLint unit = 0; unit < p.units; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (GLenum target : kTargets)
        {
            glBindTexture(target, 0);
            glDisable(target);
        }
    }
    for (GLint unit = 0; unit < p.units; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int t = 0; t < 4; ++t)
        {
            bool const on = p.ints[at++] != 0;
            glBindTexture(kTargets[t], static_cast<GLuint>(p.ints[at++]));
            on ? glEnable(kTargets[t]) : glDisable(kTargets[t]);
        }
    }
    glActiveTexture(static_cast<GLenum>(p.ints[0]));
    UnbindResources();
    // With 8 units, at is now 1 + 8 * 8 = 65: the program is at 65, the vertex array at 66 and the
    // attributes start at 67. With 16 attributes the array buffer is at 67 + 96 = 163.
    GLint const programValue = p.ints[at];
    // A program deleted since the save is replaced by 0, as glUseProgram would raise an error for
    // its name.
    glUseProgram(glIsProgram(static_cast<GLuint>(programValue)) ? static_cast<GLuint>(programValue) : 0);
    GLint const vertexArray = p.ints[at + 1];
    std::size_t const attributes = at + 2;
    GLint const arrayBuffer = p.ints[attributes + static_cast<std::size_t>(p.maxAttributes) * 6];
    // UnbindResources has bound vertex array 0, so these calls restore its attributes, the ones
    // PlainSave read.
    for (GLint i = 0; i < p.maxAttributes; ++i)
    {
        GLint const* v = &p.ints[attributes + static_cast<std::size_t>(i) * 6];
        v[1] != 0 ? glEnableVertexAttribArray(static_cast<GLuint>(i)) : glDisableVertexAttribArray(static_cast<GLuint>(i));
        // Takes away an earlier error, so that the check below speaks of glBindBuffer.
        glGetError();
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(v[0]));
        if (glGetError() == GL_NO_ERROR && v[0] != 0)
            glVertexAttribPointer(static_cast<GLuint>(i), v[2], static_cast<GLenum>(v[4]), v[5] != 0 ? GL_TRUE : GL_FALSE,
                                  v[3], p.pointers[static_cast<std::size_t>(i)]);
    }
    // Comes after the loop, which has changed this binding for each attribute.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glGetError();
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glGetError();
    std::size_t const rest = attributes + static_cast<std::size_t>(p.maxAttributes) * 6;
    GLint const* s = &p.ints[rest];
    // s: array, element, draw fb, read fb, 6 blend, depth func, depth mask, cull mode, 2 alignments,
    // 6 stencil ops, 2 funcs, 2 refs, 2 value masks, 2 write masks, clear stencil, 4 draw buffers.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(s[1]));
    glGetError();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(s[2]));
    glGetError();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s[3]));
    glGetError();
    GLint const* e = s + 32; // the enables
    e[0] ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFuncSeparate(static_cast<GLenum>(s[4]), static_cast<GLenum>(s[5]), static_cast<GLenum>(s[6]), static_cast<GLenum>(s[7]));
    glBlendEquationSeparate(static_cast<GLenum>(s[8]), static_cast<GLenum>(s[9]));
    float const* f = p.floats.data();
    glClearColor(f[0], f[1], f[2], f[3]);
    glClearDepth(f[4]);
    glDepthFunc(static_cast<GLenum>(s[10]));
    e[1] ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthMask(s[11] != 0 ? GL_TRUE : GL_FALSE);
    e[2] ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(s[12]));
    glPixelStorei(GL_PACK_ALIGNMENT, s[13]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s[14]);
    glClearStencil(s[29]);
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(s[27]));
    glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(s[28]));
    // Functions, references and masks alternate front and back, whereas the operations below are
    // stored as three for the front, then three for the back.
    glStencilFuncSeparate(GL_FRONT, static_cast<GLenum>(s[21]), s[23], static_cast<GLuint>(s[25]));
    glStencilFuncSeparate(GL_BACK, static_cast<GLenum>(s[22]), s[24], static_cast<GLuint>(s[26]));
    glStencilOpSeparate(GL_FRONT, static_cast<GLenum>(s[15]), static_cast<GLenum>(s[16]), static_cast<GLenum>(s[17]));
    glStencilOpSeparate(GL_BACK, static_cast<GLenum>(s[18]), static_cast<GLenum>(s[19]), static_cast<GLenum>(s[20]));
    e[3] ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
    GLint const* boxes = e + 10;
    e[4] ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    glScissor(boxes[0], boxes[1], boxes[2], boxes[3]);
    glViewport(boxes[4], boxes[5], boxes[6], boxes[7]);
    // The choice of draw buffers belongs to the bound framebuffer. It is left alone for
    // framebuffer 0, whose buffers, such as GL_BACK, have other names than attachments.
    if (s[2] != 0)
    {
        GLenum const draw[4] = {static_cast<GLenum>(s[30]), static_cast<GLenum>(s[31]), GL_NONE, GL_NONE};
        glDrawBuffers(4, draw);
    }
    glLineWidth(f[5]);
    glPolygonOffset(f[6], f[7]);
    e[5] ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
    e[6] ? glEnable(GL_POLYGON_OFFSET_LINE) : glDisable(GL_POLYGON_OFFSET_LINE);
    e[7] ? glEnable(GL_POLYGON_OFFSET_POINT) : glDisable(GL_POLYGON_OFFSET_POINT);
    e[8] ? glEnable(GL_POLYGON_SMOOTH) : glDisable(GL_POLYGON_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(boxes[8]));
    e[9] ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
}

void BM_StateExchangeBaseline(benchmark::State& state)
{
    if (!EnsureContext(state))
        return;
    QtQuickState const qt;
    Plain external, internal;
    for (Plain* p : {&external, &internal})
    {
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &p->maxAttributes);
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &p->maxDrawBuffers);
    }
    // Fills internal before the first pass loads it. What it holds is the scene graph's state too,
    // as the constructor of qt has just applied it.
    PlainSave(internal);
    // Needed because the save above has unbound the vertex array, buffer and texture.
    qt.Apply();
    for (auto _ : state)
    {
        PlainSave(external);
        PlainLoad(internal);
        PlainSave(internal);
        PlainLoad(external);
    }
    glFinish();
}
BENCHMARK(BM_StateExchangeBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
