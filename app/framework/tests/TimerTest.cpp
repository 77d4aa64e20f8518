/*
 * Runs Timer on real threads and clocks: each test gives it a callback that feeds a Calls counter,
 * starts it, and checks the counter around Stop or destruction. The counter is declared before the
 * timer, so the timer is destroyed first and its callback cannot reach a dead counter. Upper time
 * bounds are generous so that a slow machine does not fail them.
 */
#include "app/framework/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Counts the calls and the threads they came on; waits for a number of calls.
class Calls
{
public:
    void operator()()
    {
        std::lock_guard lock(_mutex);
        ++_count;
        _threads.insert(std::this_thread::get_id());
        _changed.notify_all();
    }
    // Gives up with false after 20 s instead of hanging the run. The test is >=, as more calls may
    // arrive before the waiter wakes.
    bool WaitFor(int count)
    {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, 20s, [&] { return _count >= count; });
    }
    int Count()
    {
        std::lock_guard lock(_mutex);
        return _count;
    }
    std::size_t Threads()
    {
        std::lock_guard lock(_mutex);
        return _threads.size();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _count = 0;
    std::set<std::thread::id> _threads;
};

TEST(TimerTest, IntervalZeroCallsBackToBackUntilStopped)
{
    Calls calls;
    Timer timer([&] { calls(); }, 0);
    timer.Start();
    ASSERT_TRUE(calls.WaitFor(1000));
    timer.Stop();
    // Read only once Stop has returned; with interval 0, a thread still running would raise the
    // count during the sleep.
    int const after_stop = calls.Count();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.Count(), after_stop);
}

TEST(TimerTest, StopRightAfterStartMakesAtMostOneCall)
{
    Calls calls;
    Timer timer([&] { calls(); }, 30);
    auto const begin = std::chrono::steady_clock::now();
    timer.Start();
    timer.Stop();
    EXPECT_LE(calls.Count(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

// Stop used to wait out the interval behind a lock the timer thread could take
// again at once, so it could be kept waiting for many calls.
TEST(TimerTest, StopCutsALongIntervalShort)
{
    Calls calls;
    Timer timer([&] { calls(); }, 3600000);
    timer.Start();
    // Gives the timer thread time to begin its one-hour wait, so that Stop has a wait to
    // interrupt.
    std::this_thread::sleep_for(20ms);
    auto const begin = std::chrono::steady_clock::now();
    timer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_EQ(calls.Count(), 0);
}

TEST(TimerTest, FirstCallComesOneIntervalAfterStart)
{
    Calls calls;
    Timer timer([&] { calls(); }, 50);
    // Taken before Start, so scheduling delays can only lengthen the measured span and never break
    // the lower bound.
    auto const begin = std::chrono::steady_clock::now();
    timer.Start();
    ASSERT_TRUE(calls.WaitFor(1));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 50ms);
    timer.Stop();
}

TEST(TimerTest, SecondStartKeepsOneThreadAndStartAfterStopResumes)
{
    Calls calls;
    Timer timer([&] { calls(); }, 1);
    timer.Start();
    timer.Start();
    ASSERT_TRUE(calls.WaitFor(5));
    timer.Stop();
    // Checked before the restart below, which may bring a new thread id.
    EXPECT_EQ(calls.Threads(), 1u);
    timer.Stop();

    int const before = calls.Count();
    timer.Start();
    // The counter is not reset: with 5 calls before, this waits for 8.
    ASSERT_TRUE(calls.WaitFor(before + 3));
    timer.Stop();
}

TEST(TimerTest, DestroyingARunningTimerStopsIt)
{
    Calls calls;
    {
        Timer timer([&] { calls(); }, 0);
        timer.Start();
        ASSERT_TRUE(calls.WaitFor(10));
    }
    int const after = calls.Count();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(calls.Count(), after);
}

} // namespace
