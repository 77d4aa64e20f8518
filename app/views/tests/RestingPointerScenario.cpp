// The 3-D view of the real program with 200 parts of 10,000 triangles each (2 million triangles on
// llvmpipe): a pointer resting over it for 10 s draws no frame, and a camera drag over closed parts draws at
// least 8 frames a second; the same with open grids prints its rate. Prints the drag's frame rate with the
// number of cores. It runs for minutes and means something only on a quiet machine, so it runs on request
// (--gtest_also_run_disabled_tests); the view tests of app/frameworkqt check on every run that a resting
// pointer draws nothing.
#include "ScenarioSupport.h"

#include "app/frameworkqt/View3D.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>

namespace ViewsTest
{
namespace
{

/// Counts the frames the view draws (it reports each one from the render thread).
class FrameCounter
{
public:
    explicit FrameCounter(View3D& view)
    {
        auto frames = _frames;
        _connection = QObject::connect(&view, &View3D::fpsChanged, &view, [frames] { ++*frames; }, Qt::DirectConnection);
    }
    ~FrameCounter() { QObject::disconnect(_connection); }
    int Count() const { return _frames->load(); }

private:
    std::shared_ptr<std::atomic<int>> _frames = std::make_shared<std::atomic<int>>(0);
    QMetaObject::Connection _connection;
};

void SendMouse(QQuickWindow& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, at, QPointF(window.mapToGlobal(at.toPoint())), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

/// What the view drew with 200 parts of one shape: frames in 10 s of a resting pointer, then a drag's.
struct DragFigures
{
    int restingFrames = -1;
    int dragFrames = 0;
    int moves = 0;
    double seconds = 0.0;
    int steppedFrames = 0;
    double steppedSeconds = 0.0;
    double Rate() const { return seconds > 0.0 ? dragFrames / seconds : 0.0; }
    double SteppedRate() const { return steppedSeconds > 0.0 ? steppedFrames / steppedSeconds : 0.0; }
};

/// Imports 200 copies of the STL, lets the pointer rest over the view for 10 s and drags the camera with
/// the right button, first as a hand does, then each step waiting for the view's frame; prints the
/// figures under `name`.
DragFigures MeasureTwoHundredParts(std::string const& stl, std::string const& name)
{
    DragFigures figures;
    int const result = RunProgram([&](ProgramDriver& driver) {
        auto* const view = qobject_cast<View3D*>(driver.Find("view3D"));
        ASSERT_NE(view, nullptr);
        QQuickItem* const list = driver.Find("partList");
        ASSERT_NE(list, nullptr);
        driver.Invoke(ImportCommand(std::vector<std::string>(200, stl)));
        ASSERT_TRUE(driver.WaitFor([&] { return list->property("count").toInt() == 200; }, 240000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 480000));
        driver.WaitFor([&] { return DismissWarning(driver); }, 1000);
        driver.Invoke("View.Isometric");

        // The pointer comes to rest over the view; the frames its arrival asks for are drawn first.
        QPointF const centre = view->mapToScene({view->width() / 2, view->height() / 2});
        QTest::mouseMove(&driver.Window(), centre.toPoint());
        FrameCounter settling(*view);
        int seen = -1;
        while (seen != settling.Count())
        {
            seen = settling.Count();
            driver.WaitFor([] { return false; }, 1500);
        }
        driver.Screenshot(QString::fromStdString("resting-pointer-200-" + name + ".png"));
        FrameCounter resting(*view);
        driver.WaitFor([] { return false; }, 10000);
        figures.restingFrames = resting.Count();

        // A drag with the right button as a hand makes it, for 6 s: the pointer moves every 15 ms whether or
        // not the view has drawn the last move (while Qt Quick's render thread draws a frame, the window
        // waits for it before it takes the next event, so the moves come once a frame).
        QQuickWindow& window = driver.Window();
        SendMouse(window, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
        auto along = [&](int i) { return centre + QPointF(((i / 20) % 2 == 0 ? 2.5 : -2.5) * (i % 20), 0); };
        {
            FrameCounter dragging(*view);
            int moves = 0;
            QTimer pointer;
            QObject::connect(&pointer, &QTimer::timeout, [&] {
                ++moves;
                SendMouse(window, QEvent::MouseMove, along(moves), Qt::NoButton, Qt::RightButton);
            });
            QElapsedTimer clock;
            clock.start();
            pointer.start(15);
            driver.WaitFor([] { return false; }, 6000);
            pointer.stop();
            figures.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
            figures.dragFrames = dragging.Count();
            figures.moves = moves;
        }
        // The same drag where each move waits for the view's frame before the next: what one frame costs
        // from the event to the picture, the harness's own wait included.
        {
            FrameCounter stepping(*view);
            int const steps = 40;
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= steps; ++i)
            {
                int const before = stepping.Count();
                SendMouse(window, QEvent::MouseMove, along(i), Qt::NoButton, Qt::RightButton);
                ASSERT_TRUE(driver.WaitFor([&] { return stepping.Count() > before; }, 30000)) << "step " << i;
            }
            figures.steppedSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
            figures.steppedFrames = stepping.Count();
        }
        SendMouse(window, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
        driver.Screenshot(QString::fromStdString("resting-pointer-200-" + name + "-after-drag.png"));
    });
    EXPECT_EQ(result, 0);
    std::cerr << "200 " << name << " of 10,000 triangles: " << figures.restingFrames
              << " frames in 10 s of a resting pointer; camera drag " << figures.Rate() << " frames a second ("
              << figures.dragFrames << " in " << figures.seconds << " s, " << figures.moves
              << " pointer moves); each move waiting for its frame " << figures.SteppedRate() << " frames a second ("
              << figures.steppedFrames << " in " << figures.steppedSeconds << " s) on "
              << std::thread::hardware_concurrency() << " cores\n";
    return figures;
}

} // namespace

// Parts as users import them: closed solids, here a torus of 10,000 triangles, 22 mm across, 3 mm above
// the bed, whose back faces the view culls.
TEST(PerformanceScenario, DISABLED_TwoHundredPartsRestingPointerDrawsNothingAndADragTurnsAtEightFramesASecond)
{
    if (sanitizerBuild)
        GTEST_SKIP() << "frame times mean nothing in a sanitizer build";
    std::string const torus = ScratchFolder() + "torus.stl";
    WriteTorus(torus, 100, 50, 8.0, 3.0, 0.0, 0.0);
    DragFigures const figures = MeasureTwoHundredParts(torus, "tori");
    EXPECT_EQ(figures.restingFrames, 0);
    EXPECT_GE(figures.Rate(), 8.0);
}

// Open one-sided grids, which the view draws from both sides: the drag's rate is printed beside the closed
// parts' figure.
TEST(PerformanceScenario, DISABLED_TwoHundredOpenGridsRestingPointerDrawsNothingAndADragsRateIsPrinted)
{
    if (sanitizerBuild)
        GTEST_SKIP() << "frame times mean nothing in a sanitizer build";
    // A 20 x 20 mm grid 2 mm above the bed, 10,000 triangles.
    std::string const slab = WriteGridStl(ScratchFolder() + "slab.stl", 50, 100, 20.0f, 20.0f, 2.0f);
    EXPECT_EQ(MeasureTwoHundredParts(slab, "grids").restingFrames, 0);
}

} // namespace ViewsTest
