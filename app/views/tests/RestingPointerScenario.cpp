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
    double seconds = 0.0;
    double Rate() const { return seconds > 0.0 ? dragFrames / seconds : 0.0; }
};

/// Imports 200 copies of the STL, lets the pointer rest over the view for 10 s and drags the camera with
/// the right button, each step waiting for the view's frame; prints the figures under `name`.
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

        // A drag with the right button: each step waits for the view's frame.
        FrameCounter dragging(*view);
        QQuickWindow& window = driver.Window();
        SendMouse(window, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
        int const steps = 40;
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= steps; ++i)
        {
            int const before = dragging.Count();
            SendMouse(window, QEvent::MouseMove, centre + QPointF(((i / 10) % 2 == 0 ? 5.0 : -5.0) * (i % 10), 0),
                      Qt::NoButton, Qt::RightButton);
            ASSERT_TRUE(driver.WaitFor([&] { return dragging.Count() > before; }, 30000)) << "step " << i;
        }
        figures.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        figures.dragFrames = dragging.Count();
        SendMouse(window, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
        driver.Screenshot(QString::fromStdString("resting-pointer-200-" + name + "-after-drag.png"));
    });
    EXPECT_EQ(result, 0);
    std::cerr << "200 " << name << " of 10,000 triangles: " << figures.restingFrames
              << " frames in 10 s of a resting pointer; camera drag " << figures.Rate() << " frames a second ("
              << figures.dragFrames << " in " << figures.seconds << " s) on " << std::thread::hardware_concurrency()
              << " cores\n";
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
