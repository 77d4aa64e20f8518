#pragma once
// The program's context with its real scene under the 3D view, shown in a window under the X display
// with Mesa's software renderer; skips without a display.

#include "app/core/ApplicationContext.h"
#include "app/core/IScene3D.h"
#include "app/frameworkqt/ApplicationContextBaseQt.h"
#include "app/frameworkqt/View3D.h"
#include "testsupport/QtTestApplication.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace SceneViewTest
{

/// The application on the X display with the threaded render loop and llvmpipe; null without a display.
inline QGuiApplication* DrawingApp()
{
    if (QGuiApplication* app = TrevTest::QtTestApplication())
        return app;
    // The scene tests and the page view tests both run under this name, and load different pages under the same
    // resource names: Qt's compiled-QML cache in the user's cache folder would hand one binary the other's page.
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);
    return TrevTest::MakeDrawingQtTestApplication("TrevBuilder.Scene.Tests");
}

/// The application for tests that draw nothing: the drawing one when there is a display, else one
/// without a display.
inline QGuiApplication& AnyApp()
{
    if (QGuiApplication* app = DrawingApp())
        return *app;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The scene tests and the page view tests both run under this name, and load different pages under the same
    // resource names: Qt's compiled-QML cache in the user's cache folder would hand one binary the other's page.
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);
    return TrevTest::MakeQtTestApplication("TrevBuilder.Scene.Tests");
}

/// Where the screenshots of a run go (the test's scratch folder).
inline std::string ScratchFolder()
{
    char const* scratch = std::getenv("TEST_TMPDIR");
    return scratch != nullptr && *scratch != '\0' ? scratch : "/tmp";
}

class Fixture : public ::testing::Test
{
protected:
    static constexpr int kSide = 400;

    void SetUp() override
    {
        QGuiApplication* app = DrawingApp();
        if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        _window = std::make_unique<QQuickView>();
        _base = std::make_unique<ApplicationContextBaseQt>(*app, *_window->engine());
        _context = dynamic_cast<ApplicationContext*>(_base->GetApplicationContext());
        ASSERT_NE(nullptr, _context);
        QByteArray const qml = "import QtQuick 2.15\nimport trevalis.rendering 1.0\n"
                               "Rectangle { width: " + QByteArray::number(kSide) + "; height: " +
                               QByteArray::number(kSide) + "; color: \"black\"\n"
                               "  View3D { objectName: \"view\"; anchors.fill: parent } }\n";
        QQmlComponent component(_window->engine());
        component.setData(qml, QUrl());
        auto* root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_NE(nullptr, root) << component.errorString().toStdString();
        _window->setContent(QUrl(), &component, root);
        _view = root->findChild<View3D*>(QStringLiteral("view"));
        ASSERT_NE(nullptr, _view);
        ASSERT_TRUE(_view->setProperty("applicationContext", QVariant::fromValue(_base.get())));
        _window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_window.get()));
    }

    void TearDown() override
    {
        _window.reset();
        _base.reset();
    }

    IScene3D& Scene() { return _context->GetScene(); }

    /// Redraws and returns the window's picture once two frames in a row agree, saved as `name`.png in
    /// the scratch folder.
    QImage Shot(std::string const& name)
    {
        QImage last;
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            Scene().RequestRedraw();
            QTest::qWait(100);
            QImage const now = _window->grabWindow();
            if (!last.isNull() && now == last)
                break;
            last = now;
        }
        last.save(QString::fromStdString(ScratchFolder() + "/" + name + ".png"));
        return last;
    }

    std::unique_ptr<QQuickView> _window;
    std::unique_ptr<ApplicationContextBaseQt> _base;
    ApplicationContext* _context = nullptr;
    View3D* _view = nullptr;
};

} // namespace SceneViewTest
