#pragma once

#include "testsupport/QtTestApplication.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <mutex>

/// The one Qt application of the test binary, on the X display with Qt Quick's threaded render loop
/// (which Qt keeps llvmpipe off unless told). Null without a display.
inline QGuiApplication* DrawingTestApp()
{
    if (QGuiApplication* app = TrevTest::QtTestApplication())
        return app;
    return TrevTest::MakeDrawingQtTestApplication("TrevSDK.Rendering.QtQuickRenderer.Tests");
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
