#pragma once

#include "testsupport/QtTestApplication.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace QtTestAppDetail
{
inline QGuiApplication& Make(char const* platform)
{
    ::setenv("QT_QPA_PLATFORM", platform, 1);
    return TrevTest::MakeQtTestApplication("TrevApp.FrameworkQt.Tests");
}
} // namespace QtTestAppDetail

/// The one Qt application of the test binary, made on first use. Tests that
/// draw nothing run Qt without a display.
inline QGuiApplication& QtTestApp()
{
    if (QGuiApplication* app = TrevTest::QtTestApplication())
        return *app;
    char const* platform = std::getenv("QT_QPA_PLATFORM");
    return QtTestAppDetail::Make(platform != nullptr && *platform != '\0' ? platform : "offscreen");
}

/// The application for tests that draw: on the X display with Qt Quick's
/// threaded render loop and Mesa's software renderer (Qt keeps llvmpipe off
/// the threaded loop unless told). Null without a display, or when the
/// application was already made without one (the test then skips).
inline QGuiApplication* QtDrawingTestApp()
{
    if (QGuiApplication* app = TrevTest::QtTestApplication())
        return QGuiApplication::platformName() == QLatin1String("xcb") ? app : nullptr;
    if (std::getenv("DISPLAY") == nullptr)
        return nullptr;
    ::setenv("QSG_RENDER_LOOP", "threaded", 0);
    ::setenv("QT_OPENGL_NO_SANITY_CHECK", "1", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Mesa unloads its driver before the process ends, and a leak check would then know nothing of the
    // driver's own allocations but their addresses; loaded once more here, it stays mapped to the end.
    static void* const driver = ::dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    (void)driver;
    return &QtTestAppDetail::Make("xcb");
}

/// Runs deferred deletions and queued calls.
inline void DrainEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
