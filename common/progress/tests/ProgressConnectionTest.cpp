/*
 * Drives single connections and parent-child pairs made by CreateProgressConnection() and checks
 * the type chosen, the throttling of signals, the rule that the creating thread publishes, and the
 * share of the parent's units that a child passes up. Observers count the signals, and a small
 * info object can read the value back from the connection under test. A parent is created before
 * its child and outlives it, because the child reports into it.
 */
#include "ProgressCounting.h"
#include "ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>

using namespace TrevSDK::Common;
using namespace TrevSDK::Common::Private;

namespace
{

class CountingObserver : public IProgressObserver
{
public:
    void OnProgressUpdate(IProgressInfo const& info) override
    {
        ++updates;
        lastValue = info.GetValue();
        times.push_back(std::chrono::steady_clock::now());
    }
    void OnProgressNotify(std::string const& name, boost::any const&) override { notified.push_back(name); }
    int updates = 0;
    unsigned long long lastValue = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::vector<std::string> notified;
};

class FixedInfo : public IProgressInfo
{
public:
    std::string const& GetProgressId() const override { return id; }
    unsigned long long GetMaxValue() const override { return connection ? connection->GetMaxValue() : 0; }
    bool CanBeCancelled() const override { return false; }
    unsigned long long GetValue() const override { return connection ? connection->GetValue() : 0; }
    std::string id = "Test.Connection";
    // Set after the connection is created, which needs this object first; while null, value and
    // maximum read as 0. Not owned.
    ProgressConnection* connection = nullptr;
};

using Counter = std::atomic<unsigned long long>;

} // namespace

struct KindCase
{
    char const* what;
    unsigned long long maximum;
    bool observer;
    bool parent;
    // In units of the parent; 0 means that the parent is signalled but not counted into.
    unsigned long long share;
    // A pointer, as std::type_info cannot be copied; what typeid refers to lives until the program
    // ends.
    std::type_info const* expected;
};

void PrintTo(KindCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressConnectionKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(ProgressConnectionKind, FactoryPicksTheKindThatFits)
{
    FixedInfo info;
    CountingObserver parentObserver, observer;
    // An observed, counting parent: offers itself for signalling and counting.
    auto parent = ProgressConnection::CreateProgressConnection(1000, &parentObserver, &info, nullptr, 0);
    auto const& c = GetParam();
    auto connection = ProgressConnection::CreateProgressConnection(
        c.maximum, c.observer ? &observer : nullptr, &info, c.parent ? parent.get() : nullptr, c.share);
    // typeid of this reference gives the dynamic type of the object, where typeid(connection)
    // would name the unique_ptr.
    auto& object = *connection;
    EXPECT_EQ(typeid(object), *c.expected) << typeid(object).name();
}

using SPQ = ProgressConnectionPureQuiet;
using SPO = ProgressConnectionParentOnlySignaling;
using SSO = ProgressConnectionSelfOnlySignaling;
using SSP = ProgressConnectionSelfAndParentSignaling;

// The maximum, the observer, the parent and the share decide together. With maximum 0 there is no
// counter of its own: share 5 then gives the parent-only counting kind, share 0 the pure
// indeterminate one. The observer and the parent pick the signalling base, such as SSP when both
// are there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgressConnectionKind,
    testing::Values(KindCase{"quiet indeterminate", 0, false, false, 0,
                             &typeid(ProgressConnectionPureIndeterminate<SPQ>)},
                    KindCase{"quiet counting", 10, false, false, 0,
                             &typeid(ProgressConnectionSelfOnlyIncremental<SPQ, Counter>)},
                    KindCase{"observed indeterminate", 0, true, false, 0,
                             &typeid(ProgressConnectionPureIndeterminate<SSO>)},
                    KindCase{"observed counting", 10, true, false, 0,
                             &typeid(ProgressConnectionSelfOnlyIncremental<SSO, Counter>)},
                    KindCase{"parent signals, no share", 10, false, true, 0,
                             &typeid(ProgressConnectionSelfOnlyIncremental<SPO, Counter>)},
                    KindCase{"parent signals and counts", 10, false, true, 5,
                             &typeid(ProgressConnectionSelfAndParentIncremental<SPO, Counter>)},
                    KindCase{"parent only, indeterminate with share", 0, false, true, 5,
                             &typeid(ProgressConnectionParentOnlyIncremental<SPO>)},
                    KindCase{"observed under parent", 10, true, true, 5,
                             &typeid(ProgressConnectionSelfAndParentIncremental<SSP, Counter>)},
                    KindCase{"observed indeterminate under parent", 0, true, true, 5,
                             &typeid(ProgressConnectionParentOnlyIncremental<SSP>)},
                    KindCase{"observed indeterminate under parent without share", 0, true, true, 0,
                             &typeid(ProgressConnectionPureIndeterminate<SSP>)}));

TEST(ProgressConnection, FastIncrementsDoNotSignalBeforeTheInterval)
{
    FixedInfo info;
    CountingObserver observer;
    auto connection = ProgressConnection::CreateProgressConnection(100, &observer, &info, nullptr, 0);
    info.connection = connection.get();
    auto const start = std::chrono::steady_clock::now();
    // The last signal time starts at creation, so even the first increment falls inside the
    // interval.
    for (int i = 0; i < 100; ++i)
        connection->ReportIncrementValue();
    // On a slow run the interval may pass and a signal would be right, so the number of signals is
    // judged just for runs under 50 ms.
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50))
    {
        EXPECT_EQ(observer.updates, 0);
    }
    EXPECT_EQ(connection->GetValue(), 100u);
}

TEST(ProgressConnection, SignalsAreAtLeastTheIntervalApart)
{
    FixedInfo info;
    CountingObserver observer;
    // So large a maximum that the loop cannot reach it in its 350 ms.
    auto connection = ProgressConnection::CreateProgressConnection(1u << 30, &observer, &info, nullptr, 0);
    info.connection = connection.get();
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(350);
    while (std::chrono::steady_clock::now() < end)
        connection->ReportIncrementValue();
    ASSERT_GE(observer.updates, 1);
    for (std::size_t i = 1; i < observer.times.size(); ++i)
        // The observer's clock readings come a little after the connection's own.
        EXPECT_GE(observer.times[i] - observer.times[i - 1],
                  ProgressConnection::SIGNAL_INTERVAL - std::chrono::milliseconds(1));
    // A forced signal is not throttled.
    int const before = observer.updates;
    connection->ForceSignal();
    EXPECT_EQ(observer.updates, before + 1);
}

TEST(ProgressConnection, OtherThreadsCountButOnlyTheCreatingThreadPublishes)
{
    FixedInfo info;
    CountingObserver observer;
    auto connection = ProgressConnection::CreateProgressConnection(100, &observer, &info, nullptr, 0);
    // The worker's 40 increments are counted but stay unpublished, its notification is dropped,
    // and it gets no connection to signal through: the observer hears of progress from the
    // creating thread.
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i)
            connection->ReportIncrementValue();
        connection->Notify("ignored", boost::any(1));
        EXPECT_EQ(connection->AsParentSignaling(), nullptr);
    });
    worker.join();
    EXPECT_EQ(connection->GetValue(), 0u);
    EXPECT_TRUE(observer.notified.empty());
    // A report of 0 from the creating thread publishes the waiting 40.
    connection->ReportAddValue(0);
    EXPECT_EQ(connection->GetValue(), 40u);
    EXPECT_EQ(connection->AsParentSignaling(), connection.get());
}

TEST(ProgressConnection, SetBeyondTheMaximumShowsTheMaximum)
{
    FixedInfo info;
    auto connection = ProgressConnection::CreateProgressConnection(10, nullptr, &info, nullptr, 0);
    connection->ReportSetValue(15);
    EXPECT_EQ(connection->GetValue(), 10u);
    // Set replaces the count, so nothing of the 5 above the maximum remains.
    connection->ReportSetValue(4);
    EXPECT_EQ(connection->GetValue(), 4u);
}

struct ShareCase
{
    char const* what;
    std::vector<int> steps; // >0: increments to make; 0: set the value to 0
    bool cancelled;
    std::vector<unsigned long long> parentAfterEachStep;
    // After Finalize(), which passes up the rest of the share unless cancelled.
    unsigned long long parentAtEnd;
};

void PrintTo(ShareCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressConnectionShare : public testing::TestWithParam<ShareCase>
{
};

TEST_P(ProgressConnectionShare, ParentReceivesExactlyItsShare)
{
    FixedInfo info;
    auto parent = ProgressConnection::CreateProgressConnection(1000, nullptr, &info, nullptr, 0);
    // 500 does not divide by 3, so the parent is given the difference between rounded totals: 166,
    // then 333 - 166 = 167, then 167. Adding a rounded 166 three times would end at 498.
    auto child = ProgressConnection::CreateProgressConnection(3, nullptr, &info, parent.get(), 500);
    auto const& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
        if (c.steps[i] == 0)
            child->ReportSetValue(0);
        for (int n = 0; n < c.steps[i]; ++n)
            child->ReportIncrementValue();
        EXPECT_EQ(parent->GetValue(), c.parentAfterEachStep[i]) << "step " << i;
    }
    child->Finalize(c.cancelled);
    EXPECT_EQ(parent->GetValue(), c.parentAtEnd);
}

// Finishing after one step adds the missing 334; cancelling leaves the 166. A fourth step on a
// maximum of 3 shows no more than 500 until Finalize() takes the parent to 666, which is 500 * 4 /
// 3 rounded down. Setting 0 takes back the 333 given for two steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressConnectionShare,
    testing::Values(ShareCase{"counts 1, 2, 3", {1, 1, 1}, false, {166, 333, 500}, 500},
                    ShareCase{"finishes after 1", {1}, false, {166}, 500},
                    ShareCase{"cancelled after 1", {1}, true, {166}, 166},
                    ShareCase{"counted beyond the maximum", {1, 1, 1, 1}, false, {166, 333, 500, 500}, 666},
                    ShareCase{"set back to 0 subtracts", {2, 0}, true, {333, 0}, 0}));

TEST(ProgressConnection, IndeterminateChildGivesItsWholeShareAtTheEnd)
{
    FixedInfo info;
    auto parent = ProgressConnection::CreateProgressConnection(1000, nullptr, &info, nullptr, 0);
    auto child = ProgressConnection::CreateProgressConnection(0, nullptr, &info, parent.get(), 250);
    // With maximum 0 there is nothing to measure the share against, so the step moves nothing and
    // the share waits for Finalize().
    child->ReportIncrementValue();
    EXPECT_EQ(parent->GetValue(), 0u);
    child->Finalize(false);
    EXPECT_EQ(parent->GetValue(), 250u);
    auto cancelled = ProgressConnection::CreateProgressConnection(0, nullptr, &info, parent.get(), 250);
    cancelled->Finalize(true);
    // The cancelled child added none of its share.
    EXPECT_EQ(parent->GetValue(), 250u);
}

TEST(ProgressConnection, ChildOnAnotherThreadHasNoParentSignalling)
{
    FixedInfo info;
    CountingObserver parentObserver, childObserver;
    auto parent = ProgressConnection::CreateProgressConnection(1000, &parentObserver, &info, nullptr, 0);
    // Declared outside the worker, so that the child can be inspected after the thread has ended.
    std::unique_ptr<ProgressConnection> child;
    std::thread worker([&] {
        child = ProgressConnection::CreateProgressConnection(10, &childObserver, &info, parent.get(), 100);
        child->ForceSignal(); // must not reach the parent's observer from here
    });
    worker.join();
    auto& object = *child;
    // AsParentSignaling() gave null on the worker's thread, so the type has the self-only
    // signalling base. The counting half still includes the parent, since counting works from
    // other threads too.
    EXPECT_EQ(typeid(object), typeid(ProgressConnectionSelfAndParentIncremental<SSO, Counter>));
    EXPECT_EQ(parentObserver.updates, 0);
    EXPECT_EQ(childObserver.updates, 1);
}

TEST(ProgressConnection, ForcedChildSignalReachesEveryObservedAncestor)
{
    FixedInfo info;
    CountingObserver top, middle, leaf;
    auto a = ProgressConnection::CreateProgressConnection(1000, &top, &info, nullptr, 0);
    auto quiet = ProgressConnection::CreateProgressConnection(1000, nullptr, &info, a.get(), 500);
    auto c = ProgressConnection::CreateProgressConnection(10, &leaf, &info, quiet.get(), 500);
    // The quiet level hands its own parent down, so the signal skips it.
    c->ForceSignal();
    // One call gives one update at each observer on the way: c signals its own, then forces the
    // connection it got as its parent for signalling, which is a.
    EXPECT_EQ(leaf.updates, 1);
    EXPECT_EQ(top.updates, 1);
    EXPECT_EQ(middle.updates, 0);
}
