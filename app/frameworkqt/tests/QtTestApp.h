#pragma once

#include "testsupport/QtTestApplication.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <cstdlib>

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
    return TrevTest::MakeDrawingQtTestApplication("TrevApp.FrameworkQt.Tests");
}

/// Runs deferred deletions and queued calls.
inline void DrainEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
