/*
 * Exercises the renderer directly, in lambdas that RunOnRenderThread runs where Qt Quick's GL
 * context is current. The lambdas make targets, draw and read GL back into locals of the test,
 * which checks them once the call has returned. Covered are the GL state left to Qt, the pixels
 * drawn, the targets for different sizes and sample counts, and the renderer shared per window.
 * Targets are dropped on the render thread too, before the renderer that made them.
 */
#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include "RenderWindow.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSGTexture>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

using namespace TrevSDK::Rendering;

namespace
{
// The GL state Qt Quick relies on between its own draws.
struct QtGlState
{
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    GLint texture = 0;
    GLint program = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColour{};
    GLboolean blend = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
    // Compares every member, so a field added here joins the check by itself, but it must also be
    // read in ReadQtGlState and printed in PrintTo.
    friend bool operator==(QtGlState const&, QtGlState const&) = default;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// QtGlState; otherwise a failure prints raw bytes.
void PrintTo(QtGlState const& s, std::ostream* out)
{
    *out << "fb " << s.framebuffer << " rb " << s.renderbuffer << " tex " << s.texture << " prog " << s.program
         << " vp " << s.viewport[0] << "," << s.viewport[1] << "," << s.viewport[2] << "," << s.viewport[3]
         << " clear " << s.clearColour[0] << "," << s.clearColour[1] << "," << s.clearColour[2] << ","
         << s.clearColour[3] << " blend " << int(s.blend) << " depth " << int(s.depthTest) << " scissor "
         << int(s.scissorTest);
}

// Needs a current context on the calling thread: currentContext() is null without one, and it is
// dereferenced at once. Hence the calls from inside RunOnRenderThread.
QtGlState ReadQtGlState()
{
    QOpenGLExtraFunctions& gl = *QOpenGLContext::currentContext()->extraFunctions();
    QtGlState state;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.framebuffer);
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &state.renderbuffer);
    // Holds for the active texture unit only; bindings of other units are not compared.
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    gl.glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColour.data());
    state.blend = gl.glIsEnabled(GL_BLEND);
    state.depthTest = gl.glIsEnabled(GL_DEPTH_TEST);
    state.scissorTest = gl.glIsEnabled(GL_SCISSOR_TEST);
    return state;
}

// The RGBA bytes of a texture, read through a framebuffer of its own; Qt's binding is put back.
std::vector<unsigned char> ReadTexture(GLuint texture, int width, int height)
{
    QOpenGLExtraFunctions& gl = *QOpenGLContext::currentContext()->extraFunctions();
    GLint previous = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    // glReadPixels reads from a framebuffer and not from a texture, so the texture is attached to
    // a temporary one.
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Four bytes a pixel keep each row a multiple of GL's default pack alignment of 4, so the rows
    // follow each other without padding.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Bound again before the delete, because deleting a bound framebuffer makes GL fall back to
    // framebuffer 0.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    gl.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// Gives each test a shown window of its own. It goes in TearDown, after the locals of the test
// body, so the renderers and targets held there are gone first.
class QtQuickRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests use _window without a
        // check. TearDown still runs and then resets an empty pointer.
        if (DrawingTestApp() == nullptr)
            GTEST_SKIP() << "no X display";
        _window = std::make_unique<QQuickWindow>();
        _window->setColor(QColor(0, 0, 255));
        _window->resize(64, 64);
        _window->show();
    }
    void TearDown() override { _window.reset(); }

    std::unique_ptr<QQuickWindow> _window;
};
} // namespace

TEST_F(QtQuickRendererTest, DrawsTheClearColourIntoTheTextureAndLeavesQtsStateAsItWas)
{
    std::shared_ptr<IQtQuickRenderer> renderer = CreateQtQuickRenderer(CreationParameters{});
    QtQuickRenderTargetInfo target;
    std::shared_ptr<IRenderQueue> queue;
    // Three snapshots, so that a failure tells whether making the target or drawing into it
    // changed the state.
    QtGlState before, afterCreating, afterDrawing;
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(RunOnRenderThread(*_window, [&] {
        before = ReadQtGlState();
        // Made outside Enter/Exit, as a view does on its first frame.
        target = renderer->CreateQtQuickRenderTarget(_window.get(), Size{8, 4}, AntiAliasing::Samples4);
        afterCreating = ReadQtGlState();
        queue = renderer->CreateRenderQueue();
        renderer->EnterCustomRenderFunction();
        queue->Clear();
        if (target.renderTarget)
            target.renderTarget->Draw(*queue, TrevSDK::Common::Color(1.0f, 0.5f, 0.0f, 1.0f));
        renderer->ExitCustomRenderFunction();
        // Taken before ReadTexture, whose own GL calls would otherwise be part of the comparison.
        afterDrawing = ReadQtGlState();
        // If no texture was made, `pixels` stays empty and the size check below fails instead of
        // the lambda crashing.
        if (target.texture)
            pixels = ReadTexture(static_cast<GLuint>(target.texture->textureId()), 8, 4);
        target = {}; // its GL objects go while the context is current
        return true;
    }));
    EXPECT_EQ(before, afterCreating);
    EXPECT_EQ(before, afterDrawing);
    // An ASSERT, because the loop would pass without checking anything on an empty vector.
    ASSERT_EQ(pixels.size(), 8u * 4u * 4u);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        EXPECT_EQ(pixels[i], 255);
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
    ASSERT_TRUE(RunOnRenderThread(*_window, [&] {
        renderer.reset();
        return true;
    }));
}

TEST_F(QtQuickRendererTest, TargetsComeWithTheirTextureAndTheMirrorForEverySampleLevel)
{
    std::shared_ptr<IQtQuickRenderer> renderer = CreateQtQuickRenderer(CreationParameters{});
    // Level 4 asks for 16 samples, more than llvmpipe has: the target is made with fewer.
    std::vector<QtQuickRenderTargetInfo> targets;
    QtQuickRenderTargetInfo empty;
    ASSERT_TRUE(RunOnRenderThread(*_window, [&] {
        for (unsigned level = 0; level <= 4; ++level)
            targets.push_back(renderer->CreateQtQuickRenderTarget(_window.get(), Size{16, 16}, static_cast<AntiAliasing>(level)));
        // A side of zero is no error: the info comes back with neither a target nor a texture.
        empty = renderer->CreateQtQuickRenderTarget(_window.get(), Size{0, 16}, AntiAliasing::Samples4);
        return true;
    }));
    for (QtQuickRenderTargetInfo const& target : targets)
    {
        EXPECT_TRUE(target.renderTarget != nullptr);
        // Stops the test here, since the next line dereferences the texture.
        ASSERT_TRUE(target.texture != nullptr);
        EXPECT_EQ(target.texture->textureSize(), QSize(16, 16));
        EXPECT_EQ(target.textureTransform, 2);
    }
    EXPECT_EQ(empty.renderTarget, nullptr);
    EXPECT_EQ(empty.texture, nullptr);
    ASSERT_TRUE(RunOnRenderThread(*_window, [&] {
        // The targets go before the renderer that made them, both while the context is current.
        targets.clear();
        renderer.reset();
        return true;
    }));
}

// Needs no window or context and so runs without a display too. Making a renderer touches no GL,
// which is why the GPU info is still empty.
TEST(QtQuickRendererWithoutContextTest, ReportsTheApiAndAnEmptyInfoBeforeItsFirstUse)
{
    std::shared_ptr<IQtQuickRenderer> renderer = CreateQtQuickRenderer();
    EXPECT_EQ(renderer->GetApi(), RenderingApis::OpenGL);
    GpuInfo const info = renderer->GetGpuInfo();
    EXPECT_TRUE(info.identifier.empty());
    EXPECT_TRUE(info.properties.empty());
    EXPECT_EQ(CreationParameters{}.shaderRootPath, "shaders/");
}

TEST_F(QtQuickRendererTest, SampleCountsPickTheirLevels)
{
    std::shared_ptr<IQtQuickRenderer> renderer = CreateQtQuickRenderer();
    // A count picks the highest level that does not exceed it: 3 gives 2 samples and 7 gives 4.
    // Below 2 there is no anti-aliasing, and 64 is capped at 16.
    struct Case
    {
        int count;
        AntiAliasing level;
    };
    std::vector<std::pair<AntiAliasing, AntiAliasing>> seen;
    ASSERT_TRUE(RunOnRenderThread(*_window, [&] {
        for (auto const c : {Case{0, AntiAliasing::None}, Case{1, AntiAliasing::None}, Case{3, AntiAliasing::Samples2},
                             Case{7, AntiAliasing::Samples4}, Case{8, AntiAliasing::Samples8},
                             Case{64, AntiAliasing::Samples16}})
        {
            // Goes at the end of each turn, so its GL objects are released on the render thread.
            QtQuickRenderTargetInfo const made = renderer->CreateQtQuickRenderTarget(_window.get(), Size{4, 4}, c.count);
            // 99 matches none of the wanted levels, so a target that could not be made fails the
            // comparison instead of dereferencing null.
            seen.emplace_back(made.renderTarget ? made.renderTarget->GetAntiAliasing() : AntiAliasing(99), c.level);
        }
        renderer.reset();
        return true;
    }));
    for (auto const& [got, wanted] : seen)
        EXPECT_EQ(got, wanted);
}

TEST_F(QtQuickRendererTest, WindowsShareTheirRendererWhileItLives)
{
    CreationParameters parameters;
    parameters.shaderRootPath = "first/";
    InitializeForQt(parameters);
    std::shared_ptr<IQtQuickRenderer> first = GetWindowRenderer(_window.get());
    // `first` still holds the renderer, so asking again for the same window must give the same
    // object.
    EXPECT_EQ(GetWindowRenderer(_window.get()), first);
    QQuickWindow other;
    EXPECT_NE(GetWindowRenderer(&other), first);
    IQtQuickRenderer const* const address = first.get();
    first.reset();
    std::shared_ptr<IQtQuickRenderer> second = GetWindowRenderer(_window.get());
    // Only checked for being there: a new renderer may be placed at the address of the old one, so
    // different addresses cannot be demanded.
    EXPECT_TRUE(second != nullptr);
    (void)address;
    // Leaves default parameters behind instead of the "first/" path.
    InitializeForQt(CreationParameters{});
}
