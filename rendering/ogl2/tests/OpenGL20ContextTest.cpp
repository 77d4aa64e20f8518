/*
 * Tests both ways to obtain a context wrapper: creating a context of its own, and adopting the one
 * current on the calling thread, be it GLX or EGL. A current context belongs to a thread, so the
 * cases that need none run in a fresh thread and hand their results out through captured
 * variables. Where a wrapper should be usable, a known colour is cleared and read back, since
 * MakeCurrent() returns 0 even for an invalid wrapper and proves nothing by itself.
 */
#include "rendering/ogl2/IOpenGL20Context.h"

#include "HeadlessGlContext.h"
#include "RecordingLogger.h"
#include "SurfacelessEglContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>

namespace
{

using TrevSDK::Rendering::DebugConfiguration;
using TrevSDK::Rendering::LogType;
using namespace TrevSDK::Rendering::Ogl2;

// Clears a fresh 2 x 2 framebuffer object and reads one pixel back: works with or without a default
// framebuffer.
std::array<unsigned char, 4> ClearAndRead(float r, float g, float b, float a)
{
    // Callers pass channels of 0 or 1, which an 8-bit buffer stores exactly as 0 or 255, so
    // results can be compared without tolerance.
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    // Starts as zeros: if nothing is read, the result cannot match the callers' expected alpha of
    // 255.
    std::array<unsigned char, 4> pixel{};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    return pixel;
}

TEST(OpenGL20ContextTest, OwningContextHasTheRequiredBuffersAndIsCurrent)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    TrevOgl2Test::RecordingLogger logger;
    DebugConfiguration configuration;
    configuration.logger = &logger;
    auto context = CreateOpenGL20Context(configuration);
    ASSERT_TRUE(context->IsValid()) << (logger.lines.empty() ? "" : logger.lines[0].second);
    TrevOgl2Test::KeepGlDriverLoaded();
    EXPECT_EQ(context->GetDebugConfiguration().logger, &logger);
    // Null is the expected answer even for a core function; the tests reach GL through GLEW's
    // entry points.
    EXPECT_EQ(context->GetFunctionPointer("glDrawArrays"), nullptr);
    EXPECT_EQ(context->MakeCurrent(), 0);
    // These queries describe the bound framebuffer, so they run while the context's default one is
    // still bound, before ClearAndRead() binds its own.
    GLint bits[3] = {};
    glGetIntegerv(GL_DEPTH_BITS, &bits[0]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[1]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[2]);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(bits[0], 24);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_TRUE(doubleBuffered);
    EXPECT_EQ(ClearAndRead(1, 0, 0, 1), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(logger.lines.empty());
}

TEST(OpenGL20ContextTest, NoCurrentContextGivesAnInvalidWrapperAndOneReport)
{
    TrevOgl2Test::RecordingLogger logger;
    // Both start at the opposite of what is expected, so a value the thread never wrote fails the
    // test.
    bool valid = true;
    int made = -1;
    // A new thread has no current context.
    std::thread([&] {
        DebugConfiguration configuration;
        configuration.logger = &logger;
        auto context = GetCurrentOpenGL20Context(configuration);
        valid = context->IsValid();
        made = context->MakeCurrent();
        EXPECT_EQ(context->GetFunctionPointer("glDrawArrays"), nullptr);
        // Has no logger of its own and must not add to `logger`, which is why one line is expected
        // below although two wrappers failed.
        auto silent = GetCurrentOpenGL20Context();
        EXPECT_FALSE(silent->IsValid());
    }).join();
    EXPECT_FALSE(valid);
    EXPECT_EQ(made, 0);
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_EQ(logger.lines[0].first, LogType::Error);
}

TEST(OpenGL20ContextTest, MakingAnInvalidWrapperCurrentLeavesNoContextCurrent)
{
    bool hadOne = false, leftOne = true;
    std::string problem;
    std::thread([&] {
        // Has to come before `host`: once that context is current, the call would adopt it and the
        // wrapper would be valid.
        auto invalid = GetCurrentOpenGL20Context(); // a new thread has no current context
        TrevOgl2Test::HeadlessGlContext host;
        problem = host.Problem();
        if (!problem.empty())
            return;
        hadOne = glXGetCurrentContext() != nullptr;
        EXPECT_EQ(invalid->MakeCurrent(), 0);
        leftOne = glXGetCurrentContext() != nullptr;
    }).join();
    // GTEST_SKIP inside the lambda would return from the lambda alone, so the reason is carried
    // out and the skip happens here.
    if (!problem.empty())
        GTEST_SKIP() << problem;
    EXPECT_TRUE(hadOne);
    EXPECT_FALSE(leftOne);
}

TEST(OpenGL20ContextTest, AdoptsTheCurrentGlxContext)
{
    TrevOgl2Test::HeadlessGlContext host;
    if (!host.Problem().empty())
        GTEST_SKIP() << host.Problem();
    // Declared after `host`, so the wrapper is destroyed while the context it adopted still
    // exists.
    auto context = GetCurrentOpenGL20Context();
    ASSERT_TRUE(context->IsValid());
    EXPECT_EQ(context->MakeCurrent(), 0);
    EXPECT_EQ(ClearAndRead(0, 1, 0, 1), (std::array<unsigned char, 4>{0, 255, 0, 255}));
}

TEST(OpenGL20ContextTest, AdoptsASurfacelessEglContext)
{
    TrevOgl2Test::SurfacelessEglContext host;
    if (!host.Problem().empty())
        GTEST_SKIP() << host.Problem();
    TrevOgl2Test::RecordingLogger logger;
    DebugConfiguration configuration;
    configuration.logger = &logger;
    // GLEW answers "no GLX display" here after loading the entry points; the wrapper accepts that.
    auto context = GetCurrentOpenGL20Context(configuration);
    ASSERT_TRUE(context->IsValid());
    EXPECT_TRUE(logger.lines.empty());
    // Under GLEW this name is a function pointer, so a non-null value shows that the entry points
    // were loaded.
    EXPECT_NE(glGenFramebuffers, nullptr);
    EXPECT_EQ(context->MakeCurrent(), 0);
    EXPECT_EQ(ClearAndRead(0, 0, 1, 1), (std::array<unsigned char, 4>{0, 0, 255, 255}));
}

} // namespace
