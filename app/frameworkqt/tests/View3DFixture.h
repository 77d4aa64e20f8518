#pragma once

#include "app/frameworkqt/ApplicationContextBaseQt.h"
#include "app/frameworkqt/View3D.h"

#include "QtTestApp.h"
#include "RecordingScene.h"

#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/// A shown window with the 3D view over the recording scene and a plain
/// rectangle beside it; skips without an X display.
class View3DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QGuiApplication* app = QtDrawingTestApp();
        if (app == nullptr)
            GTEST_SKIP() << "no X display";
        static int windows = 0;
        _firstWindow = windows++ == 0;
        _window = std::make_unique<QQuickView>();
        _base = std::make_unique<ApplicationContextBaseQt>(*app, *_window->engine());
        for (IService* service : _base->GetApplicationContext()->_GetServices())
            if (auto* scene = dynamic_cast<RecordingScene3D*>(service))
                _scene = scene;
        _window->setSource(QUrl(QStringLiteral("qrc:/qml/View3DWindow.qml")));
        _view = _window->rootObject()->findChild<View3D*>(QStringLiteral("view"));
        ASSERT_NE(_view, nullptr);
        // As QML sets it.
        ASSERT_TRUE(_view->setProperty("applicationContext", QVariant::fromValue(_base.get())));
        _window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_window.get()));
        ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().rendered > 0; }));
    }

    void TearDown() override
    {
        _window.reset();
        _base.reset();
    }

    /// Lets the event loop run until `done` holds, at most 20 seconds.
    static bool WaitFor(std::function<bool()> const& done) { return QTest::qWaitFor(done, 20000); }

    std::unique_ptr<QQuickView> _window;
    std::unique_ptr<ApplicationContextBaseQt> _base;
    RecordingScene3D* _scene = nullptr;
    View3D* _view = nullptr;
    /// The first window of the process: its render thread is the one recorded as Render (a role keeps
    /// its first thread for the life of the process).
    bool _firstWindow = false;
};
