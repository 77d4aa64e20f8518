#pragma once

#include "testsupport/QtTestApplication.h"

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
inline QGuiApplication* DrawingTestApp()
{
    static bool const made = [] {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QSG_RENDER_LOOP", "threaded", 0);
        ::setenv("QT_OPENGL_NO_SANITY_CHECK", "1", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        KeepGlDriverLoaded();
        TrevTest::MakeQtTestApplication("TrevSDK.Rendering.QtQuickRenderer.Tests");
        return true;
    }();
    return made ? TrevTest::QtTestApplication() : nullptr;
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
