// A large import in the real program: its row's bar follows the operation, never falls back, and the bar on
// screen is as long as the progress says; the status bar shows the overall bar meanwhile.
#include "ScenarioSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

namespace ViewsTest
{
namespace
{


/// Records every value a row's "progress" takes, also those the event loop never sees between two updates
/// that arrive together.
class ProgressRecorder : public QObject
{
    Q_OBJECT
public:
    explicit ProgressRecorder(QQuickItem* row) : _row(row)
    {
        QMetaProperty const progress =
            row->metaObject()->property(row->metaObject()->indexOfProperty("progress"));
        QMetaMethod const changed = progress.notifySignal();
        QMetaMethod const record = metaObject()->method(metaObject()->indexOfSlot("Record()"));
        connect(row, changed, this, record);
        Record();
    }
    std::vector<double> values;

public slots:
    void Record()
    {
        if (!_row || _row->property("complete").toBool())
            return;
        double const value = _row->property("progress").toDouble();
        if (values.empty() || value != values.back())
        {
            values.push_back(value);
            if (onValue)
                onValue(value);
        }
    }

public:
    /// Called with each new value as it is set, before the event loop runs again.
    std::function<void(double)> onValue;

    /// Runs work at the next turn of the event loop, ahead of the events already waiting there: on a busy
    /// machine the import's later reports can be queued before the loop turns, and work queued behind them
    /// would see only the end.
    void RunAhead(std::function<void()> work)
    {
        QCoreApplication::postEvent(this, new AheadEvent(std::move(work)), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != AheadEvent::Type)
            return QObject::event(e);
        static_cast<AheadEvent*>(e)->work();
        return true;
    }

private:
    /// Carries its own work, so that each posted event runs exactly the work it was posted with.
    struct AheadEvent : QEvent
    {
        static constexpr QEvent::Type Type = static_cast<QEvent::Type>(QEvent::User + 1);
        explicit AheadEvent(std::function<void()> w) : QEvent(Type), work(std::move(w)) {}
        std::function<void()> work;
    };

    QPointer<QQuickItem> _row;
};

/// The share of the track's middle line that shows the fill colour.
double FilledShare(QImage const& picture, QRect const& track)
{
    int const y = track.center().y();
    int filled = 0;
    for (int x = track.left(); x <= track.right(); ++x)
        if (CountColour(picture, QRect(x, y, 1, 1), QColor("#1e88e5"), 16) == 1)
            ++filled;
    return track.width() > 0 ? static_cast<double>(filled) / track.width() : 0.0;
}

/// Every wait of the scenario ends when the program reaches the state it waits for: a slower build or a
/// busier machine stretches each step of a two-million-triangle import, and only the test's own time limit
/// (CTest's) stands for a program that never gets there.
constexpr int untilReached = std::numeric_limits<int>::max();

/// Runs the event loop until `done` holds or `ms` passed, asking `done` every millisecond. The driver's own
/// wait sleeps between turns, so the reports of a quick import would arrive in one batch after a sleep,
/// where the program's own loop handles each report as it comes.
bool PollFor(std::function<bool()> const& done, int ms)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool result = done();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        result = done();
        if (result || clock.elapsed() > ms)
            loop.quit();
    });
    if (!result)
    {
        tick.start();
        loop.exec();
    }
    return result;
}

TEST(ImportProgressScenario, TwoMillionTriangleImportShowsItsProgress)
{
    // Two million triangles: the read runs on every core, and a picture of the whole window takes longer
    // than reading one million.
    std::string const stl = WriteGridStl(ScratchFolder() + "grid-2m.stl", 1000, 1000, 100.0f, 200.0f);
    int const result = RunProgram([&](ProgramDriver& driver) {
        // A frame can be taken only of a window that is on the screen: the read now ends its first tenth
        // before a busy X server shows the window.
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, untilReached));
        bool shot = false;
        bool overallShown = false;
        std::vector<double> seen;
        // The program applies the reports that wait for the UI thread in one go: on a machine busy enough to
        // keep that thread from running through the whole read, they all arrive at once and no frame can
        // show the import part-way, as none would for a user. The part is then imported again, up to twice.
        for (int attempt = 1; attempt <= 3 && !shot; ++attempt)
        {
            std::vector<QPointer<QQuickItem>> earlier;
            for (QQuickItem* row : RowsTopDown(driver, "operationRow"))
                earlier.emplace_back(row);
            auto const isEarlier = [&earlier](QQuickItem* row) {
                return std::find(earlier.begin(), earlier.end(), row) != earlier.end();
            };
            driver.Invoke(ImportCommand({stl}));
            std::unique_ptr<ProgressRecorder> recorder;
            bool const ended = PollFor(
                [&] {
                    QQuickItem* row = nullptr;
                    for (QQuickItem* candidate : RowsTopDown(driver, "operationRow"))
                        if (candidate->property("name").toString() == "STL Import" && !isEarlier(candidate))
                            row = candidate;
                    if (row == nullptr)
                        return false;
                    // A frame of the import part-way, taken between two events: a bar that shows a value in
                    // the middle of the run must be as long as the value. The row may be gone (its operation
                    // ended) when a frame asked for at the next event is taken.
                    auto const takeShot = [&driver, &shot, row = QPointer<QQuickItem>(row)] {
                        if (!row)
                            return;
                        double const value = row->property("progress").toDouble();
                        if (shot || row->property("complete").toBool() || value < 0.1 || value > 0.9)
                            return;
                        // A later import's row lies below the earlier ones: the list is scrolled to it, as a
                        // user would.
                        if (QQuickItem* list = driver.Find("operationsList"))
                        {
                            // The column places a new row only when it lays out, before the next frame.
                            QMetaObject::invokeMethod(row->parentItem(), "forceLayout");
                            double const top = row->mapToItem(list, QPointF(0, 0)).y();
                            if (top < 0 || top + row->height() > list->height())
                                list->setProperty("contentY", list->property("contentY").toDouble() + top);
                        }
                        // No event is handled between reading the value and grabbing the frame.
                        QImage const picture = driver.Window().grabWindow();
                        QQuickItem* track = driver.Find("operationBar", row);
                        EXPECT_NE(track, nullptr);
                        if (track == nullptr || row->property("progress").toDouble() != value)
                            return;
                        shot = true;
                        EXPECT_TRUE(picture.save(
                            QString::fromStdString(ScreenshotFolder() + "/import-progress.png")));
                        EXPECT_FALSE(IsBlank(picture));
                        QRect const area = SceneRect(*track, driver.Window().devicePixelRatio()).toRect();
                        EXPECT_NEAR(FilledShare(picture, area), value, 0.05) << "progress " << value;
                    };
                    if (!recorder)
                    {
                        // On a busy machine the reports can come faster than this poll turns, so each new
                        // value also asks for a frame at the next turn of the event loop, ahead of the
                        // reports queued after it (not inside the model's change, where the scene cannot be
                        // drawn).
                        recorder = std::make_unique<ProgressRecorder>(row);
                        ProgressRecorder* context = recorder.get();
                        recorder->onValue = [&driver, &overallShown, context, takeShot](double) {
                            QQuickItem* status = driver.Find("overallProgress");
                            overallShown = overallShown || (status != nullptr && status->isVisible());
                            context->RunAhead(takeShot);
                        };
                    }
                    if (row->property("complete").toBool())
                        return true;
                    QQuickItem* status = driver.Find("overallProgress");
                    overallShown = overallShown || (status != nullptr && status->isVisible());
                    takeShot();
                    return false;
                },
                untilReached);
            ASSERT_TRUE(ended);
            ASSERT_TRUE(recorder);
            seen = recorder->values;
            EXPECT_GE(seen.size(), 2u);
            for (std::size_t i = 1; i < seen.size(); ++i)
                EXPECT_GE(seen[i], seen[i - 1]) << "step " << i;
            // Once done (the import queues an analysis of the part), no row keeps a bar.
            ASSERT_TRUE(WaitForOperationsToEnd(driver, untilReached));
            if (!shot)
                std::cerr << "import " << attempt << ": no frame caught it part-way\n";
        }
        EXPECT_TRUE(shot) << "no frame caught the import part-way";
        EXPECT_TRUE(overallShown);
        EXPECT_TRUE(driver.WaitFor(
            [&] {
                for (QQuickItem* row : RowsTopDown(driver, "operationRow"))
                    if (driver.Find("operationBar", row)->isVisible())
                        return false;
                return true;
            },
            untilReached));
        for (QQuickItem* row : RowsTopDown(driver, "operationRow"))
            EXPECT_FALSE(driver.Find("operationBar", row)->isVisible())
                << row->property("name").toString().toStdString() << " "
                << row->property("progress").toDouble();
        EXPECT_TRUE(driver.WaitFor([&] { return !driver.Find("overallProgress")->isVisible(); }, untilReached));
        std::cerr << "progress values seen before completion:";
        for (double const value : seen)
            std::cerr << " " << value;
        std::cerr << "\n";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest

#include "ImportProgressScenario.moc"
