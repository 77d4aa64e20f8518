/*
 * Feeds temperature reports to a TemperatureHistory under a clock that the tests move by hand, and
 * checks what it keeps and publishes. A report goes in through Add, is stamped with the fixture's
 * `now`, and is read back both from Samples() and from the nodes under "m_temperature_history".
 * Printer state changes reach the history through the state model: on the test's thread they act
 * at once, from another thread only after the queue is drained. The last test reads the same nodes
 * from QML, as a plot would, and is the one that measures real time.
 */
#include "PrinterTestSupport.h"
#include "PropertyPath.h"
#include "testsupport/TimingBounds.h"

#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/PrinterStateModel.h"
#include "app/printer/TemperatureHistory.h"

#include <QQmlEngine>
#include <QQmlExpression>

#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <thread>

namespace
{

using Printer::PrinterStateModel;
using Printer::TemperatureHistory;
using Data = Printer::PrinterControlModel::TemperatureData;
using namespace std::chrono_literals;

// `history` comes last because it refers to the set, the state and the queue and reads `now`; it
// is thus also destroyed first.
struct TemperatureHistoryTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterStateModel state{queue.Get(), channel, logger};
    // Starts well away from zero, so a published time of 0 shows that times count from the first
    // sample: the raw clock would give 18000000 ms. It also leaves room to step back.
    std::chrono::steady_clock::time_point now{std::chrono::hours(5)};
    // The lambda reads `now` at each call, so assigning to `now` is all it takes to move the
    // history's time.
    TemperatureHistory history{*set, state, queue.Get(), [this] { return now; }};

    // The order is bed, first nozzle, second nozzle, then their targets in the same order; the
    // second nozzle stays at 0.
    void Report(float bed, float nozzle) { history.Add(Data{bed, nozzle, 0, 60, 210, 0}); }
    IPropertyList& List() { return PrinterTest::Node<IPropertyList>(*set, {"m_temperature_history"}); }
    // Index 0 is the oldest sample. The index is a step of the path, written as text between the
    // list's name and the value's name.
    int Published(int index, char const* name)
    {
        return PrinterTest::Node<IPropertyInteger>(*set,
                                                   {"m_temperature_history", std::to_string(index), name})
            .GetValue();
    }
    /// The published times, oldest first.
    std::vector<int> Times()
    {
        std::vector<int> times;
        for (int i = 0; i < List().Count(); ++i)
            times.push_back(Published(i, "m_time"));
        return times;
    }
};

TEST_F(TemperatureHistoryTest, PublishesEachReportAsWholeDegreesOldestFirst)
{
    struct Row
    {
        float reported;
        int shown;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Values are rounded to the nearest degree, so 209.6 gives 210 and -0.4 gives 0. NaN and 1e30
    // have no int value, and converting them directly would be undefined behaviour, so 0 is shown.
    std::vector<Row> const rows = {{209.6f, 210}, {59.4f, 59}, {-0.4f, 0}, {nan, 0}, {1e30f, 0}};
    for (Row const& row : rows)
    {
        now += 1500ms;
        history.Add(Data{row.reported, 25.2f, 26.7f, 60, 210, 215});
    }
    ASSERT_EQ(List().Count(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Published(static_cast<int>(i), "m_bed"), rows[i].shown) << i;
    EXPECT_EQ(Times(), (std::vector<int>{0, 1500, 3000, 4500, 6000}));
    // Sample 4 is the one whose bed value was 1e30: its other values are still published normally,
    // 25.2 as 25 and 26.7 as 27.
    EXPECT_EQ(Published(4, "m_nozzle_1"), 25);
    EXPECT_EQ(Published(4, "m_nozzle_2"), 27);
    EXPECT_EQ(Published(4, "m_bed_target"), 60);
    EXPECT_EQ(Published(4, "m_nozzle_1_target"), 210);
    EXPECT_EQ(Published(4, "m_nozzle_2_target"), 215);
}

TEST_F(TemperatureHistoryTest, KeepsTheLastTenMinutesAndAtMostItsCapacity)
{
    struct Row
    {
        std::chrono::milliseconds spacing;
        int reports;
        std::size_t kept;
    };
    // One a second for 11 minutes keeps 10 minutes and the sample exactly 10 minutes old; ten a second
    // would be 6000 samples in the window, so the capacity bounds them.
    std::vector<Row> const rows = {
        {1000ms, 661, 601}, {100ms, 2000, TemperatureHistory::Capacity}, {4min, 5, 3}};
    for (Row const& row : rows)
    {
        // Without this, samples of the row before could still lie in the window and be counted,
        // since `now` runs on from row to row.
        history.Clear();
        for (int i = 0; i < row.reports; ++i)
        {
            now += row.spacing;
            // The bed temperature is the report's number, so the published degrees tell which
            // reports were kept. In the first row 661 - 601 = 60 is the oldest and 660 the newest.
            Report(static_cast<float>(i), 20);
        }
        ASSERT_EQ(history.Samples().size(), row.kept) << row.spacing.count();
        ASSERT_EQ(List().Count(), static_cast<int>(row.kept));
        EXPECT_EQ(history.Samples().back().time, now);
        EXPECT_LE(now - history.Samples().front().time, TemperatureHistory::Window);
        // The newest are kept, in order.
        EXPECT_EQ(Published(0, "m_bed"), row.reports - static_cast<int>(row.kept));
        EXPECT_EQ(Published(static_cast<int>(row.kept) - 1, "m_bed"), row.reports - 1);
        std::vector<int> const times = Times();
        // Differences are compared, not the times themselves, because the sample that set time
        // zero may already have been dropped.
        for (std::size_t i = 1; i < times.size(); ++i)
            ASSERT_EQ(times[i] - times[i - 1], row.spacing.count()) << i;
    }
}

TEST_F(TemperatureHistoryTest, PublishedTimesStayInRangeOnALongConnection)
{
    // A report every 5 minutes for 26 days: without a new start the milliseconds would pass an int's range.
    for (int i = 0; i < 26 * 24 * 12; ++i)
    {
        now += 5min;
        Report(20, 20);
    }
    std::vector<int> const times = Times();
    // With 5 minutes between reports, the ages 0, 5 and 10 minutes are in the window, its end
    // included.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times.front(), 0);
    EXPECT_LE(times.back(), 25 * 60 * 60 * 1000);
    // Steps of exactly 5 minutes show that the remaining samples are counted from the same start.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 300000);
}

TEST_F(TemperatureHistoryTest, AClockThatGoesBackKeepsTheOrder)
{
    Report(20, 20);
    // The second report is 5 seconds older than the first. It is published at 0, not at -5000, so
    // the list never runs backwards.
    now -= 5s;
    Report(21, 21);
    EXPECT_EQ(Times(), (std::vector<int>{0, 0}));
    // The clock is now 2 seconds past the first sample (-5 + 7), hence 2000 and not 7000: the step
    // back did not move time zero.
    now += 7s;
    Report(22, 22);
    EXPECT_EQ(Times(), (std::vector<int>{0, 0, 2000}));
}

TEST_F(TemperatureHistoryTest, ADisconnectStartsAFreshHistory)
{
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Connecting));
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Idle));
    for (int i = 0; i < 3; ++i)
    {
        now += 1s;
        Report(25, 25);
    }
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Starting));
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Printing));
    EXPECT_EQ(history.Samples().size(), 3u) << "other state changes keep the history";

    // A lost connection is reported from another thread: the history empties on the UI thread.
    std::thread([this] { state.SetPrinterState(PrinterStateModel::Disconnected); }).join();
    // The thread has been joined, so the change is complete, yet the samples are still there: the
    // clearing waits in the queue until Drain runs it on this thread.
    EXPECT_EQ(history.Samples().size(), 3u);
    queue.Drain();
    EXPECT_TRUE(history.Samples().empty());
    EXPECT_EQ(List().Count(), 0);

    // Had the old start been kept, this sample would be published at 3602000 instead of 0.
    now += 1h;
    Report(30, 30);
    EXPECT_EQ(Times(), std::vector<int>{0}) << "the new history's clock starts at its first sample";

    // An ordinary disconnect from the UI thread empties it at once.
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Connecting));
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Idle));
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Disconnecting));
    // Disconnecting alone keeps the sample; reaching Disconnected clears the list, here without a
    // drain because the change is made on this thread.
    EXPECT_EQ(List().Count(), 1);
    ASSERT_TRUE(state.SetPrinterState(PrinterStateModel::Disconnected));
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(TemperatureHistoryTest, AClearPostedBeforeTheHistoryWentDoesNothing)
{
    auto other = std::make_unique<TemperatureHistory>(*set, state, queue.Get(), [this] { return now; });
    other->Add(Data{});
    // Going through Connecting first makes Disconnected a real change, and doing it on another
    // thread leaves the clearing in the queue. `other` is then destroyed before the drain, so the
    // queued work outlives its history.
    std::thread([this] {
        state.SetPrinterState(PrinterStateModel::Connecting);
        state.SetPrinterState(PrinterStateModel::Disconnected);
    }).join();
    other.reset();
    queue.Drain(); // must not reach the history that is gone
    EXPECT_TRUE(history.Samples().empty());
}

TEST_F(TemperatureHistoryTest, TenMinutesOfReportsReadQuicklyInQml)
{
    // As the plot reads the list: every value of every sample, through the published nodes.
    for (int i = 0; i < 600; ++i)
    {
        now += 1s;
        Report(static_cast<float>(i % 100), static_cast<float>(i % 250));
    }
    // Evaluated in the property set's own context, so the script finds the list by name. Summing
    // makes it read all 7 values of the 600 samples, 4200 in total, while the returned length is
    // what the test checks.
    QQmlExpression read(GetPropertySetContext(*set), nullptr, R"(
        (function() {
            var names = ["m_time", "m_bed", "m_bed_target", "m_nozzle_1", "m_nozzle_1_target", "m_nozzle_2",
                         "m_nozzle_2_target"]
            var items = m_temperature_history.m_list, sum = 0
            for (var i = 0; i < items.length; ++i)
                for (var k = 0; k < names.length; ++k)
                    sum += items[i].get(names[k]).m_value
            return items.length
        })())");
    // The fastest of three rounds is kept, since a single one may be slowed by other work on the
    // machine. Starting at the largest duration lets the first round replace it.
    auto best = std::chrono::steady_clock::duration::max();
    for (int round = 0; round < 3; ++round)
    {
        auto const start = std::chrono::steady_clock::now();
        // If the script fails, evaluate() gives an invalid value that converts to 0, and the
        // message shows the script's error.
        EXPECT_EQ(read.evaluate().toInt(), 600) << read.error().toString().toStdString();
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    auto const ms = std::chrono::duration_cast<std::chrono::microseconds>(best).count() / 1000.0;
    std::cout << "reading 600 published samples in QML: " << ms << " ms\n";
    // Where timing bounds are not held, the time is only printed.
    if (TrevTest::kHoldTimingBounds)
        EXPECT_LT(ms, 200.0) << "far beyond a frame";
}

} // namespace
