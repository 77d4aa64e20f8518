/*
 * Takes a snapshot of OpenGL state and puts it back, so that two users of one context can draw in
 * turn. Save reads the state into the fields and then unbinds resources; Load unbinds what the
 * other side left and writes the fields back. Both work on vertex array 0 for the attribute arrays
 * and the index buffer, which makes the order of their steps matter. Names that GL no longer
 * accepts are replaced by 0 during Load. The object holds one snapshot, so a second Save
 * overwrites the first.
 */
#include "rendering/ogl2/Ogl2State.h"

#include "rendering/ogl2/GlHelpers.h"

#include <GL/glew.h>

#include <algorithm>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

unsigned GetName(GLenum what)
{
    // GL writes nothing when it refuses a query, so the result is then 0, which as an object name
    // means nothing bound.
    GLint value = 0;
    glGetIntegerv(what, &value);
    // The cast also serves bit masks: an answer of -1 becomes 0xFFFFFFFF.
    return static_cast<unsigned>(value);
}

int GetInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

float GetFloat(GLenum what)
{
    GLfloat value = 0;
    glGetFloatv(what, &value);
    return value;
}

bool GetBool(GLenum what)
{
    GLboolean value = GL_FALSE;
    glGetBooleanv(what, &value);
    return value == GL_TRUE;
}

bool IsOn(GLenum capability)
{
    return glIsEnabled(capability) == GL_TRUE;
}

// Binds `name` through `bind`; when GL refuses it, the binding and the saved name become 0.
template <typename Bind> void BindOrReset(unsigned& name, Bind bind)
{
    // Errors left by earlier calls would otherwise be blamed on this bind and reset a good name.
    ClearGlErrors();
    bind(name);
    if (HasGlErrors())
    {
        name = 0;
        // A refused bind leaves the previous object bound, so 0 has to be bound explicitly.
        bind(0);
    }
}

} // namespace

// Queries GL, so a current context and an initialised GLEW are needed. The limits are clamped at 0
// because they become array sizes: a negative value cast to std::size_t would be huge. They must
// be set before InitWithDefaults sizes the arrays.
Ogl2State::Ogl2State()
    : hasArbVertexArrays(glewIsSupported("GL_ARB_vertex_array_object") == GL_TRUE),
      hasAppleVertexArrays(glewIsSupported("GL_APPLE_vertex_array_object") == GL_TRUE),
      maxDrawBuffers(std::max(0, GetInt(GL_MAX_DRAW_BUFFERS))),
      maxVertexAttributes(std::max(0, GetInt(GL_MAX_VERTEX_ATTRIBS)))
{
    InitWithDefaults();
}

// Fills the fields without touching GL, and discards an earlier snapshot.
void Ogl2State::InitWithDefaults()
{
    textures = Ogl2TextureState();
    program = 0;
    arrayBuffer = 0;
    elementArrayBuffer = 0;
    blendEnabled = false;
    blendSourceRgb = blendDestinationRgb = blendSourceAlpha = blendDestinationAlpha = GL_ZERO;
    blendEquationRgb = blendEquationAlpha = GL_FUNC_ADD;
    clearColor = {0, 0, 0, 0};
    cullEnabled = false;
    cullFaceMode = GL_BACK;
    clearDepth = 1;
    depthFunction = GL_LESS;
    depthTest = false;
    depthWriteMask = true;
    drawFramebuffer = 0;
    readFramebuffer = 0;
    lineWidth = 1;
    packAlignment = unpackAlignment = 4;
    polygonOffsetFactor = polygonOffsetUnits = 0;
    polygonOffsetFill = polygonOffsetLine = polygonOffsetPoint = polygonSmooth = false;
    polygonMode = GL_FILL;
    scissorBox = {0, 0, 2048, 2048};
    scissorTest = false;
    stencilTest = false;
    stencilFail = stencilPassDepthFail = stencilPassDepthPass = GL_KEEP;
    stencilBackFail = stencilBackPassDepthFail = stencilBackPassDepthPass = GL_KEEP;
    stencilFunction = stencilBackFunction = GL_ALWAYS;
    stencilReference = stencilBackReference = 0;
    stencilValueMask = stencilBackValueMask = 0xFFFFFFFFu;
    stencilWriteMask = stencilBackWriteMask = 0xFFFFFFFFu;
    stencilClearValue = 0;
    viewport = {0, 0, 0, 0};
    vertexArray = 0;
    // The array sizes come from the limits read in the constructor. The loops in Save and Load run
    // up to those same limits, so sizes and loops must change together.
    auto const draws = static_cast<std::size_t>(maxDrawBuffers);
    auto const attributes = static_cast<std::size_t>(maxVertexAttributes);
    drawBuffers.assign(draws, GL_NONE);
    attributeEnabled.assign(attributes, 0);
    attributeBuffer.assign(attributes, 0);
    attributeSize.assign(attributes, 1);
    attributeStride.assign(attributes, 0);
    attributeType.assign(attributes, GL_BYTE);
    attributeNormalized.assign(attributes, 0);
    attributePointer.assign(attributes, nullptr);
}

// Load sends the default values to GL. Calling this between Save and Load loses the saved state,
// since the same fields are overwritten.
void Ogl2State::ResetToDefault()
{
    InitWithDefaults();
    Load();
}

// Changes GL as well as reading it: afterwards vertex array, buffers and framebuffers are bound to
// 0 and the saved texture units are cleared. Program, blending, depth and the other settings stay
// in force, so the next user must set what it needs.
void Ogl2State::Save()
{
    textures.Save();
    SaveActiveShader();
    // Has to come before SaveBuffersBound. It binds vertex array 0, and the index buffer binding
    // belongs to the vertex array, so the later query reads the one of array 0.
    SaveVAO();
    SaveBuffersBound();
    SaveFrameBuffer();
    SaveBlending();
    SaveColors();
    SaveDepth();
    SaveCulling();
    SavePixelStore();
    SaveStencil();
    SaveScissor();
    SaveViewport();
    SaveEverythingElse();
    // Comes last, because the steps above must still see the original bindings.
    UnbindResources();
}

void Ogl2State::Load()
{
    textures.Load();
    // Selects vertex array 0, so the buffer and attribute steps that follow write to it and not to
    // an array left bound by the other side.
    UnbindResources();
    LoadActiveShader();
    // Must precede LoadVAO, which ends by binding the saved vertex array. Binding the index buffer
    // after that would replace the one stored in that array.
    LoadBuffersBound();
    LoadVAO();
    LoadFrameBuffer();
    LoadBlenging();
    LoadColors();
    LoadDepth();
    LoadCulling();
    LoadPixelStore();
    LoadStencil();
    LoadScissor();
    LoadViewport();
    LoadEverythingElse();
}

void Ogl2State::SaveActiveShader()
{
    program = GetName(GL_CURRENT_PROGRAM);
}

void Ogl2State::SaveVAO()
{
    if (hasArbVertexArrays)
    {
        vertexArray = GetName(GL_VERTEX_ARRAY_BINDING);
        // The queries below now describe array 0. The attributes of the saved array need no copy,
        // since they live in that object and return when it is bound again.
        SetArbVAO(0);
    }
    else if (hasAppleVertexArrays)
    {
        vertexArray = GetName(GL_VERTEX_ARRAY_BINDING_APPLE);
        SetAppleVAO(0);
    }
    for (int i = 0; i < maxVertexAttributes; ++i)
    {
        // The results go straight into the arrays, which must hold an element for each attribute
        // up to the limit.
        auto const a = static_cast<GLuint>(i);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attributeBuffer[i]);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attributeEnabled[i]);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attributeSize[i]);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attributeStride[i]);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attributeType[i]);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attributeNormalized[i]);
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attributePointer[i]);
    }
}

void Ogl2State::SaveBuffersBound()
{
    arrayBuffer = GetName(GL_ARRAY_BUFFER_BINDING);
    elementArrayBuffer = GetName(GL_ELEMENT_ARRAY_BUFFER_BINDING);
}

void Ogl2State::SaveFrameBuffer()
{
    // Draw and read bindings can differ, so each is kept separately.
    drawFramebuffer = GetName(GL_DRAW_FRAMEBUFFER_BINDING);
    readFramebuffer = GetName(GL_READ_FRAMEBUFFER_BINDING);
}

void Ogl2State::SaveBlending()
{
    blendEnabled = IsOn(GL_BLEND);
    blendSourceRgb = GetName(GL_BLEND_SRC_RGB);
    blendDestinationRgb = GetName(GL_BLEND_DST_RGB);
    blendSourceAlpha = GetName(GL_BLEND_SRC_ALPHA);
    blendDestinationAlpha = GetName(GL_BLEND_DST_ALPHA);
    blendEquationRgb = GetName(GL_BLEND_EQUATION_RGB);
    blendEquationAlpha = GetName(GL_BLEND_EQUATION_ALPHA);
}

void Ogl2State::SaveColors()
{
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
}

void Ogl2State::SaveDepth()
{
    clearDepth = GetFloat(GL_DEPTH_CLEAR_VALUE);
    depthFunction = GetName(GL_DEPTH_FUNC);
    depthTest = IsOn(GL_DEPTH_TEST);
    depthWriteMask = GetBool(GL_DEPTH_WRITEMASK);
}

void Ogl2State::SaveCulling()
{
    cullEnabled = IsOn(GL_CULL_FACE);
    cullFaceMode = GetName(GL_CULL_FACE_MODE);
}

void Ogl2State::SavePixelStore()
{
    packAlignment = GetInt(GL_PACK_ALIGNMENT);
    unpackAlignment = GetInt(GL_UNPACK_ALIGNMENT);
}

void Ogl2State::SaveStencil()
{
    // Front and back faces have separate values in GL, and both sets are read so that LoadStencil
    // can restore them even when they differ.
    stencilTest = IsOn(GL_STENCIL_TEST);
    stencilFail = GetName(GL_STENCIL_FAIL);
    stencilPassDepthFail = GetName(GL_STENCIL_PASS_DEPTH_FAIL);
    stencilPassDepthPass = GetName(GL_STENCIL_PASS_DEPTH_PASS);
    stencilBackFail = GetName(GL_STENCIL_BACK_FAIL);
    stencilBackPassDepthFail = GetName(GL_STENCIL_BACK_PASS_DEPTH_FAIL);
    stencilBackPassDepthPass = GetName(GL_STENCIL_BACK_PASS_DEPTH_PASS);
    stencilFunction = GetName(GL_STENCIL_FUNC);
    stencilBackFunction = GetName(GL_STENCIL_BACK_FUNC);
    stencilReference = GetInt(GL_STENCIL_REF);
    stencilBackReference = GetInt(GL_STENCIL_BACK_REF);
    stencilValueMask = GetName(GL_STENCIL_VALUE_MASK);
    stencilBackValueMask = GetName(GL_STENCIL_BACK_VALUE_MASK);
    stencilWriteMask = GetName(GL_STENCIL_WRITEMASK);
    stencilBackWriteMask = GetName(GL_STENCIL_BACK_WRITEMASK);
    stencilClearValue = GetInt(GL_STENCIL_CLEAR_VALUE);
}

void Ogl2State::SaveScissor()
{
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox.data());
    scissorTest = IsOn(GL_SCISSOR_TEST);
}

void Ogl2State::SaveViewport()
{
    glGetIntegerv(GL_VIEWPORT, viewport.data());
}

void Ogl2State::SaveEverythingElse()
{
    // Stays within both the four buffers read here and the size of the array: a limit of 8 gives 4
    // reads, a limit of 2 gives 2.
    int const draws = std::min(4, maxDrawBuffers);
    for (int i = 0; i < draws; ++i)
        drawBuffers[static_cast<std::size_t>(i)] = GetName(GL_DRAW_BUFFER0 + static_cast<GLenum>(i));
    lineWidth = GetFloat(GL_LINE_WIDTH);
    polygonOffsetFactor = GetFloat(GL_POLYGON_OFFSET_FACTOR);
    polygonOffsetUnits = GetFloat(GL_POLYGON_OFFSET_UNITS);
    polygonOffsetFill = IsOn(GL_POLYGON_OFFSET_FILL);
    polygonOffsetLine = IsOn(GL_POLYGON_OFFSET_LINE);
    polygonOffsetPoint = IsOn(GL_POLYGON_OFFSET_POINT);
    polygonSmooth = IsOn(GL_POLYGON_SMOOTH);
    // GL can answer with two values, front and back, so a single integer would be overrun. The
    // first is kept, and Load applies it to both faces.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    polygonMode = static_cast<unsigned>(modes[0]);
    scissorTest = IsOn(GL_SCISSOR_TEST);
}

void Ogl2State::UnbindResources()
{
    // Vertex array 0 comes first: clearing the index buffer while another vertex array is bound
    // would strip that array of its own.
    if (hasArbVertexArrays)
        SetArbVAO(0);
    else if (hasAppleVertexArrays)
        SetAppleVAO(0);
    // No Save step reads the renderbuffer binding, so it remains 0 after Load too.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void Ogl2State::LoadActiveShader()
{
    // The program may have been deleted since Save, and glUseProgram would refuse its name and
    // keep the current program. In that case 0 is selected and stored.
    if (program != 0 && glIsProgram(program) == GL_TRUE)
        glUseProgram(program);
    else
    {
        program = 0;
        glUseProgram(0);
    }
}

void Ogl2State::LoadBuffersBound()
{
    BindOrReset(arrayBuffer, [](unsigned n) { glBindBuffer(GL_ARRAY_BUFFER, n); });
    BindOrReset(elementArrayBuffer, [](unsigned n) { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, n); });
}

void Ogl2State::LoadVAO()
{
    // Runs with vertex array 0 bound, thanks to UnbindResources in Load.
    for (int i = 0; i < maxVertexAttributes; ++i)
    {
        auto const a = static_cast<GLuint>(i);
        if (attributeEnabled[i] != 0)
            glEnableVertexAttribArray(a);
        else
            glDisableVertexAttribArray(a);
        auto buffer = static_cast<unsigned>(attributeBuffer[i]);
        // glVertexAttribPointer takes the buffer from the GL_ARRAY_BUFFER binding at the time of
        // the call, so the attribute's own buffer is bound first.
        BindOrReset(buffer, [](unsigned n) { glBindBuffer(GL_ARRAY_BUFFER, n); });
        attributeBuffer[i] = static_cast<int>(buffer);
        // Also with buffer 0: the array then points at client memory (or nowhere) again, instead of
        // keeping the buffer that the other side's drawing left on it.
        glVertexAttribPointer(a, attributeSize[i], static_cast<GLenum>(attributeType[i]),
                              attributeNormalized[i] != 0 ? GL_TRUE : GL_FALSE, attributeStride[i],
                              attributePointer[i]);
        if (buffer == 0)
            ClearGlErrors(); // a context without client arrays refuses it; the binding stays as it was
    }
    // The loop has moved this binding from attribute to attribute. LoadBuffersBound has already
    // tested the name, and has set it to 0 if GL refused it.
    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    // Bound last, so that the loop above does not write into the saved vertex array.
    if (hasArbVertexArrays)
        BindOrReset(vertexArray, SetArbVAO);
    else if (hasAppleVertexArrays)
        BindOrReset(vertexArray, SetAppleVAO);
}

void Ogl2State::LoadFrameBuffer()
{
    BindOrReset(drawFramebuffer, [](unsigned n) { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, n); });
    BindOrReset(readFramebuffer, [](unsigned n) { glBindFramebuffer(GL_READ_FRAMEBUFFER, n); });
}

void Ogl2State::LoadBlenging()
{
    Enable(GL_BLEND, blendEnabled);
    glBlendFuncSeparate(blendSourceRgb, blendDestinationRgb, blendSourceAlpha, blendDestinationAlpha);
    glBlendEquationSeparate(blendEquationRgb, blendEquationAlpha);
}

void Ogl2State::LoadColors()
{
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}

void Ogl2State::LoadDepth()
{
    glClearDepth(clearDepth);
    glDepthFunc(depthFunction);
    Enable(GL_DEPTH_TEST, depthTest);
    glDepthMask(depthWriteMask ? GL_TRUE : GL_FALSE);
}

void Ogl2State::LoadCulling()
{
    Enable(GL_CULL_FACE, cullEnabled);
    glCullFace(cullFaceMode);
}

void Ogl2State::LoadPixelStore()
{
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
}

void Ogl2State::LoadStencil()
{
    glClearStencil(stencilClearValue);
    // The call without a face sets both, so one is enough when the values agree. With 0xFF in
    // front and 0x0F at the back, each face gets its own call. Function and operation below follow
    // the same pattern, each group compared on its own.
    if (stencilWriteMask == stencilBackWriteMask)
        glStencilMask(stencilWriteMask);
    else
    {
        glStencilMaskSeparate(GL_FRONT, stencilWriteMask);
        glStencilMaskSeparate(GL_BACK, stencilBackWriteMask);
    }
    if (stencilFunction == stencilBackFunction && stencilReference == stencilBackReference &&
        stencilValueMask == stencilBackValueMask)
        glStencilFunc(stencilFunction, stencilReference, stencilValueMask);
    else
    {
        // Function, reference and mask are set by one call, so a difference in any of the three
        // splits the faces.
        glStencilFuncSeparate(GL_FRONT, stencilFunction, stencilReference, stencilValueMask);
        glStencilFuncSeparate(GL_BACK, stencilBackFunction, stencilBackReference, stencilBackValueMask);
    }
    if (stencilFail == stencilBackFail && stencilPassDepthFail == stencilBackPassDepthFail &&
        stencilPassDepthPass == stencilBackPassDepthPass)
        glStencilOp(stencilFail, stencilPassDepthFail, stencilPassDepthPass);
    else
    {
        glStencilOpSeparate(GL_FRONT, stencilFail, stencilPassDepthFail, stencilPassDepthPass);
        glStencilOpSeparate(GL_BACK, stencilBackFail, stencilBackPassDepthFail, stencilBackPassDepthPass);
    }
    Enable(GL_STENCIL_TEST, stencilTest);
}

void Ogl2State::LoadScissor()
{
    Enable(GL_SCISSOR_TEST, scissorTest);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
}

void Ogl2State::LoadViewport()
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Ogl2State::LoadEverythingElse()
{
    // Draw buffers belong to the bound framebuffer, so this has to follow LoadFrameBuffer, which
    // may also have turned a refused name into 0. Framebuffer 0 is skipped, as it has no colour
    // attachments to name.
    if (drawFramebuffer != 0 && maxDrawBuffers > 0)
        glDrawBuffers(maxDrawBuffers, drawBuffers.data());
    glLineWidth(lineWidth);
    glPolygonOffset(polygonOffsetFactor, polygonOffsetUnits);
    Enable(GL_POLYGON_OFFSET_FILL, polygonOffsetFill);
    Enable(GL_POLYGON_OFFSET_LINE, polygonOffsetLine);
    Enable(GL_POLYGON_OFFSET_POINT, polygonOffsetPoint);
    Enable(GL_POLYGON_SMOOTH, polygonSmooth);
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    Enable(GL_SCISSOR_TEST, scissorTest);
}

} // namespace TrevSDK::Rendering::Ogl2
