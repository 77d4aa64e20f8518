#pragma once

#include <QGuiApplication>
#include <QQmlEngine>

#include <memory>

/// The one Qt application of the test binary, made on first use. The tests
/// here draw nothing, so Qt runs without a display.
inline QGuiApplication& QtTestApp()
{
    static int argc = 1;
    static char name[] = "TrevApp.FrameworkQt.Tests";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return *app;
}

/// Runs deferred deletions and queued calls.
inline void DrainEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
