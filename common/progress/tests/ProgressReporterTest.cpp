/*
 * Uses the reporters the way client code does: construct one on a delegate, count or pulse, ask
 * for cancellation, nest steps, and let the destructor send the finish. That is why many tests put
 * the reporter in an inner block and check the delegate's record after it. Records, delegates and
 * parents are declared before the reporters that use them, since the destructor still calls into
 * them. Some tests replace the shared delegate provider, which is global, and put back an empty
 * one.
 */
#include "ProgressTestSupport.h"
#include "common/progress/CancellableOperatorBase.h"
#include "common/progress/ProgressDelegateLego.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "common/progress/ProgressReporters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace TrevSDK::Common;
using ProgressTest::Inspectable;
using ProgressTest::RecordingDelegate;

namespace
{

std::string const kScope = "TrevSDK.Common.Progress.Test.Run";

// What the handlers saw, in the order of the calls. updates and updateTimes grow together, as do
// finishes and finishCancellable, so equal indexes belong to one call.
struct LegoRecord
{
    std::vector<unsigned long long> updates;
    std::vector<std::chrono::steady_clock::time_point> updateTimes;
    std::vector<unsigned long long> finishes;
    std::vector<bool> finishCancellable;
    int starts = 0;
};

// The handlers keep a reference to the record, so it has to outlive the delegate's last call,
// which comes from the destructor of the reporter.
std::shared_ptr<ProgressDelegateLego> MakeLego(LegoRecord& record)
{
    auto lego = ProgressDelegateLego::Create();
    lego->SetHandlerOnStart([&record](IProgressInfo const&) { ++record.starts; });
    lego->SetHandlerOnUpdate([&record](IProgressInfo const& info) {
        record.updates.push_back(info.GetValue());
        record.updateTimes.push_back(std::chrono::steady_clock::now());
    });
    lego->SetHandlerOnFinish([&record](IProgressInfo const& info) {
        record.finishes.push_back(info.GetValue());
        record.finishCancellable.push_back(info.CanBeCancelled());
    });
    return lego;
}

} // namespace

TEST(ProgressReporter, IncrementsOverTimeAreThrottledAndFinishAtTheMaximum)
{
    LegoRecord record;
    auto lego = MakeLego(record);
    {
        // The inner block ends the reporter's life, and with it comes the finish that is checked
        // below.
        IncrementalProgressReporter reporter(lego, kScope, 10, true);
        EXPECT_EQ(record.starts, 1);
        EXPECT_EQ(reporter.GetMaxValue(), 10u);
        for (int i = 0; i < 10; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ++reporter;
        }
    }
    // Handler times lag the connection's own readings by varying amounts, so 1 ms of slack is left
    // under the 100 ms.
    for (std::size_t i = 1; i < record.updateTimes.size(); ++i)
        EXPECT_GE(record.updateTimes[i] - record.updateTimes[i - 1], std::chrono::milliseconds(99));
    for (auto value : record.updates)
        EXPECT_LE(value, 10u);
    ASSERT_EQ(record.finishes.size(), 1u);
    EXPECT_EQ(record.finishes[0], 10u);
    EXPECT_FALSE(record.finishCancellable[0]);
}

struct CancelCase
{
    char const* what;
    bool cancellable;
    bool cancelBeforeStart;
    bool expectCancelled;
    unsigned long long expectedFinishValue;
};

void PrintTo(CancelCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressReporterCancel : public testing::TestWithParam<CancelCase>
{
};

TEST_P(ProgressReporterCancel, BetweenSteps)
{
    auto const& c = GetParam();
    LegoRecord record;
    auto lego = MakeLego(record);
    if (c.cancelBeforeStart)
        lego->Cancel(); // forgotten: each start clears the flag
    int stepsDone = 0;
    {
        IncrementalProgressReporter reporter(lego, kScope, 10, c.cancellable);
        // The question comes before the step: Cancel() after step 3 is noticed at the top of step
        // 4, with 4 steps done. A reporter that is not cancellable gets the same Cancel() and runs
        // on to 10.
        for (int step = 0; step < 10; ++step)
        {
            if (reporter.IsCancelled())
                break;
            ++reporter;
            ++stepsDone;
            if (step == 3 && !c.cancelBeforeStart)
                lego->Cancel();
        }
        EXPECT_EQ(reporter.IsCancelled(), c.expectCancelled);
    }
    EXPECT_EQ(stepsDone, c.expectCancelled ? 4 : 10);
    ASSERT_EQ(record.finishes.size(), 1u);
    EXPECT_EQ(record.finishes[0], c.expectedFinishValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressReporterCancel,
                         testing::Values(CancelCase{"cancellable", true, false, true, 4},
                                         CancelCase{"not cancellable", false, false, false, 10},
                                         CancelCase{"cancelled before the start", true, true, false, 10}));

TEST(ProgressReporter, SetBeyondTheMaximumShowsTheMaximum)
{
    RecordingDelegate delegate;
    // The deleter does nothing because the delegate is a local; it is declared first and so is
    // destroyed after the reporter.
    Inspectable<IncrementalProgressReporter> reporter(
        std::shared_ptr<IProgressDelegate>(&delegate, [](auto*) {}), kScope, 10, false);
    reporter = 15;
    EXPECT_EQ(reporter.ShownValue(), 10u);
    reporter += 0;
    // The excess over 10 is forgotten: 3 shows as 3, and adding 4 gives 7.
    reporter = 3;
    EXPECT_EQ(reporter.ShownValue(), 3u);
    reporter += 4;
    EXPECT_EQ(reporter.ShownValue(), 7u);
}

// Entry i of the three lists belongs to step i, so they need equal lengths.
struct NestingCase
{
    char const* what;
    std::vector<double> fractions;         // one nested step each
    std::vector<unsigned long long> steps; // maximum of each step (0: indeterminate)
    std::vector<unsigned long long> parentAfterEachStep;
};

void PrintTo(NestingCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressReporterNesting : public testing::TestWithParam<NestingCase>
{
};

TEST_P(ProgressReporterNesting, StepsFillTheirFractionOfTheParent)
{
    auto const& c = GetParam();
    LegoRecord record;
    auto lego = MakeLego(record);
    {
        // A branching reporter counts to 1000, so fractions come out as thousandths.
        Inspectable<BranchingProgressReporter> outer(lego, kScope, true);
        for (std::size_t i = 0; i < c.fractions.size(); ++i)
        {
            auto nested = outer.CreateNestedDelegate(c.fractions[i]);
            if (c.steps[i] == 0)
            {
                IndeterminateProgressReporter step(nested, kScope + ".Step", true);
                step.Pulse();
            }
            else
            {
                // The step is destroyed at the end of this block, which hands over what is left of
                // its share before the parent is read.
                IncrementalProgressReporter step(nested, kScope + ".Step", c.steps[i], true);
                for (unsigned long long n = 0; n < c.steps[i]; ++n)
                    ++step;
            }
            EXPECT_EQ(outer.ShownValue(), c.parentAfterEachStep[i]) << "after step " << i;
        }
    }
    ASSERT_EQ(record.finishes.size(), 1u); // nested steps report to the stub delegate
    // The finish shows the maximum even where the steps gave less, such as 999 for the thirds or 0
    // for the tiniest share.
    EXPECT_EQ(record.finishes[0], 1000u);
}

// A third is 333.3 units and becomes 333, so three of them make 999: shares are rounded one by one
// and the remainder is not made up. The indeterminate step gives its 250 at its end. 0.0005 is
// half a unit and becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressReporterNesting,
    testing::Values(NestingCase{"0.3 then 0.7", {0.3, 0.7}, {5, 7}, {300, 1000}},
                    NestingCase{"thirds", {1.0 / 3, 1.0 / 3, 1.0 / 3}, {3, 3, 3}, {333, 666, 999}},
                    NestingCase{"indeterminate step", {0.25, 0.75}, {0, 10}, {250, 1000}},
                    NestingCase{"tiny share rounds up", {0.0005}, {2}, {1}},
                    NestingCase{"tinier share is nothing", {0.0004}, {2}, {0}}));

TEST(ProgressReporter, TwoLevelNestingPassesUpAndCancelsDown)
{
    auto lego = ProgressDelegateLego::Create();
    Inspectable<BranchingProgressReporter> outer(lego, kScope, true);
    auto middleDelegate = outer.CreateNestedDelegate(0.5);
    Inspectable<BranchingProgressReporter> middle(middleDelegate, kScope + ".Middle", true);
    {
        IncrementalProgressReporter inner(middle.CreateNestedDelegate(0.5), kScope + ".Inner", 4, true);
        ++inner;
        ++inner;
        // inner owns half of middle's 1000 units, so 2 of 4 increments make 250. middle owns 500
        // of outer's units, and 250 / 1000 of that is 125.
        EXPECT_EQ(middle.ShownValue(), 250u);
        EXPECT_EQ(outer.ShownValue(), 125u);
        lego->Cancel();
        EXPECT_TRUE(inner.IsCancelled());
    }
    EXPECT_TRUE(middle.IsCancelled());
    // A normal end of inner would have raised this to 500.
    EXPECT_EQ(middle.ShownValue(), 250u); // cancelled: only what was counted
}

TEST(ProgressReporter, NotCancellableParentMakesNestedStepsNotCancellable)
{
    auto lego = ProgressDelegateLego::Create();
    BranchingProgressReporter outer(lego, kScope, false);
    // Asking for cancellable here cannot bring it back: under a parent that is not cancellable the
    // step takes over the parent's own cancel controller.
    IncrementalProgressReporter step(outer.CreateNestedDelegate(1.0), kScope + ".Step", 3, true);
    lego->Cancel();
    EXPECT_FALSE(outer.IsCancelled());
    EXPECT_FALSE(step.IsCancelled());
}

TEST(ProgressReporter, NestedDelegateServesOneReporterOnly)
{
    auto lego = ProgressDelegateLego::Create();
    BranchingProgressReporter outer(lego, kScope, true);
    // The nested delegate is a controller with one life: first starts and ends it, and the mode
    // reached at the end refuses another start.
    auto nested = outer.CreateNestedDelegate(0.5);
    {
        IncrementalProgressReporter first(nested, kScope + ".First", 1, true);
    }
    try
    {
        IncrementalProgressReporter second(nested, kScope + ".Second", 1, true);
        FAIL() << "a second reporter on one nested delegate must throw";
    }
    catch (std::logic_error const& e)
    {
        EXPECT_STREQ(e.what(), "illegal access to progress controller in the current mode");
    }
}

TEST(ProgressReporter, NestedStartAfterTheParentEndedThrows)
{
    auto lego = ProgressDelegateLego::Create();
    std::shared_ptr<IProgressDelegate> nested;
    {
        BranchingProgressReporter outer(lego, kScope, true);
        // Made in time, while outer was running; it is the start after outer's end that is
        // refused.
        nested = outer.CreateNestedDelegate(0.5);
    }
    EXPECT_THROW(IncrementalProgressReporter(nested, kScope, 1, true), std::logic_error);
}

struct FractionCase
{
    double fraction;
    bool accepted;
};

void PrintTo(FractionCase const& c, std::ostream* os)
{
    *os << c.fraction;
}

class ProgressReporterFraction : public testing::TestWithParam<FractionCase>
{
};

TEST_P(ProgressReporterFraction, RangeIsZeroToOne)
{
    BranchingProgressReporter outer(ProgressDelegateLego::Create(), kScope, true);
    if (GetParam().accepted)
    {
        EXPECT_NO_THROW(outer.CreateNestedDelegate(GetParam().fraction));
        return;
    }
    try
    {
        outer.CreateNestedDelegate(GetParam().fraction);
        FAIL() << "accepted " << GetParam().fraction;
    }
    catch (std::invalid_argument const& e)
    {
        EXPECT_STREQ(e.what(), "nested progress percentage is out of range");
    }
}

// 1 plus epsilon passes, since a computed fraction may land a rounding error above 1; 1.01 is
// beyond that. NaN compares false with everything, so a check for "below 0 or above the limit"
// would let it through; the check has to ask whether the value lies inside.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressReporterFraction,
                         testing::Values(FractionCase{0.0, true}, FractionCase{1.0, true},
                                         FractionCase{1.0 + std::numeric_limits<double>::epsilon(), true},
                                         FractionCase{-0.1, false}, FractionCase{1.01, false},
                                         FractionCase{std::nan(""), false}));

TEST(ProgressReporter, EmptyDelegateWithoutProviderReportsToTheStub)
{
    // Clears the global provider first, so that the null delegate has nowhere to go but the stub.
    ProgressDelegateProvider::SetSharedProvider(nullptr);
    IncrementalProgressReporter reporter(nullptr, kScope, 5, true);
    ++reporter;
    reporter.Pulse();
    reporter.SendNotification("n", boost::any(1));
    EXPECT_FALSE(reporter.IsCancelled());
}

TEST(ProgressReporter, EmptyDelegateAsksTheSharedProvider)
{
    auto recorder = std::make_shared<RecordingDelegate>();
    std::string askedId;
    // Starts at 1 so that the 0 expected below can come just from the provider's call.
    unsigned long long askedMax = 0, askedValue = 1;
    // The provider is asked while the reporter is being created, with the identifier, the maximum
    // and a value of 0. It refers to locals of this test.
    ProgressDelegateProvider::SetSharedProvider(
        [&](IProgressInfo const& info) -> std::shared_ptr<IProgressDelegate> {
            askedId = info.GetProgressId();
            askedMax = info.GetMaxValue();
            askedValue = info.GetValue();
            return recorder;
        });
    {
        IncrementalProgressReporter reporter(nullptr, kScope, 7, true);
        reporter.SendNotification("count", boost::any(3));
    }
    // Reset before the checks: a failing ASSERT returns at once and would leave a global provider
    // pointing at dead locals.
    ProgressDelegateProvider::SetSharedProvider(nullptr);
    EXPECT_EQ(askedId, kScope);
    EXPECT_EQ(askedMax, 7u);
    EXPECT_EQ(askedValue, 0u);
    ASSERT_EQ(recorder->Events("start").size(), 1u);
    EXPECT_EQ(recorder->Events("finish").size(), 1u);
    ASSERT_EQ(recorder->notifications.size(), 1u);
    EXPECT_EQ(recorder->notifications[0], (std::pair<std::string, int>("count", 3)));
}

TEST(ProgressReporter, NotificationsFromOtherThreadsAreDropped)
{
    auto recorder = std::make_shared<RecordingDelegate>();
    IndeterminateProgressReporter reporter(recorder, kScope, false);
    // Dropped, not queued: after the join the creating thread sends its own, and that is the one
    // entry recorded.
    std::thread other([&] { reporter.SendNotification("from elsewhere", boost::any(1)); });
    other.join();
    reporter.SendNotification("here", boost::any(2));
    ASSERT_EQ(recorder->notifications.size(), 1u);
    EXPECT_EQ(recorder->notifications[0].first, "here");
}

TEST(ProgressReporter, LegoNestingHandlerGetsTheStepsOwnDelegate)
{
    auto outerLego = ProgressDelegateLego::Create();
    auto stepRecorder = std::make_shared<RecordingDelegate>();
    outerLego->SetHandlerOnNesting([&](IProgressInfo const& info) -> std::shared_ptr<IProgressDelegate> {
        // The handler sees the parent that is nesting, not the step; the step's identifier shows
        // up in its own delegate's finish.
        EXPECT_EQ(info.GetProgressId(), kScope);
        return stepRecorder;
    });
    BranchingProgressReporter outer(outerLego, kScope, true);
    {
        IncrementalProgressReporter step(outer.CreateNestedDelegate(1.0), kScope + ".Step", 2, true);
        ++step;
        // The yes comes from the step's delegate alone. The step's flag passes it on to the
        // parent, though outerLego was not cancelled.
        stepRecorder->cancelled = true;
        EXPECT_TRUE(step.IsCancelled());
    }
    EXPECT_TRUE(outer.IsCancelled()); // a cancelled step turns its parent on
    auto const finishes = stepRecorder->Events("finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].value, 1u);
    EXPECT_EQ(finishes[0].id, kScope + ".Step");
}

TEST(ProgressReporter, CancelObserverOfAnOperator)
{
    class Operator : public CancellableOperatorBase
    {
    public:
        bool Cancelled() const { return _IsCancelled(); }
        void Connect(BaseProgressReporter* reporter) { _ConnectProgressCancelObserver(reporter); }
    };
    Operator op;
    // Without a connected reporter there is nothing to ask, and the answer is no.
    EXPECT_FALSE(op.Cancelled());
    auto lego = ProgressDelegateLego::Create();
    IncrementalProgressReporter reporter(lego, kScope, 3, true);
    op.Connect(&reporter);
    EXPECT_FALSE(op.Cancelled());
    lego->Cancel();
    EXPECT_TRUE(op.Cancelled());
}

TEST(ProgressDelegateProvider, StubAndProvider)
{
    EXPECT_EQ(ProgressDelegateProvider::GetStubDelegate(), ProgressDelegateProvider::GetStubDelegate());
    auto stub = ProgressDelegateProvider::GetStubDelegate();
    TrevSDK::Common::Private::InitialProgressInfo const info(kScope, 3, true);
    EXPECT_EQ(stub->OnProgressNesting(info), nullptr);
    EXPECT_FALSE(stub->IsProgressCancelled());

    ProgressDelegateProvider::SetSharedProvider(nullptr);
    EXPECT_FALSE(ProgressDelegateProvider::GetSharedProvider());
    EXPECT_EQ(ProgressDelegateProvider::ProvideDelegate(info), nullptr);
    // A provider that is set but answers null gives the same null as no provider;
    // GetSharedProvider() is what tells the two cases apart.
    ProgressDelegateProvider::SetSharedProvider(
        [](IProgressInfo const&) { return std::shared_ptr<IProgressDelegate>(); });
    EXPECT_TRUE(ProgressDelegateProvider::GetSharedProvider());
    EXPECT_EQ(ProgressDelegateProvider::ProvideDelegate(info), nullptr);
    ProgressDelegateProvider::SetSharedProvider(nullptr);
}

TEST(ProgressReporter, NestedStepsOnWorkerThreadsAddUpOnceTheCreatingThreadPulses)
{
    LegoRecord record;
    auto lego = MakeLego(record);
    Inspectable<IncrementalProgressReporter> outer(lego, kScope, 800, true);
    std::vector<std::thread> workers;
    // A worker's step gets 800 / 8 = 100 units and makes 100 increments, so one increment is one
    // unit of outer.
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&outer] {
            IncrementalProgressReporter step(outer.CreateNestedDelegate(1.0 / 8), kScope + ".Worker", 100,
                                             true);
            for (int i = 0; i < 100; ++i)
            {
                if (step.IsCancelled())
                    return;
                ++step;
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(outer.ShownValue(), 0u); // nothing published from the workers
    // Pulse() adds 0, which makes the creating thread publish the sum of the workers' counts.
    outer.Pulse();
    EXPECT_EQ(outer.ShownValue(), 800u);
    // The Pulse() above signals just when the interval has passed since the start, so a fast run
    // has no update at all.
    EXPECT_TRUE(record.updates.empty() || record.updates.back() <= 800u);
}

namespace
{
// Pulses the reporter until `signalled` answers true (or a generous deadline has passed).
template <class Reporter, class Done> void PulseUntil(Reporter& reporter, Done const& signalled)
{
    // Ends a run in which no signal comes, so that the caller's check fails instead of the test
    // hanging.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!signalled() && std::chrono::steady_clock::now() < deadline)
    {
        // Must run on the reporter's creating thread; a pulse from elsewhere signals nothing.
        reporter.Pulse();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct PulseCase
{
    char const* what;
    bool branching;
};

void PrintTo(PulseCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressReporterPulse : public testing::TestWithParam<PulseCase>
{
};
} // namespace

// An operation that counts nothing itself says that it is alive by pulsing: the delegate hears of it, but
// not before the signal interval has passed since the start.
TEST_P(ProgressReporterPulse, ReachesTheDelegateOnceTheIntervalHasPassed)
{
    LegoRecord record;
    auto lego = MakeLego(record);
    // Taken before the reporter is created, and the handler's time is taken after the connection's
    // own, so the measured span cannot be shorter than the real one and needs no slack.
    auto const started = std::chrono::steady_clock::now();
    auto const signalled = [&record] { return !record.updates.empty(); };
    if (GetParam().branching)
    {
        BranchingProgressReporter reporter(lego, kScope, true);
        PulseUntil(reporter, signalled);
    }
    else
    {
        IndeterminateProgressReporter reporter(lego, kScope, true);
        PulseUntil(reporter, signalled);
    }
    ASSERT_FALSE(record.updates.empty());
    EXPECT_EQ(record.updates[0], 0u);
    EXPECT_GE(record.updateTimes[0] - started, std::chrono::milliseconds(100));
    EXPECT_EQ(record.finishes.size(), 1u);
}

// The names become part of the test names, where GoogleTest allows no spaces, so each case needs a
// single word.
INSTANTIATE_TEST_SUITE_P(Reporters, ProgressReporterPulse,
                         testing::Values(PulseCase{"indeterminate", false}, PulseCase{"branching", true}),
                         [](auto const& info) { return std::string(info.param.what); });

// A step watched by a delegate of its own signals that delegate when it pulses, and its parent's delegate
// at once after it, whenever the parent signalled last.
TEST(ProgressReporter, APulsingStepWithItsOwnDelegateForcesItsParentToSignal)
{
    std::vector<std::string> events;
    auto outer = ProgressDelegateLego::Create();
    auto step = ProgressDelegateLego::Create();
    outer->SetHandlerOnUpdate([&events](IProgressInfo const&) { events.push_back("outer"); });
    step->SetHandlerOnUpdate([&events](IProgressInfo const&) { events.push_back("step"); });
    // This gives the step an observer of its own next to a parent to signal; without it the step
    // would be on the stub delegate and its pulse would go straight to the parent.
    outer->SetHandlerOnNesting(
        [&step](IProgressInfo const&) -> std::shared_ptr<IProgressDelegate> { return step; });
    BranchingProgressReporter reporter(outer, kScope, true);
    {
        IndeterminateProgressReporter nested(reporter.CreateNestedDelegate(1.0), kScope + ".Step", true);
        // Stops after the first pulse that signals. That pulse is throttled by the step's own last
        // signal; the parent's signal is then forced in the same call, so the list holds both in
        // this order.
        PulseUntil(nested, [&events] { return !events.empty(); });
        // Both within the one pulse, before the step's end passes its share up.
        EXPECT_EQ(events, (std::vector<std::string>{"step", "outer"}));
    }
}

// Notifications reach the notify handler of the delegate of the reporter that sends them, and only that.
TEST(ProgressReporter, LegoNotifyHandlerGetsItsOwnReportersNotifications)
{
    using Note = std::pair<std::string, int>;
    // The returned handler keeps a reference to the vector, which therefore has to outlive the
    // reporters. boost::any_cast throws for a type other than int, so the values sent here are
    // ints.
    auto recordInto = [](std::vector<Note>& notes) {
        return [&notes](std::string const& name, boost::any const& value) {
            notes.emplace_back(name, boost::any_cast<int>(value));
        };
    };
    std::vector<Note> outerNotes, stepNotes;
    auto outer = ProgressDelegateLego::Create();
    auto step = ProgressDelegateLego::Create();
    outer->SetHandlerOnNotify(recordInto(outerNotes));
    step->SetHandlerOnNotify(recordInto(stepNotes));
    outer->SetHandlerOnNesting(
        [&step](IProgressInfo const&) -> std::shared_ptr<IProgressDelegate> { return step; });
    {
        BranchingProgressReporter reporter(outer, kScope, true);
        reporter.SendNotification("layers", boost::any(12));
        IncrementalProgressReporter nested(reporter.CreateNestedDelegate(0.5), kScope + ".Step", 3, true);
        // Goes to step alone. Unlike signals and counts, a notification is not passed up to the
        // parent.
        nested.SendNotification("slice", boost::any(4));
    }
    EXPECT_EQ(outerNotes, (std::vector<Note>{{"layers", 12}}));
    EXPECT_EQ(stepNotes, (std::vector<Note>{{"slice", 4}}));
    // Without a notify handler a notification is taken and goes nowhere.
    IndeterminateProgressReporter quiet(ProgressDelegateLego::Create(), kScope, false);
    quiet.SendNotification("ignored", boost::any(1));
}
