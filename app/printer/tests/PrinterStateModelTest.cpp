/*
 * The tests drive the printer state model through direct state changes and through JSON reports
 * delivered by a recording channel, then compare the resulting state and the notifications with
 * literal values. A report's handler runs on a thread of its own and its effect waits in the UI
 * queue until the test thread drains it. The second fixture adds a view model and reads what it
 * publishes through QML expressions, so these tests also check when a value arrives: at once for a
 * change made on the test thread, after a drain for one made elsewhere.
 */
#include "PrinterTestSupport.h"

#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/PrinterStateModel.h"
#include "app/printer/PrinterStateViewModel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <map>
#include <set>
#include <thread>

namespace
{

using Printer::PrinterStateModel;
using S = PrinterStateModel::EPrinterState;

struct PrinterStateModelTest : ::testing::Test
{
    // Members are built in declaration order and destroyed in reverse, so queue, channel and
    // logger have to stay above the model whose initializer uses them.
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterStateModel model{queue.Get(), channel, logger};
    // States are kept as plain ints so that a whole run can be compared with a literal list of
    // (from, to) pairs.
    std::vector<std::pair<int, int>> changes;
    PrinterStateModelTest()
    {
        model.Event_PrinterStateChanged().AddHandler(
            [this](S from, S to) { changes.emplace_back(from, to); });
    }
    /// Walks the model to `path` with SetPrinterState, each step expected to be accepted.
    void Walk(std::vector<int> const& path)
    {
        // A failed ASSERT returns from this function only: the walk stops at the refused step, but
        // the calling test goes on.
        for (int s : path)
            ASSERT_TRUE(model.SetPrinterState(static_cast<S>(s))) << "to " << s;
    }
    // Deliver joins the thread that runs the handler, so the posted work is already queued when
    // Drain runs it here. The number is the one the printer reports, which differs from the
    // model's own: a reported 2 ends in Idle, which is 4 in the model.
    void Report(int state)
    {
        ASSERT_TRUE(channel.Deliver(
            PrinterTest::Json("Printer.State.Response", "{\"state\":" + std::to_string(state) + "}")));
        queue.Drain();
    }
};

TEST_F(PrinterStateModelTest, StartsDisconnected)
{
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Disconnected);
    EXPECT_EQ(model.GetPrinterStateName(), "disconnected");
    EXPECT_FALSE(model.IsConnected());
    EXPECT_TRUE(channel.HasHandler("Printer.State.Response"));
    // The states run from 1 to 10, so 0 and 11 are the nearest values outside and 10 is the last
    // one with a name.
    EXPECT_EQ(PrinterStateModel::GetPrinterStateName(11), "invalid");
    EXPECT_EQ(PrinterStateModel::GetPrinterStateName(0), "invalid");
    EXPECT_EQ(PrinterStateModel::GetPrinterStateName(10), "resuming");
}

// Every pair (from, to) against the table; each row lists the states a target is accepted from.
TEST_F(PrinterStateModelTest, TransitionTableHoldsForEveryPair)
{
    // The key is the target and the set holds the sources: 3 is reached only from 4. No set
    // contains its own key, so setting the current state again counts as refused.
    std::map<int, std::set<int>> const acceptedFrom = {{1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                                       {2, {1}},
                                                       {3, {4}},
                                                       {4, {2, 3, 5, 6, 7, 8, 9, 10}},
                                                       {5, {4}},
                                                       {6, {5, 8, 10}},
                                                       {7, {5, 6, 8, 10}},
                                                       {8, {6, 7}},
                                                       {9, {8}},
                                                       {10, {9}}};
    // A path from disconnected to each state.
    std::map<int, std::vector<int>> const paths = {{1, {}},
                                                   {2, {2}},
                                                   {3, {2, 4, 3}},
                                                   {4, {2, 4}},
                                                   {5, {2, 4, 5}},
                                                   {6, {2, 4, 5, 6}},
                                                   {7, {2, 4, 5, 7}},
                                                   {8, {2, 4, 5, 7, 8}},
                                                   {9, {2, 4, 5, 7, 8, 9}},
                                                   {10, {2, 4, 5, 7, 8, 9, 10}}};
    // Ten sources times twelve targets give 120 pairs. Targets 0 and 11 have no row and must be
    // refused from everywhere.
    for (auto const& [from, path] : paths)
        for (int to = 0; to <= 11; ++to)
        {
            // Each pair needs a fresh model, because an accepted change moves it away from the
            // source state.
            PrinterTest::UIQueue q;
            PrinterTest::RecordingChannel c;
            PrinterStateModel m(q.Get(), c, logger);
            for (int s : path)
                ASSERT_TRUE(m.SetPrinterState(static_cast<S>(s)));
            // The count check comes first because at() throws for the targets without a row. From
            // 7 to 8 the row {6, 7} holds 7, so the change is expected; from 7 to 9 the row {8}
            // does not.
            bool const expected = acceptedFrom.count(to) != 0 && acceptedFrom.at(to).count(from) != 0;
            // The query has to come before SetPrinterState, which may change the state the answer
            // depends on.
            EXPECT_EQ(m._IsValidStateChange(static_cast<S>(to)), expected) << from << " -> " << to;
            EXPECT_EQ(m.SetPrinterState(static_cast<S>(to)), expected) << from << " -> " << to;
            EXPECT_EQ(m.GetPrinterState(), expected ? to : from);
        }
}

TEST_F(PrinterStateModelTest, NotifiesOnlyAcceptedChanges)
{
    EXPECT_FALSE(model.SetPrinterState(PrinterStateModel::Idle));
    Walk({2, 4});
    EXPECT_TRUE(model.IsConnected());
    EXPECT_FALSE(model.SetPrinterState(PrinterStateModel::Idle)); // the current state again
    Walk({5, 7, 8, 9, 10, 7});
    // Eight accepted steps leave eight entries; the two refused calls leave none.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{
                           {1, 2}, {2, 4}, {4, 5}, {5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 7}}));
}

TEST_F(PrinterStateModelTest, ReportsMapThroughTheTableOnTheUIThread)
{
    Walk({2});
    Report(2); // idle
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Idle);
    // Refused because the model is in Idle; the same report is accepted below once the model has
    // been walked to Starting.
    Report(3); // generating follows only starting, pausing, resuming
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Idle);
    Walk({5});
    Report(3);
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Generating);
    for (int ignored : {0, 6, -1})
    {
        Report(ignored);
        EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Generating) << ignored;
    }
    Report(4);
    Report(1);
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Disconnected);
}

// The printer's own knob pauses and resumes a print: the reports reach paused and printing again, through the
// steps the user's Pause and Resume take, and the listeners hear each.
TEST_F(PrinterStateModelTest, APrintThePrinterPausedAndResumedItselfIsShownPausedAndPrinting)
{
    Walk({2, 4, 5, 7});
    // Drops the entries of the walk so that the comparison below sees only what the two reports
    // caused.
    changes.clear();
    Report(5); // paused
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Paused);
    Report(4); // printing
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Printing);
    // Each report makes two changes: 5 leads 7 to 8 to 9, and 4 leads 9 to 10 to 7. A direct jump
    // would be refused, since 9 is accepted only from 8 and 7 is not accepted from 9.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{7, 8}, {8, 9}, {9, 10}, {10, 7}}));
    Walk({4});
    Report(5); // a paused report while idle stays without effect
    EXPECT_EQ(model.GetPrinterState(), PrinterStateModel::Idle);
}

TEST_F(PrinterStateModelTest, ChangesFromSeveralThreadsKeepEveryNotificationInOrder)
{
    // The threads toggle between Idle and Starting, so the model has to begin in one of the two.
    Walk({2, 4});
    changes.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 500; ++i)
            {
                // The results are ignored on purpose: a call is refused whenever another thread
                // has already made the same change. The handler appends to the list without a lock
                // of its own, so the test relies on the model running one notification at a time.
                model.SetPrinterState(PrinterStateModel::Starting);
                model.SetPrinterState(PrinterStateModel::Idle);
            }
        });
    // All threads must have ended before the list is read. A run such as {4,5}, {5,4}, {4,5}
    // passes, while {4,5} followed by {4,5} would show a lost or misplaced notification.
    for (auto& t : threads)
        t.join();
    // Each notification starts where the one before ended.
    for (std::size_t i = 1; i < changes.size(); ++i)
        ASSERT_EQ(changes[i].first, changes[i - 1].second);
}

// The state model with its view model publishing into a fresh property set.
struct PrinterStateViewModelTest : ::testing::Test
{
    // Holds no data; as the first member, its constructor makes sure the Qt application exists
    // when the engine is built.
    struct Application
    {
        Application() { PrinterTest::App(); }
    } application; // before the engine
    QQmlEngine engine;
    // The set lives on the engine's root context, so it is declared after the engine and destroyed
    // before it.
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterStateModel model{queue.Get(), channel, logger};
    // Declared last because it uses the set, model, logger and queue, and so it is also the first
    // to go.
    Printer::PrinterStateViewModel viewModel{*set, model, logger, queue.Get()};
};

TEST_F(PrinterStateViewModelTest, PublishesEveryAcceptedChange)
{
    auto const read = [&] {
        // A new expression for each call evaluates the property as it stands at that moment.
        return QQmlExpression(GetPropertySetContext(*set), nullptr, "m_printer_state.m_value")
            .evaluate()
            .toInt();
    };
    // The initial state is published without any change; a missing value would convert to 0, not
    // 1.
    EXPECT_EQ(read(), 1);
    model.SetPrinterState(PrinterStateModel::Connecting);
    model.SetPrinterState(PrinterStateModel::Idle);
    EXPECT_EQ(read(), 4);
    EXPECT_TRUE(logger.Has("trace: Printer state changed..."));
    // A change made on another thread (a job's worker) reaches the property on the UI thread.
    std::thread([&] { model.SetPrinterState(PrinterStateModel::Starting); }).join();
    // The join guarantees that the model has already changed, so the old value shows that
    // publishing waits for the queue.
    EXPECT_EQ(read(), 4);
    queue.Drain();
    EXPECT_EQ(read(), 5);
}

TEST_F(PrinterStateViewModelTest, PublishesEveryPrintFailureOnTheUIThread)
{
    using Failure = PrinterStateModel::EFailure;
    QQmlExpression published(GetPropertySetContext(*set), nullptr, "m_print_failure.m_value");
    std::vector<QString> seen;
    published.setNotifyOnValueChanged(true);
    // valueChanged is emitted only after the expression has been evaluated at least once, so this
    // call comes before any failure is reported.
    published.evaluate();
    QObject::connect(&published, &QQmlExpression::valueChanged, [&] { seen.push_back(published.evaluate().toString()); });
    EXPECT_EQ(published.evaluate().toString(), "");
    std::thread([&] { model.ReportFailure(Failure::Print, "The connection to the printer was lost."); }).join();
    EXPECT_EQ(published.evaluate().toString(), "") << "not before the UI thread runs it";
    queue.Drain();
    EXPECT_EQ(published.evaluate().toString(), "The connection to the printer was lost.");
    // The same text again is a change of its own: the dialog shows it again.
    seen.clear();
    // The text before and after is identical, so only the change signal recorded in the list can
    // prove that it was published again.
    model.ReportFailure(Failure::Print, "The connection to the printer was lost.");
    queue.Drain();
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "The connection to the printer was lost.");
    // A failed connect has its own text.
    model.ReportFailure(Failure::Connect, "The port /dev/ttyACM0 is in use by another program.");
    queue.Drain();
    EXPECT_EQ(QQmlExpression(GetPropertySetContext(*set), nullptr, "m_connect_failure.m_value").evaluate().toString(),
              "The port /dev/ttyACM0 is in use by another program.");
    // The connect failure leaves the last print failure in place, as the two are separate
    // properties.
    EXPECT_EQ(published.evaluate().toString(), "The connection to the printer was lost.");
}

TEST_F(PrinterStateViewModelTest, APrintTheUserStoppedIsLoggedAndNotPublished)
{
    using Failure = PrinterStateModel::EFailure;
    auto const published = [&] {
        return QQmlExpression(GetPropertySetContext(*set), nullptr, "m_print_failure.m_value").evaluate().toString();
    };
    model.NoteStopRequested();
    // A failed connect in between does not use up the noted stop: the print failure that follows
    // is still the one kept from the user.
    model.ReportFailure(Failure::Connect, "The printer on /dev/ttyACM0 did not answer.");
    model.ReportFailure(Failure::Print, "Job was manually aborted.");
    queue.Drain();
    EXPECT_EQ(published(), "") << "the end the user asked for";
    EXPECT_TRUE(logger.Has("trace: Print stopped as the user asked: Job was manually aborted."));
    // The stop is used up by the end it asked for: the next print's failure is shown.
    model.ReportFailure(Failure::Print, "The printer stopped: Error:Printer halted. kill() called!");
    queue.Drain();
    EXPECT_EQ(published(), "The printer stopped: Error:Printer halted. kill() called!");
    // A stop asked for while nothing printed is forgotten as the next print starts.
    model.NoteStopRequested();
    // Without this call the noted stop would still be pending and the failure below would be
    // logged instead of published.
    model.ForgetStopRequest();
    model.ReportFailure(Failure::Print, "The connection to the printer was lost.");
    queue.Drain();
    EXPECT_EQ(published(), "The connection to the printer was lost.");
}

TEST_F(PrinterStateViewModelTest, AnEmergencyStopShowsTheHaltUntilTheNextDisconnect)
{
    auto const shown = [&] {
        return QQmlExpression(GetPropertySetContext(*set), nullptr, "m_printer_halted.m_value").evaluate().toString();
    };
    model.SetHalted(); // disconnected: nothing to halt
    queue.Drain();
    EXPECT_EQ(shown(), "");
    model.SetPrinterState(PrinterStateModel::Connecting);
    model.SetPrinterState(PrinterStateModel::Idle);
    // Halting from another thread stands for a call outside the UI thread; the text appears once
    // the queue is drained.
    std::thread([&] { model.SetHalted(); }).join();
    queue.Drain();
    EXPECT_EQ(shown(), "halted: reset the printer");
    EXPECT_TRUE(model.IsHalted());
    model.SetPrinterState(PrinterStateModel::Printing); // refused from idle: still halted
    queue.Drain();
    EXPECT_EQ(shown(), "halted: reset the printer");
    // The accepted change to Disconnected clears both the published text and the model's own
    // halted flag.
    model.SetPrinterState(PrinterStateModel::Disconnected);
    queue.Drain();
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(model.IsHalted());
}

} // namespace
