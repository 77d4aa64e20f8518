/*
 * Checks that the device can share a GL context with another renderer without either losing its
 * state. The first test puts GL into a seeded random state, takes a snapshot, lets the device run
 * one frame of its own, and compares a second snapshot with the first field by field. The second
 * test sets a configuration once and counts red pixels over four frames to see that it stays in
 * effect. Both run a frame in the same order: save the external state, load the internal one,
 * draw, save the internal state, load the external one.
 */
#include "DeviceFixture.h"

#include "rendering/ogl2/Ogl2State.h"

#include <random>

namespace
{

using namespace TrevOgl2Test;
using TrevSDK::Rendering::Ogl2::Ogl2State;

// A GL state that differs from GL's defaults in every field of the snapshot, drawn from a seeded
// generator, and set with plain GL calls.
struct RandomState
{
    // The seed fixes the generator's sequence, but the standard leaves the distribution's mapping
    // to the library, so one seed can give other values on another platform.
    explicit RandomState(unsigned seed) : random(seed) {}

    // Both ends are inclusive. Each call advances the one generator, so adding, removing or
    // reordering a pick in Apply changes what later picks give for the same seed.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // Taking the array by reference lets N follow from its length: five factors give Pick(0, 4),
    // so an entry can be added to a table without touching a count.
    template <std::size_t N> GLenum Of(GLenum const (&values)[N]) { return values[Pick(0, N - 1)]; }
    // Multiples of 1/256 between 1/256 and 255/256, so 128 gives 0.5. A float holds them exactly,
    // which lets snapshots be compared with ==, and they are never 0 or 1, the defaults of the
    // clear colour and the clear depth.
    float Unit() { return static_cast<float>(Pick(1, 255)) / 256.0f; }

    // Needs a current context. The names it creates and the choices that the test cannot tell from
    // defaults, or has to look up by index, are kept in the members for the test to compare with
    // the snapshot.
    void Apply()
    {
        GLenum const factors[] = {GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_SRC_COLOR};
        // GL_FUNC_ADD, GL's default equation, is left out so that whatever is picked differs from
        // it.
        GLenum const equations[] = {GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
        // GL_ALWAYS, the default stencil comparison, is left out. GL_LESS is the default depth
        // function and can be picked, so the depth function is remembered and compared by value.
        GLenum const comparisons[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
        // GL_KEEP, the default for all three stencil operations, is left out.
        GLenum const operations[] = {GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

        // Objects to bind.
        glGenBuffers(2, buffers);
        glGenFramebuffers(2, framebuffers);
        glGenTextures(2, textures);
        glGenVertexArrays(1, &vertexArray);
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
        glGenRenderbuffers(1, &stencilbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, stencilbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 4, 4);
        // Binding to GL_FRAMEBUFFER sets the draw and the read binding together, so after this
        // loop both name the second framebuffer until they are split below.
        for (GLuint framebuffer : framebuffers)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // Attachment 1 is used, not 0, so that the draw-buffer list set below has to differ
            // from a plain single-target one.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, renderbuffer);
            // Stencil bits, so that GL reports the stencil references unclamped.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      stencilbuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Draw and read get different framebuffers, so a snapshot that took one binding for the
        // other would show.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        // The draw-buffer list belongs to the bound draw framebuffer, so it can only be set after
        // that bind. Entry 1 is the one the test reads back.
        GLenum const draw[2] = {GL_NONE, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, draw);

        program = MakeProgram();
        glUseProgram(program);

        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so
        // this one ends up as the attribute's buffer. Binding buffers[1] afterwards changes the
        // array-buffer binding alone, and the two fields then hold different names.
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, 256, nullptr, GL_STATIC_DRAW);
        // GL 2 guarantees at least 16 vertex attributes, so indices 0 to 15 exist on any driver.
        attribute = static_cast<GLuint>(Pick(0, 15));
        attributeSize = Pick(2, 4);
        // Stride and offset are multiples of four bytes between 4 and 32, never 0, the default of
        // both. A pick of 3 gives 12 bytes.
        attributeStride = 4 * Pick(1, 8);
        attributeOffset = 4 * Pick(1, 8);
        glVertexAttribPointer(attribute, attributeSize, GL_FLOAT, GL_TRUE, attributeStride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(attributeOffset)));
        // The pointer and this enable are set while vertex array 0 is still bound, so they belong
        // to it and not to the object bound below.
        glEnableVertexAttribArray(attribute);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        // A driver without vertex-array objects has none bound.
        if (glewIsSupported("GL_ARB_vertex_array_object") == GL_TRUE)
            glBindVertexArray(vertexArray);
        // This binding is part of whichever vertex-array object is bound, so with the extension it
        // lands in the new object and leaves vertex array 0 as it was.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(Of(factors), Of(factors), Of(factors), Of(factors));
        glBlendEquationSeparate(Of(equations), Of(equations));
        glClearColor(Unit(), Unit(), Unit(), Unit());
        glEnable(GL_CULL_FACE);
        // GL_BACK is the default and is not among the choices.
        glCullFace(Pick(0, 1) != 0 ? GL_FRONT : GL_FRONT_AND_BACK);
        glClearDepth(Unit());
        glDepthFunc(depthFunction = Of(comparisons));
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glLineWidth(static_cast<float>(Pick(2, 4)));
        // Gives 1 or 2, never the default of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1 << Pick(0, 1));
        // Gives 2, 4 or 8. As 4 is also the default, the choice is kept and compared by value.
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment = 2 << Pick(0, 2));
        glPolygonOffset(Unit() * 4, Unit() * 8);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        glEnable(GL_POLYGON_SMOOTH);
        glPolygonMode(GL_FRONT_AND_BACK, Pick(0, 1) != 0 ? GL_LINE : GL_POINT);
        // The origin can be 0, but width and height are at least 10, so the box is never empty.
        glScissor(Pick(0, 9), Pick(0, 9), Pick(10, 99), Pick(10, 99));
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_STENCIL_TEST);
        glStencilOpSeparate(GL_FRONT, Of(operations), Of(operations), Of(operations));
        glStencilOpSeparate(GL_BACK, Of(operations), Of(operations), Of(operations));
        // References up to 200 fit the eight stencil bits of the attached buffer. Masks stay
        // within 1 to 255, while GL's default mask has all bits set, so even a pick of 255 differs
        // from it.
        glStencilFuncSeparate(GL_FRONT, Of(comparisons), Pick(1, 200), static_cast<GLuint>(Pick(1, 255)));
        glStencilFuncSeparate(GL_BACK, Of(comparisons), Pick(1, 200), static_cast<GLuint>(Pick(1, 255)));
        glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(Pick(1, 255)));
        glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(Pick(1, 255)));
        glClearStencil(Pick(1, 200));
        glViewport(Pick(0, 9), Pick(0, 9), Pick(10, 99), Pick(10, 99));

        // Starts at 1, so the bound textures are never on unit 0, the unit that is active by
        // default.
        textureUnit = static_cast<GLenum>(Pick(1, 7));
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        // The enable is per unit and per target. The cube map below is bound but not enabled, so
        // the test can tell the saved flag from the saved name.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
        // Chosen apart from the unit that holds the textures, so a save that looks only at the
        // active unit usually misses them. It can be 0, the default, and is therefore compared by
        // value.
        activeUnit = static_cast<GLenum>(Pick(0, 7));
        glActiveTexture(GL_TEXTURE0 + activeUnit);
    }

    // Returns a program the caller has to delete. The link status is not queried here:
    // glUseProgram raises a GL error for a program that did not link, and the test checks for
    // errors right after Apply.
    static GLuint MakeProgram()
    {
        char const* vs = kFlatVs;
        char const* ps = kFlatPs;
        GLuint const p = glCreateProgram();
        for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, ps}})
        {
            GLuint const shader = glCreateShader(type);
            // Passing null for the lengths makes GL read the text up to its terminating zero.
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(p, shader);
            // A shader that is still attached is only marked for deletion; GL frees it together
            // with the program.
            glDeleteShader(shader);
        }
        glLinkProgram(p);
        return p;
    }

    std::mt19937 random;
    // GL names, 0 until Apply has run.
    GLuint buffers[2] = {}, framebuffers[2] = {}, textures[2] = {}, vertexArray = 0, renderbuffer = 0, program = 0;
    GLuint stencilbuffer = 0;
    GLuint attribute = 0;
    GLint attributeSize = 0, attributeStride = 0, attributeOffset = 0;
    GLenum textureUnit = 0, activeUnit = 0, depthFunction = 0;
    int unpackAlignment = 0;
};

// Every field of two snapshots, by name.
void ExpectSame(Ogl2State const& a, Ogl2State const& b)
{
// EXPECT and not ASSERT, so one run lists each field that was lost, by name. Array fields are
// compared whole.
#define TREV_SAME(field) EXPECT_EQ(a.field, b.field) << #field
    TREV_SAME(program); TREV_SAME(arrayBuffer); TREV_SAME(elementArrayBuffer); TREV_SAME(blendEnabled);
    TREV_SAME(blendSourceRgb); TREV_SAME(blendDestinationRgb); TREV_SAME(blendSourceAlpha);
    TREV_SAME(blendDestinationAlpha); TREV_SAME(blendEquationRgb); TREV_SAME(blendEquationAlpha);
    TREV_SAME(clearColor); TREV_SAME(cullEnabled); TREV_SAME(cullFaceMode); TREV_SAME(clearDepth);
    TREV_SAME(depthFunction); TREV_SAME(depthTest); TREV_SAME(depthWriteMask); TREV_SAME(drawFramebuffer);
    TREV_SAME(readFramebuffer); TREV_SAME(lineWidth); TREV_SAME(packAlignment); TREV_SAME(unpackAlignment);
    TREV_SAME(polygonOffsetFactor); TREV_SAME(polygonOffsetUnits); TREV_SAME(polygonOffsetFill);
    TREV_SAME(polygonOffsetLine); TREV_SAME(polygonOffsetPoint); TREV_SAME(polygonSmooth); TREV_SAME(polygonMode);
    TREV_SAME(scissorBox); TREV_SAME(scissorTest); TREV_SAME(stencilTest); TREV_SAME(stencilFail);
    TREV_SAME(stencilPassDepthFail); TREV_SAME(stencilPassDepthPass); TREV_SAME(stencilBackFail);
    TREV_SAME(stencilBackPassDepthFail); TREV_SAME(stencilBackPassDepthPass); TREV_SAME(stencilFunction);
    TREV_SAME(stencilReference); TREV_SAME(stencilValueMask); TREV_SAME(stencilBackFunction);
    TREV_SAME(stencilBackReference); TREV_SAME(stencilBackValueMask); TREV_SAME(stencilWriteMask);
    TREV_SAME(stencilBackWriteMask); TREV_SAME(stencilClearValue); TREV_SAME(viewport); TREV_SAME(vertexArray);
    TREV_SAME(drawBuffers); TREV_SAME(attributeEnabled); TREV_SAME(attributeBuffer); TREV_SAME(attributeSize);
    TREV_SAME(attributeStride); TREV_SAME(attributeType); TREV_SAME(attributeNormalized); TREV_SAME(attributePointer);
    TREV_SAME(textures.activeTexture);
#undef TREV_SAME
    // Stops this function on a mismatch, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a.textures.units.size(), b.textures.units.size());
    // Each unit has four slots, one per texture target. A failure prints unit and slot, so "3/1"
    // means slot 1 of unit 3.
    for (std::size_t u = 0; u < a.textures.units.size(); ++u)
        for (std::size_t t = 0; t < 4; ++t)
        {
            EXPECT_EQ(a.textures.units[u][t].enabled, b.textures.units[u][t].enabled) << u << "/" << t;
            EXPECT_EQ(a.textures.units[u][t].texture, b.textures.units[u][t].texture) << u << "/" << t;
        }
}

// The fields a seeded state sets away from the defaults, by name; those the seed may leave at their
// default (the depth function, the unpack alignment, the active unit) are compared with the seed's own
// choice instead. The element-array binding is not among them: it belongs to the vertex-array object, and
// the snapshot reads it after binding vertex array 0.
void ExpectEveryFieldDiffers(Ogl2State const& a, Ogl2State const& b)
{
// An array field passes as soon as one element differs, which is what one enabled attribute among
// many gives. The other attribute fields are not listed, because the test checks them at the
// seeded index.
#define TREV_DIFFERS(field) EXPECT_NE(a.field, b.field) << #field
    TREV_DIFFERS(program);
    TREV_DIFFERS(arrayBuffer);
    TREV_DIFFERS(blendEnabled);
    TREV_DIFFERS(blendSourceRgb);
    TREV_DIFFERS(blendDestinationRgb);
    TREV_DIFFERS(blendSourceAlpha);
    TREV_DIFFERS(blendDestinationAlpha);
    TREV_DIFFERS(blendEquationRgb);
    TREV_DIFFERS(blendEquationAlpha);
    TREV_DIFFERS(clearColor);
    TREV_DIFFERS(cullEnabled);
    TREV_DIFFERS(cullFaceMode);
    TREV_DIFFERS(clearDepth);
    TREV_DIFFERS(depthTest);
    TREV_DIFFERS(depthWriteMask);
    TREV_DIFFERS(drawFramebuffer);
    TREV_DIFFERS(readFramebuffer);
    TREV_DIFFERS(lineWidth);
    TREV_DIFFERS(packAlignment);
    TREV_DIFFERS(polygonOffsetFactor);
    TREV_DIFFERS(polygonOffsetUnits);
    TREV_DIFFERS(polygonOffsetFill);
    TREV_DIFFERS(polygonOffsetLine);
    TREV_DIFFERS(polygonOffsetPoint);
    TREV_DIFFERS(polygonSmooth);
    TREV_DIFFERS(polygonMode);
    TREV_DIFFERS(scissorBox);
    TREV_DIFFERS(scissorTest);
    TREV_DIFFERS(stencilTest);
    TREV_DIFFERS(stencilFail);
    TREV_DIFFERS(stencilPassDepthFail);
    TREV_DIFFERS(stencilPassDepthPass);
    TREV_DIFFERS(stencilBackFail);
    TREV_DIFFERS(stencilBackPassDepthFail);
    TREV_DIFFERS(stencilBackPassDepthPass);
    TREV_DIFFERS(stencilFunction);
    TREV_DIFFERS(stencilReference);
    TREV_DIFFERS(stencilValueMask);
    TREV_DIFFERS(stencilBackFunction);
    TREV_DIFFERS(stencilBackReference);
    TREV_DIFFERS(stencilBackValueMask);
    TREV_DIFFERS(stencilWriteMask);
    TREV_DIFFERS(stencilBackWriteMask);
    TREV_DIFFERS(stencilClearValue);
    TREV_DIFFERS(viewport);
    TREV_DIFFERS(drawBuffers);
    TREV_DIFFERS(attributeEnabled);
#undef TREV_DIFFERS
    // The seed binds a vertex-array object only where the driver has them.
    if (glewIsSupported("GL_ARB_vertex_array_object") == GL_TRUE)
    {
        EXPECT_NE(a.vertexArray, b.vertexArray) << "vertexArray";
    }
}

TEST_F(DeviceTest, StateExchangeRestoresEveryFieldOfTheOtherRenderer)
{
    // The seeds run one after another in the same context, so each pass has to end by resetting GL
    // for the next.
    for (unsigned seed : {82u, 83u, 84u})
    {
        RandomState state(seed);
        state.Apply();
        // An error here means that the seeding itself went wrong, and nothing compared afterwards
        // would mean much.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << seed;
        Ogl2State seeded;
        seeded.Save();
        seeded.Load(); // Save unbinds; put the seeded state back exactly
        // The seed is away from GL's defaults, so a field the exchange dropped would show.
        Ogl2State const defaults;
        EXPECT_NE(seeded.lineWidth, defaults.lineWidth);
        EXPECT_NE(seeded.viewport, defaults.viewport);
        EXPECT_NE(seeded.stencilBackWriteMask, defaults.stencilBackWriteMask);
        EXPECT_NE(seeded.attributeEnabled, defaults.attributeEnabled);
        EXPECT_NE(seeded.drawFramebuffer, defaults.drawFramebuffer);
        // Every other field is saved too: the seed sets each of them away from the snapshot's defaults.
        ExpectEveryFieldDiffers(seeded, defaults);
        EXPECT_EQ(seeded.depthFunction, state.depthFunction) << seed;
        EXPECT_EQ(seeded.unpackAlignment, state.unpackAlignment) << seed;
        EXPECT_EQ(seeded.textures.activeTexture, GL_TEXTURE0 + state.activeUnit) << seed;
        // The index below is at most 7 and has to lie within the saved units, so the test stops
        // here if it does not.
        ASSERT_GT(seeded.textures.units.size(), state.textureUnit) << seed;
        auto const& unit = seeded.textures.units[state.textureUnit];
        // Slot 1 holds the 2D texture, bound and enabled; slot 3 holds the cube map, bound only.
        EXPECT_TRUE(unit[1].enabled) << seed;
        EXPECT_EQ(unit[1].texture, state.textures[0]) << seed;
        EXPECT_FALSE(unit[3].enabled) << seed;
        EXPECT_EQ(unit[3].texture, state.textures[1]) << seed;
        EXPECT_EQ(seeded.attributeEnabled[state.attribute], 1) << seed;
        // The attribute's own buffer, not buffers[1], which is the array-buffer binding by the
        // time of the snapshot.
        EXPECT_EQ(seeded.attributeBuffer[state.attribute], static_cast<GLint>(state.buffers[0])) << seed;
        EXPECT_EQ(seeded.attributeSize[state.attribute], state.attributeSize) << seed;
        EXPECT_EQ(seeded.attributeStride[state.attribute], state.attributeStride) << seed;
        EXPECT_EQ(seeded.attributeType[state.attribute], GL_FLOAT) << seed;
        EXPECT_EQ(seeded.attributeNormalized[state.attribute], GL_TRUE) << seed;
        // With a buffer bound, GL's attribute pointer is a byte offset into it, so it is compared
        // as a number.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(seeded.attributePointer[state.attribute]),
                  static_cast<std::uintptr_t>(state.attributeOffset))
            << seed;
        EXPECT_EQ(seeded.drawBuffers[1], static_cast<unsigned>(GL_COLOR_ATTACHMENT1)) << seed;

        // One frame of the device's own drawing between the exchanges.
        _device->SaveExternalState();
        _device->LoadInternalState();
        // The device's own state starts from GL's defaults, away from the seeded ones.
        auto const get = [](GLenum what) {
            // Starts at -1 so that a query GL refuses is not taken for a value of 0.
            GLint value = -1;
            glGetIntegerv(what, &value);
            return value;
        };
        EXPECT_EQ(get(GL_STENCIL_CLEAR_VALUE), 0) << seed;
        // The seed may have picked 4 as well; the pack alignment below is the one that was
        // certainly changed.
        EXPECT_EQ(get(GL_UNPACK_ALIGNMENT), 4) << seed;
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_LINE)) << seed;
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_SMOOTH)) << seed;
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_POINT)) << seed;
        EXPECT_EQ(get(GL_PACK_ALIGNMENT), 4) << seed;
        EXPECT_EQ(get(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0) << seed;
        GLfloat floats[2] = {-1, -1};
        glGetFloatv(GL_LINE_WIDTH, &floats[0]);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &floats[1]);
        // The seed sets a width of at least 2 and a clear depth below 1, so finding 1 for both
        // shows that the device's state replaced them.
        EXPECT_EQ(floats[0], 1.0f) << seed;
        EXPECT_EQ(floats[1], 1.0f) << seed;
        GpuResourceConfiguration const resources = Targets();
        GpuConfiguration gpu;
        ShaderSources sources;
        sources.vertexSource = kFlatVs;
        sources.pixelSource = kFlatPs;
        gpu.shader = _device->CreateShader(sources);
        gpu.depthTargetBound = true;
        gpu.dynamicState.colorBlending = gpu.dynamicState.alphaBlending = 0;
        _device->Clear(resources.renderTargets.colorTargets[0], 0, 0, 0, 1);
        _device->SetConfiguration(_device->CreateConfiguration(gpu), resources);
        // Six vertices make the two triangles of the quad. Shader, configuration, clear and draw
        // give the exchange real changes to undo.
        _device->Draw(Quad(-1, 1, 0, Rgba{255, 255, 255, 255}), 0, 6);
        // The device's state has to be saved before the external one is loaded over it, or the
        // device would save the other renderer's values as its own.
        _device->SaveInternalState();
        _device->LoadExternalState();

        Ogl2State after;
        after.Save();
        ExpectSame(after, seeded);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << seed;
        // Brings GL back to the defaults, so that the next seed does not inherit this one's state.
        Ogl2State reset;
        reset.ResetToDefault();
        // GL keeps a program alive while it is in use, so it is taken out of use before it is
        // deleted.
        glUseProgram(0);
        glDeleteProgram(state.program);
    }
}

} // namespace

namespace
{

using namespace TrevOgl2Test;

// A caller that set its configuration once keeps drawing with it (the GPU context sends a configuration
// only when it changes). Clears, copies and read-backs in between, and the exchange with another
// renderer around every frame, must leave it in effect: every frame's quad lands whole in the
// configured target and nowhere else.
TEST_F(DeviceTest, DrawsKeepTheConfiguredTargetAcrossClearsReadBacksAndExchanges)
{
    GpuResourceConfiguration const resources = Targets();
    ImageResourceId const colour = resources.renderTargets.colorTargets[0];
    // A second call for a second set of targets; this one is never configured, so red in it means
    // a draw went astray.
    ImageResourceId const other = Targets().renderTargets.colorTargets[0];
    GpuConfiguration gpu;
    gpu.shader = FlatShader();
    gpu.depthTargetBound = true;
    gpu.dynamicState.colorBlending = gpu.dynamicState.alphaBlending = 1;
    GpuConfigurationId const id = _device->CreateConfiguration(gpu);
    ASSERT_TRUE(id.IsValid());
    // Spans the clip space from -1 to 1 in both directions, so a full viewport turns every pixel
    // of the target red.
    VertexBufferId const quad = Quad(-1, 1, 0, Rgba{255, 0, 0, 255});
    auto const countRed = [](std::vector<Rgba> const& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](Rgba const& p) { return p == Rgba{255, 0, 0, 255}; });
    };
    for (int frame = 0; frame < 4; ++frame)
    {
        // A 1 x 1 viewport and framebuffer 0 are deliberately unsuitable: if the device drew with
        // them, the red count would fall far short.
        glViewport(0, 0, 1, 1); // the other renderer's own state
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _device->SaveExternalState();
        _device->LoadInternalState();
        // Clearing to blue each frame removes the red of the frame before, so the count below can
        // only come from this frame's draw.
        _device->Clear(colour, 0, 0, 1, 1);
        _device->Clear(colour, resources.renderTargets.depthStencilTarget, 1.0f, std::uint8_t{0});
        // The last clear goes to the other target, so the draw after it shows whether the
        // configured one is in effect again.
        _device->Clear(other, 0, 1, 0, 1);
        // Set in the first frame only; the three later frames depend on the exchange to bring it
        // back.
        if (frame == 0)
            _device->SetConfiguration(id, resources);
        _device->Draw(quad, 0, 6);
        // Reading back needs bindings of its own, so the draw after these two reads also tests
        // that they were put back.
        EXPECT_EQ(countRed(Read(colour)), kSide * kSide) << "frame " << frame;
        EXPECT_EQ(countRed(Read(other)), 0) << "frame " << frame;
        _device->Draw(quad, 0, 6); // after a read-back too
        EXPECT_EQ(countRed(Read(colour)), kSide * kSide) << "frame " << frame;
        _device->SaveInternalState();
        _device->LoadExternalState();
    }
    _device->DestroyConfiguration(id);
}

} // namespace
