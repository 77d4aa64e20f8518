#pragma once

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

/// Mesa unloads its driver before the process ends, and a leak check would then know nothing of the
/// driver's own allocations but their addresses; loaded once more here, it stays mapped to the end.
inline void KeepGlDriverLoaded()
{
    static void* const driver = ::dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    (void)driver;
}

/// The one Qt application of the test binary, on the X display with Qt Quick's threaded render loop
/// (which Qt keeps llvmpipe off unless told). Null without a display.
inline std::unique_ptr<QGuiApplication>& DrawingTestAppHolder()
{
    static std::unique_ptr<QGuiApplication> app;
    return app;
}

/// Ends the application once the tests have run. Left to the static objects' destruction at exit, it
/// would end after Qt's own globals that were made after it (those of a QML engine among them), and
/// its clean-up routines would use them.
class DrawingTestAppEnvironment final : public ::testing::Environment
{
public:
    void TearDown() override { DrawingTestAppHolder().reset(); }
};

inline QGuiApplication* DrawingTestApp()
{
    static int argc = 1;
    static char name[] = "TrevSDK.Rendering.QtQuickRenderer.Tests";
    static char* argv[] = {name, nullptr};
    static bool const made = [] {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QSG_RENDER_LOOP", "threaded", 0);
        ::setenv("QT_OPENGL_NO_SANITY_CHECK", "1", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        KeepGlDriverLoaded();
        DrawingTestAppHolder() = std::make_unique<QGuiApplication>(argc, argv);
        ::testing::AddGlobalTestEnvironment(new DrawingTestAppEnvironment);
        return true;
    }();
    return made ? DrawingTestAppHolder().get() : nullptr;
}

/// Runs `frame` on the render thread at the start of every frame of a shown window (before Qt Quick
/// draws) until it returns true, or 20 seconds pass. True when it finished.
inline bool RunOnRenderThread(QQuickWindow& window, std::function<bool()> frame)
{
    std::mutex lock;
    bool done = false;
    QMetaObject::Connection const connection = QObject::connect(
        &window, &QQuickWindow::beforeRendering, &window,
        [&] {
            std::lock_guard<std::mutex> guard(lock);
            if (!done)
                done = frame();
        },
        Qt::DirectConnection);
    bool const finished = QTest::qWaitFor(
        [&] {
            window.update();
            std::lock_guard<std::mutex> guard(lock);
            return done;
        },
        20000);
    QObject::disconnect(connection);
    return finished;
}
