// The 3-D view while the program prints: a 1,000,000-facet torus is dragged round through the X server, once
// with the printer connected and idle, once while its G-code streams to the scripted printer and temperature
// reports arrive every second, and once more idle after the job. The view draws frames while printing; in the
// benchmark build (bench/views, on a quiet machine) its own frame rate and the number of frames it draws while
// printing must stay within 20 % of the idle figures: neither the build processor's channel nor the job may
// hold the UI thread.
#include "BlackBoxSupport.h"
#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"
#include "testsupport/TimingBounds.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QStringList>

#include "app/core/ApplicationContext.h"
#include "app/frameworkqt/View3D.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <numeric>
#include <array>
#include <vector>
#include <functional>
#include <numbers>
#include <string>
#include <algorithm>

namespace ViewsTest
{
namespace
{

struct DragFigures
{
    int renders = 0;     ///< frames the 3-D view drew during the drag
    double seconds = 0;  ///< how long the drag took
    double meanFps = 0;  ///< the mean of the view's "m_fps" over those frames
    int windowFrames = 0; ///< frames of the whole window in the same time, the view's among them
    double RendersPerSecond() const { return seconds > 0 ? renders / seconds : 0.0; }
};

/// Turns the view: drags the pointer left and right across it with the right button held, through the X
/// server, in `steps` moves a tenth of a second apart, while the event loop runs; counts the frames the view
/// draws.
DragFigures Drag(ProgramDriver& driver, View3D& view, int steps)
{
    struct Frames
    {
        std::mutex mutex;
        std::vector<double> fps;
        bool counting = true;
    };
    auto frames = std::make_shared<Frames>();
    // The view reports each frame it draws from the render thread, where the count is taken.
    QMetaObject::Connection const connection = QObject::connect(
        &view, &View3D::fpsChanged, &view,
        [frames, target = &view] {
            std::lock_guard lock(frames->mutex);
            if (frames->counting)
                frames->fps.push_back(target->GetFPS());
        },
        Qt::DirectConnection);

    QPointF const centre = view.mapToScene({view.width() / 2, view.height() / 2});
    QString const rightButton = "3";
    QStringList arguments{"mousemove", "--window", WindowId(driver)};
    arguments << QString::number(qRound(centre.x()) - 60) << QString::number(qRound(centre.y()))
              << "mousedown" << rightButton;
    for (int i = 0; i < steps; ++i)
        arguments << "sleep" << "0.1" << "mousemove_relative" << "--" << ((i / 12) % 2 == 0 ? "10" : "-10") << "0";
    arguments << "mouseup" << rightButton;

    DragFigures figures;
    auto windowFrames = std::make_shared<std::atomic<int>>(0);
    QMetaObject::Connection const swaps = QObject::connect(
        &driver.Window(), &QQuickWindow::frameSwapped, &view, [windowFrames] { ++*windowFrames; },
        Qt::DirectConnection);
    QProcess xdotool;
    QElapsedTimer clock;
    {
        std::lock_guard lock(frames->mutex);
        frames->fps.clear();
    }
    clock.start();
    xdotool.start("xdotool", arguments);
    bool const ended =
        driver.WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, steps * 100 + 60000);
    figures.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    QObject::disconnect(connection);
    QObject::disconnect(swaps);
    figures.windowFrames = windowFrames->load();
    std::vector<double> fps;
    {
        std::lock_guard lock(frames->mutex);
        frames->counting = false;
        fps = frames->fps;
    }
    EXPECT_TRUE(ended) << "the drag ends";
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    figures.renders = static_cast<int>(fps.size());
    // "m_fps" is a mean over the last frames: the first of them in a drag still hold frames drawn before it.
    std::size_t const settled = std::min<std::size_t>(fps.size(), 10);
    if (fps.size() > settled)
        figures.meanFps = std::accumulate(fps.begin() + static_cast<std::ptrdiff_t>(settled), fps.end(), 0.0) /
                          static_cast<double>(fps.size() - settled);
    return figures;
}

TEST(PerformanceScenario, ViewDragWhileATorusPrints)
{
    if (sanitizerBuild)
        GTEST_SKIP() << "frame times mean nothing in a sanitizer build";
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    // Heaters that reach their targets at once, so the job's heating waits are over in a moment, and moves of
    // 5 ms each, so the job streams as to a printer that moves.
    ScriptedPrinter printer(std::filesystem::path(ScratchFolder()) / "print-drag-printer", 1000.0, 0.005);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const torus = ScratchFolder() + "print-drag-torus.stl";
    // 1000 x 500 quads of two facets: R 30 mm, r 10 mm in the middle of the 200 mm bed.
    WriteTorus(torus, 1000, 500, 30.0, 10.0, 100.0, 100.0);
    int const result = RunProgram([&](ProgramDriver& driver) {
        // The print page, from which a user prints, is shown in both drags.
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, torus, print));
        auto* view = qobject_cast<View3D*>(driver.Find("view3D"));
        ASSERT_NE(view, nullptr);
        int const steps = 100;
        QImage const still = driver.Screenshot("print-drag-before.png");
        DragFigures const idle = Drag(driver, *view, steps);
        QImage const turned = driver.Screenshot("print-drag-idle.png");
        // The drag ends 40 degrees from where it began: a drag that leaves the picture as it was measured
        // redraws of an unchanged view.
        QRect const area = SceneRect(*view).toAlignedRect();
        EXPECT_GT(CountDifferent(still, turned, area), area.width() * area.height() / 50)
            << "the drag turned the view";

        ASSERT_TRUE(driver.Click(print));
        auto state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        auto const samples = [&] { return Evaluate(driver, "m_temperature_history.m_list.length").toInt(); };
        int const before = samples();
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 7; }, 300000)) << "printing; state " << state();
        // A few temperature reports into the job.
        ASSERT_TRUE(driver.WaitFor([&] { return samples() >= before + 2; }, 60000))
            << "temperature reports while printing: " << samples() - before;
        ASSERT_EQ(state(), 7) << "the job still prints";
        DragFigures const printing = Drag(driver, *view, steps);
        int const after = state();
        driver.Screenshot("print-drag-printing.png");

        ASSERT_EQ(after, 7) << "the job printed throughout the drag; a longer job is needed";

        // Stop the job; the printer goes back to idle.
        QQuickItem* stop = driver.WaitForItem("stopButton");
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(driver.Click(stop));
        EXPECT_TRUE(driver.WaitFor([&] { return state() == 4; }, 120000)) << "state " << state();
        // A second idle drag after the job, for the figures: how far the machine's other load moved the idle
        // rate while the test ran.
        DragFigures const idleAfter = Drag(driver, *view, steps);

        auto describe = [](DragFigures const& f) {
            return std::to_string(f.renders) + " frames in " + std::to_string(f.seconds) + " s (" +
                   std::to_string(f.RendersPerSecond()) + " a second, m_fps " + std::to_string(f.meanFps) + ", " +
                   std::to_string(f.windowFrames) + " window frames)";
        };
        std::cerr << "dragging the 1,000,000-facet torus: idle " << describe(idle) << "; printing "
                  << describe(printing) << "; idle again " << describe(idleAfter) << "\n";
        ASSERT_GE(idle.renders, 20) << "the idle drag drew frames";
        ASSERT_GE(idleAfter.renders, 20) << "the idle drag after the job drew frames";
        EXPECT_GE(printing.renders, 20) << "the drag while printing drew frames";
        // The rates compared mean something only on a quiet machine: held in the benchmark build.
        if (TrevTest::kHoldTimingBounds)
        {
            EXPECT_GE(printing.meanFps, 0.8 * idle.meanFps);
            EXPECT_GE(printing.RendersPerSecond(), 0.8 * idle.RendersPerSecond());
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
