// Frame times of the real program on llvmpipe, each against a baseline measured in the same X server: the main
// window's first frame against a bare window holding only the 3-D view, and a list of 200 parts scrolling
// against the same list with plain rectangles for rows.
#include "ScenarioSupport.h"
#include "testsupport/TimingBounds.h"

#include "app/coreqt/ApplicationContextQt.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <numeric>

namespace ViewsTest
{
namespace
{

/// Milliseconds from showing the window to its first frame on the screen.
long long FirstFrame(ProgramDriver& driver, QQuickWindow& window)
{
    // Frame reports are queued from the render thread and may arrive after the connection is gone.
    auto first = std::make_shared<long long>(-1);
    auto clock = std::make_shared<QElapsedTimer>();
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [first, clock] {
        if (*first < 0)
            *first = clock->elapsed();
    });
    clock->start();
    window.show();
    driver.WaitFor([&] { return *first >= 0; }, 10000);
    QObject::disconnect(connection);
    return *first;
}

struct FrameTimes
{
    double mean = 0;
    double longest = 0;
};

/// Scrolls the list by 11 pixels a frame, back and forth, for `frames` frames; the times between frames.
FrameTimes Scroll(ProgramDriver& driver, QQuickItem& list, int frames)
{
    struct State
    {
        std::vector<double> times;
        QElapsedTimer clock;
        double direction = 1.0;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    QPointer<QQuickItem> target(&list);
    auto advance = [state, target] {
        if (!target)
            return;
        double const end = std::max(0.0, target->property("contentHeight").toDouble() - target->height());
        double y = target->property("contentY").toDouble() + state->direction * 11.0;
        if (y > end || y < 0)
        {
            state->direction = -state->direction;
            y = std::clamp(y, 0.0, end);
        }
        target->setProperty("contentY", y);
    };
    // Frame reports are queued from the render thread and may arrive after the connection is gone.
    auto connection = QObject::connect(&driver.Window(), &QQuickWindow::frameSwapped, &list, [state, advance, frames] {
        if (state->done)
            return;
        if (state->clock.isValid())
            state->times.push_back(static_cast<double>(state->clock.nsecsElapsed()) / 1e6);
        state->clock.restart();
        if (static_cast<int>(state->times.size()) < frames)
            advance();
        else
            state->done = true;
    });
    advance();
    driver.WaitFor([&] { return state->done; }, 60000);
    QObject::disconnect(connection);
    std::vector<double> times = state->times;
    // The first interval still holds the start; it is left out.
    if (times.size() > 1)
        times.erase(times.begin());
    FrameTimes result;
    if (!times.empty())
    {
        result.mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
        result.longest = *std::max_element(times.begin(), times.end());
    }
    return result;
}

TEST(PerformanceScenario, FirstFrameOfTheMainWindow)
{
    if (sanitizerBuild)
        GTEST_SKIP() << "frame times mean nothing in a sanitizer build";
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Session().firstFrameMs >= 0; }));
        long long const mainWindow = driver.Session().firstFrameMs;

        QQmlEngine* engine = qmlEngine(&driver.Window());
        ASSERT_NE(engine, nullptr);
        QQmlComponent component(engine);
        component.setData("import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport trevalis.rendering 1.0\n"
                          "Window { width: 1280; height: 800; property var context\n"
                          "  View3D { anchors.fill: parent; applicationContext: context } }",
                          QUrl("qrc:/bare-view.qml"));
        QObject* object = component.beginCreate(driver.Session().contextQt.GetQmlContext());
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        object->setProperty("context", QVariant::fromValue(static_cast<QObject*>(&driver.Session().contextQt)));
        component.completeCreate();
        std::unique_ptr<QQuickWindow> bare(qobject_cast<QQuickWindow*>(object));
        ASSERT_TRUE(bare);
        QSurfaceFormat format = bare->format();
        format.setDepthBufferSize(32);
        format.setVersion(2, 1);
        bare->setFormat(format);
        long long const bareWindow = FirstFrame(driver, *bare);
        bare->close();

        std::cerr << "first frame: main window " << mainWindow << " ms, bare 3-D view " << bareWindow << " ms\n";
        ASSERT_GE(bareWindow, 0);
        if (TrevTest::kHoldTimingBounds)
        {
            EXPECT_LE(mainWindow, 1000);
            // Below 20 ms the comparison measures the clock, not the window.
            EXPECT_LE(static_cast<double>(mainWindow), std::max(1.5 * static_cast<double>(bareWindow), 20.0));
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(PerformanceScenario, TwoHundredPartsScroll)
{
    if (sanitizerBuild)
        GTEST_SKIP() << "frame times mean nothing in a sanitizer build";
    std::string const cube = TestDataFolder() + "/stl/cube_ascii.stl";
    int const result = RunProgram([&](ProgramDriver& driver) {
        driver.Invoke(ImportCommand(std::vector<std::string>(200, cube)));
        QQuickItem* list = driver.Find("partList");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return list->property("count").toInt() == 200; }, 120000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 240000));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        // The user points at the list while scrolling it.
        QTest::mouseMove(&driver.Window(), list->mapToScene({list->width() / 2, list->height() / 2}).toPoint());
        driver.WaitForFrame();

        FrameTimes const rows = Scroll(driver, *list, 150);

        // Owned by the list, which keeps using it as its delegate.
        auto* plainRows = new QQmlComponent(qmlEngine(list), list);
        QQmlComponent& plain = *plainRows;
        plain.setData("import QtQuick 2.12\nRectangle { width: 300; height: 48; color: index % 2 ? \"#eeeeee\" : \"white\" }",
                      QUrl("qrc:/plain-row.qml"));
        ASSERT_TRUE(plain.isReady()) << plain.errorString().toStdString();
        list->setProperty("contentY", 0);
        list->setProperty("delegate", QVariant::fromValue(plainRows));
        driver.WaitForFrame();
        FrameTimes const rectangles = Scroll(driver, *list, 150);

        std::cerr << "scrolling 200 parts: rows " << rows.mean << " ms a frame (longest " << rows.longest
                  << "), plain rectangles " << rectangles.mean << " ms (longest " << rectangles.longest << ")\n";
        EXPECT_GT(rows.mean, 0);
        EXPECT_GT(rectangles.mean, 0);
        // Two scrolls one after the other compare what a busy machine's scheduler made of each, and its longest
        // frame is what it made of one moment: held to their bounds in the benchmark build only.
        if (TrevTest::kHoldTimingBounds)
        {
            EXPECT_LE(rows.mean, 1.5 * rectangles.mean);
            EXPECT_LE(rows.longest, 50.0);
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
