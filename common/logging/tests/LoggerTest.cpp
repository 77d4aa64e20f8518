/*
 * Exercises the loggers through the public functions, and LoggerImp directly where its destructor
 * matters. The registry lasts for the whole process, so the tests use logger identifiers of their
 * own to start without handlers. A typical test adds handlers, logs, calls Flush to wait for the
 * worker and then compares what a Recorder collected. Handlers refer to local variables of the
 * test, so all deliveries must be over before the test returns. ClearLoggers ends the loggers of
 * earlier tests too, which is why references are looked up afresh in each test.
 */
#include "LoggerImp.h"
#include "common/logging/Logging.h"

#include "ThreadSyscall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TrevSDK::Common::Logging;
using LogType = ILoggerConfiguration::LogType;

namespace
{

// Collects "<tag>:<LEVEL>:<text>" for every message a handler receives.
class Recorder
{
public:
    // The handler keeps a pointer to this Recorder and a copy of the tag, so the Recorder must
    // outlive the last delivery to it.
    LogHandler Handler(std::string tag)
    {
        return [this, tag](LogInfo const& info) {
            // Queued handlers run on a logger's worker while the test thread may read the entries,
            // and one Recorder can serve several loggers.
            std::lock_guard<std::mutex> guard(_mutex);
            _entries.push_back(tag + ":" + GetLogTypeString(info.type) + ":" + info.message);
        };
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _entries;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _entries;
};

// Counts the threads of this process: Linux shows one directory per thread under /proc/self/task.
std::size_t ThreadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

} // namespace

TEST(Logger, UnconfiguredLoggerDropsMessagesAndStartsNoThread)
{
    std::size_t const before = ThreadCount();
    ILogger& logger = GetLogger("unconfigured");
    logger.Info(LogMessage("nobody hears this"));
    logger.Flush();
    // Looking a logger up and logging to it makes only the relay; the worker thread comes with the
    // first request for the configuration.
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(&GetLogger("unconfigured"), &logger);

    // The configuration side of an empty relay answers as an empty logger,
    // and asking for it starts the worker.
    ILoggerConfiguration& config = GetLoggerConfiguration("unconfigured");
    EXPECT_GE(ThreadCount(), before + 1); // sanitizers may add a helper thread of their own
    Recorder recorder;
    config.AddHandler(LogType::LogTypeTrace, recorder.Handler("h"), true);
    // The reference obtained before the configuration existed now reaches the new logger, since
    // the relay keeps its address.
    logger.Info(LogMessage("now heard"));
    logger.Flush();
    EXPECT_EQ(recorder.Entries(), std::vector<std::string>{"h:INFO:now heard"});
}

// A handler's level and the entries it should collect when one message is logged at each of the
// four levels.
struct LevelCase
{
    LogType handlerLevel;
    std::vector<std::string> received;
};

// googletest finds this overload by argument lookup and uses it to describe the parameter in its
// output.
void PrintTo(LevelCase const& c, std::ostream* os)
{
    *os << "handler at " << GetLogTypeString(c.handlerLevel);
}

class LoggerLevels : public testing::TestWithParam<LevelCase>
{
};

TEST_P(LoggerLevels, HandlerReceivesItsLevelAndHigher)
{
    // The level is part of the identifier, "levels0" to "levels3", so that no case meets the
    // handler of another.
    std::string const id = "levels" + std::to_string(static_cast<int>(GetParam().handlerLevel));
    Recorder recorder;
    GetLoggerConfiguration(id).AddHandler(GetParam().handlerLevel, recorder.Handler("h"), true);
    ILogger& logger = GetLogger(id);
    logger.Trace(LogMessage("t"));
    logger.Info(LogMessage("i"));
    logger.Warning(LogMessage("w"));
    logger.Error(LogMessage("e"));
    logger.Flush();
    EXPECT_EQ(recorder.Entries(), GetParam().received);
}

// Each step up in the handler's level loses one more message from the low end: four entries at
// trace, one at error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoggerLevels,
    testing::Values(LevelCase{LogType::LogTypeTrace, {"h:TRACE:t", "h:INFO:i", "h:WARNING:w", "h:ERROR:e"}},
                    LevelCase{LogType::LogTypeInfo, {"h:INFO:i", "h:WARNING:w", "h:ERROR:e"}},
                    LevelCase{LogType::LogTypeWarning, {"h:WARNING:w", "h:ERROR:e"}},
                    LevelCase{LogType::LogTypeError, {"h:ERROR:e"}}));

TEST(Logger, DeliversOwnLevelInIdOrderThenLowerLevels)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("order");
    // The trace handler is added first yet runs last, because the message's own level is served
    // before the lower ones. Identifiers count per level, so trace and info both begin at 1.
    EXPECT_EQ(config.AddHandler(LogType::LogTypeTrace, recorder.Handler("trace1"), true), 1u);
    EXPECT_EQ(config.AddHandler(LogType::LogTypeInfo, recorder.Handler("info1"), true), 1u);
    EXPECT_EQ(config.AddHandler(LogType::LogTypeInfo, recorder.Handler("info2"), true), 2u);
    GetLogger("order").Info(LogMessage("m"));
    GetLogger("order").Flush();
    EXPECT_EQ(recorder.Entries(),
              (std::vector<std::string>{"info1:INFO:m", "info2:INFO:m", "trace1:INFO:m"}));
}

TEST(Logger, DisabledLevelAndDisabledLoggerDropMessages)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("disable");
    config.AddHandler(LogType::LogTypeTrace, recorder.Handler("h"), true);
    config.DisableLogType(LogType::LogTypeWarning);
    config.DisableLogType(static_cast<LogType>(9)); // ignored
    ILogger& logger = GetLogger("disable");
    logger.Warning(LogMessage("dropped"));
    logger.Error(LogMessage("kept"));
    // Waits for the queue before it switches the logger off, so "kept" has been delivered by now.
    config.DisableLogger();
    // Dropped before it reaches the queue, so enabling the logger again does not bring it back.
    logger.Error(LogMessage("dropped too"));
    config.EnableLogger();
    config.EnableLogType(LogType::LogTypeWarning);
    logger.Warning(LogMessage("back"));
    logger.Flush();
    EXPECT_EQ(recorder.Entries(), (std::vector<std::string>{"h:ERROR:kept", "h:WARNING:back"}));
}

TEST(Logger, FlushWaitsForEveryQueuedMessage)
{
    auto& config = GetLoggerConfiguration("flush");
    GetLogger("flush").Flush(); // empty queue: returns at once
    std::atomic<int> delivered{0};
    config.AddHandler(
        LogType::LogTypeInfo,
        [&delivered](LogInfo const&) {
            // Makes the worker slower than the loop that logs: 1000 messages take it at least 20
            // ms, so a Flush that returned early would leave the count short.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            ++delivered;
        },
        true);
    for (int i = 0; i < 1000; ++i)
        GetLogger("flush").Info(LogMessage("m") << i);
    GetLogger("flush").Flush();
    EXPECT_EQ(delivered.load(), 1000);
}

// One call on the configuration and its expected result. For an add, `removed` is not looked at.
struct IdStep
{
    enum Kind
    {
        AddQueued,
        AddImmediate,
        Remove
    } kind;
    unsigned long long value; // expected identifier for adds, identifier to remove
    bool removed;             // expected answer of a remove
};

// A sequence of steps run on one logger. `what` also becomes part of the logger's identifier, so
// it must differ between cases, or the numbering would go on from handlers left by another.
struct IdCase
{
    char const* what;
    std::vector<IdStep> steps;
};

void PrintTo(IdCase const& c, std::ostream* os)
{
    *os << c.what;
}

class LoggerHandlerIds : public testing::TestWithParam<IdCase>
{
};

// All handlers go to the warning level, so the cases show how the queued and the immediate table
// number their entries apart from each other. No message is logged; the handler only has to be
// there.
TEST_P(LoggerHandlerIds, AreIssuedPerLevelAndTable)
{
    auto& config = GetLoggerConfiguration(std::string("ids ") + GetParam().what);
    auto const noop = [](LogInfo const&) {};
    for (auto const& step : GetParam().steps)
    {
        switch (step.kind)
        {
        case IdStep::AddQueued:
            EXPECT_EQ(config.AddHandler(LogType::LogTypeWarning, noop, true), step.value);
            break;
        case IdStep::AddImmediate:
            EXPECT_EQ(config.AddHandler(LogType::LogTypeWarning, noop, false), step.value);
            break;
        case IdStep::Remove:
            EXPECT_EQ(config.RemoveHandler(step.value), step.removed);
            break;
        }
    }
}

// The first immediate identifier, LoggerImp::kImmediateBit + 1: 2^63 is 9223372036854775808.
// Spelled out as a number, so a change of the bit makes these cases fail.
constexpr unsigned long long kFirstImmediate = 9223372036854775809ull;

// A new identifier is one past the highest still present. With 1 and 2 added, removing 2 leaves 1
// as the highest and 2 is issued again; removing 1 leaves 2, and the next is 3. Removing an
// identifier that is absent, or already removed, answers false and does not disturb the numbering.
INSTANTIATE_TEST_SUITE_P(Cases, LoggerHandlerIds,
                         testing::Values(IdCase{"first ones",
                                                {{IdStep::AddQueued, 1, false},
                                                 {IdStep::AddQueued, 2, false},
                                                 {IdStep::AddImmediate, kFirstImmediate, false}}},
                                         IdCase{"remove highest",
                                                {{IdStep::AddQueued, 1, false},
                                                 {IdStep::AddQueued, 2, false},
                                                 {IdStep::Remove, 2, true},
                                                 {IdStep::AddQueued, 2, false}}},
                                         IdCase{"remove lowest",
                                                {{IdStep::AddQueued, 1, false},
                                                 {IdStep::AddQueued, 2, false},
                                                 {IdStep::Remove, 1, true},
                                                 {IdStep::AddQueued, 3, false}}},
                                         IdCase{"remove unknown",
                                                {{IdStep::AddQueued, 1, false},
                                                 {IdStep::Remove, 5, false},
                                                 {IdStep::Remove, kFirstImmediate, false},
                                                 {IdStep::AddQueued, 2, false}}},
                                         IdCase{"second immediate",
                                                {{IdStep::AddImmediate, kFirstImmediate, false},
                                                 {IdStep::AddImmediate, kFirstImmediate + 1, false},
                                                 {IdStep::AddQueued, 1, false}}},
                                         IdCase{"remove immediate",
                                                {{IdStep::AddImmediate, kFirstImmediate, false},
                                                 {IdStep::Remove, kFirstImmediate, true},
                                                 {IdStep::Remove, kFirstImmediate, false}}}));

TEST(Logger, ClearDropsEverythingUntilAHandlerIsAdded)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("clear");
    config.AddHandler(LogType::LogTypeTrace, recorder.Handler("old"), true);
    config.AddHandler(LogType::LogTypeTrace, recorder.Handler("immediate"), false);
    GetLogger("clear").Info(LogMessage("before"));
    // Clear first waits for the queue, so the queued handler still gets "before"; "dropped" then
    // finds no handler at all.
    config.Clear();
    GetLogger("clear").Info(LogMessage("dropped"));
    EXPECT_EQ(config.AddHandler(LogType::LogTypeTrace, recorder.Handler("new"), true), 1u);
    GetLogger("clear").Info(LogMessage("after"));
    GetLogger("clear").Flush();
    auto entries = recorder.Entries();
    // The worker and the logging thread record "before" independently, so either entry may come
    // first; sorting makes the comparison independent of that.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"immediate:INFO:before", "new:INFO:after", "old:INFO:before"}));
}

TEST(Logger, ImmediateHandlersRunOnTheCallingThreadAndMayThrow)
{
    auto& config = GetLoggerConfiguration("immediate");
    std::thread::id seen;
    config.AddHandler(
        LogType::LogTypeInfo, [&seen](LogInfo const& info) { seen = info.threadId; }, false);
    GetLogger("immediate").Info(LogMessage("x"));
    // Info returns only after the immediate handler has run, so `seen` can be read here without a
    // Flush or a lock.
    EXPECT_EQ(seen, std::this_thread::get_id());
    config.AddHandler(
        LogType::LogTypeError, [](LogInfo const&) { throw std::runtime_error("boom"); }, false);
    // Immediate handlers run without a shield, so the exception comes out of the logging call. The
    // error level is served first, so the throw also keeps this message from the info handler
    // above.
    EXPECT_THROW(GetLogger("immediate").Error(LogMessage("y")), std::runtime_error);
}

TEST(Logger, ThrowingQueuedHandlerIsReportedOnceAndLoggingGoesOn)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("throwing");
    config.AddHandler(
        LogType::LogTypeInfo, [](LogInfo const&) { throw std::runtime_error("handler broke"); }, true);
    // Calling an empty std::function throws std::bad_function_call, which the worker treats like
    // any other failing handler. Two messages through two failing handlers make four failures.
    config.AddHandler(LogType::LogTypeInfo, LogHandler(), true); // empty callable
    config.AddHandler(LogType::LogTypeInfo, recorder.Handler("good"), true);
    // Capturing starts before the first message, as the worker may write its report at any moment
    // after it; the Flush below makes sure that the report is written before the capture ends.
    testing::internal::CaptureStderr();
    GetLogger("throwing").Info(LogMessage("one"));
    GetLogger("throwing").Info(LogMessage("two"));
    GetLogger("throwing").Flush();
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("handler broke"), std::string::npos) << err;
    // The second search starts one character past the first hit, so it finds something only if a
    // second report was printed.
    EXPECT_EQ(err.find("handler failed", err.find("handler failed") + 1), std::string::npos) << err;
    EXPECT_EQ(recorder.Entries(), (std::vector<std::string>{"good:INFO:one", "good:INFO:two"}));
}

TEST(Logger, AQueuedHandlerThrowingAnythingElseIsReportedToo)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("throwing other");
    // An int is not a std::exception, so this goes through the catch-all branch, which has no text
    // of its own to report.
    config.AddHandler(LogType::LogTypeInfo, [](LogInfo const&) { throw 7; }, true);
    config.AddHandler(LogType::LogTypeInfo, recorder.Handler("good"), true);
    testing::internal::CaptureStderr();
    GetLogger("throwing other").Info(LogMessage("one"));
    GetLogger("throwing other").Flush();
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("(unknown exception)"), std::string::npos) << err;
    EXPECT_EQ(recorder.Entries(), (std::vector<std::string>{"good:INFO:one"}));
}

// The worker held inside a queued handler: a logging thread's calls return
// while the queue holds at most 1,000,000 messages; the call that puts it past
// that sleeps until the worker goes on, and then every message is delivered.
TEST(Logger, BackPressureHoldsALoggingThreadAtAMillionQueuedMessages)
{
    if (!logtest::SyscallsShown())
        GTEST_SKIP() << "the kernel does not show the threads' system calls";
    constexpr int kLimit = 1000000;
    auto& config = GetLoggerConfiguration("back pressure");
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;
    int delivered = 0;
    config.AddHandler(
        LogType::LogTypeInfo,
        [&](LogInfo const&) {
            std::unique_lock<std::mutex> lock(mutex);
            // Only the first message is held; those after it see `holding` set and are just
            // counted. The wait frees this test's mutex, but the worker stays inside the handler
            // and takes nothing more from the queue.
            if (!holding)
            {
                holding = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            }
            ++delivered;
        },
        true);
    ILogger& logger = GetLogger("back pressure");
    logger.Info(LogMessage("held"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Once the handler holds "held", that message has left the queue and does not count
        // towards the limit.
        changed.wait(lock, [&] { return holding; });
    }
    std::atomic<pid_t> tid{0};
    std::atomic<int> returned{0};
    std::atomic<bool> done{false};
    std::thread flooding([&] {
        tid = logtest::OwnThreadId();
        LogMessage const message("queued");
        for (int i = 0; i < kLimit + 5; ++i)
        {
            logger.Info(message);
            // Stored after Info returns, so a call that is still sleeping is not counted.
            returned = i + 1;
        }
        done = true;
    });
    // A tid of 0 means that the thread has not yet stored its own. The loop ends when the thread
    // sleeps in the back-pressure wait, or when it has finished without ever being seen asleep
    // there.
    while (tid == 0 || (!done && !logtest::WaitsInSyscall(tid, SYS_clock_nanosleep)))
        std::this_thread::yield();
    // Expectations rather than assertions: an assertion would leave the test at once, with the
    // worker still held and `flooding` not joined, and destroying a joinable std::thread ends the
    // process.
    EXPECT_FALSE(done) << "the queue grew past the bound";
    // The first 1,000,000 calls fill the queue up to the limit and return; the next one brings it
    // to 1,000,001 and sleeps, so it has not returned.
    EXPECT_EQ(returned.load(), kLimit);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    flooding.join();
    logger.Flush();
    EXPECT_EQ(returned.load(), kLimit + 5);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // One held message plus the 1,000,005 from the flooding thread.
        EXPECT_EQ(delivered, kLimit + 6);
    }
    // The handler refers to locals of this test while the logger lives on in the registry, so it
    // is removed before they go.
    config.Clear();
}

// Uses LoggerImp itself, so that the end of the inner block runs the destructor. There is no
// Flush: 500 messages of at least 50 µs each need 25 ms or more, and the destructor must wait for
// whatever is left. `delivered` is declared outside the block because the handler still counts
// during destruction.
TEST(Logger, DestructionDeliversWhatIsStillQueued)
{
    std::atomic<int> delivered{0};
    {
        LoggerImp logger("direct");
        logger.AddHandler(
            LogType::LogTypeInfo,
            [&delivered](LogInfo const&) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                ++delivered;
            },
            true);
        for (int i = 0; i < 500; ++i)
            logger.Log(LogType::LogTypeInfo, LogMessage("last words"));
    }
    EXPECT_EQ(delivered.load(), 500);
}

TEST(Logger, ClearLoggersDeliversAndDestroysEveryLogger)
{
    Recorder recorder;
    GetLoggerConfiguration("clearall a").AddHandler(LogType::LogTypeTrace, recorder.Handler("a"), true);
    GetLoggerConfiguration("clearall b").AddHandler(LogType::LogTypeTrace, recorder.Handler("b"), true);
    for (int i = 0; i < 100; ++i)
    {
        GetLogger("clearall a").Info(LogMessage("x"));
        GetLogger("clearall b").Info(LogMessage("y"));
    }
    // No Flush comes before this, so the full count of 200, 100 from each logger, depends on
    // ClearLoggers draining both queues.
    ClearLoggers();
    EXPECT_EQ(recorder.Entries().size(), 200u);
    // A fresh logger afterwards: empty, with nothing registered.
    GetLogger("clearall a").Info(LogMessage("dropped"));
    // Identifier 1 shows that the old trace handler is gone; had it survived, the new one would
    // get 2.
    EXPECT_EQ(
        GetLoggerConfiguration("clearall a").AddHandler(LogType::LogTypeTrace, recorder.Handler("c"), true),
        1u);
}

TEST(Logger, DefaultIdentifier)
{
    EXPECT_EQ(GetDefaultLoggerId(), "default_logger_id");
    EXPECT_EQ(&GetLogger(), &GetLogger("default_logger_id"));
    SetDefaultLoggerId("General");
    EXPECT_EQ(GetDefaultLoggerId(), "General");
    EXPECT_EQ(&GetLogger(), &GetLogger("General"));
    Recorder recorder;
    GetLoggerConfiguration().AddHandler(LogType::LogTypeInfo, recorder.Handler("g"), true);
    GetLogger("General").Info(LogMessage("hello"));
    GetLogger().Flush();
    EXPECT_EQ(recorder.Entries(), std::vector<std::string>{"g:INFO:hello"});
    // The default identifier is shared by the whole process, and this test itself expects the
    // initial one at its start.
    SetDefaultLoggerId("default_logger_id");
}

TEST(Logger, LevelWords)
{
    EXPECT_EQ(GetLogTypeString(LogType::LogTypeTrace), "TRACE");
    EXPECT_EQ(GetLogTypeString(LogType::LogTypeInfo), "INFO");
    EXPECT_EQ(GetLogTypeString(LogType::LogTypeWarning), "WARNING");
    EXPECT_EQ(GetLogTypeString(LogType::LogTypeError), "ERROR");
    // Equal addresses: the words are stored once and handed out by reference, not built for each
    // call.
    EXPECT_EQ(&GetLogTypeString(LogType::LogTypeInfo), &GetLogTypeString(LogType::LogTypeInfo));
    // The levels run from 0 to 3, so 4 is the first value out of range.
    EXPECT_THROW(GetLogTypeString(static_cast<LogType>(4)), std::out_of_range);
}

TEST(Logger, MessageGathersStreamedValues)
{
    LogMessage message("count ");
    // std::hex stays in force for what follows it: 42 is written in decimal, 255 as ff.
    message << 42 << ' ' << 1.5 << std::hex << ' ' << 255;
    EXPECT_EQ(message.ToString(), "count 42 1.5 ff");
    EXPECT_EQ(LogMessage().ToString(), "");
    EXPECT_EQ(LogMessage(std::string("s")).ToString(), "s");
}

TEST(Logger, RecordCarriesTimeThreadAndIdentifier)
{
    std::vector<LogInfo> seen;
    std::mutex mutex;
    std::string const* idAddress = nullptr;
    GetLoggerConfiguration("record").AddHandler(
        LogType::LogTypeTrace,
        [&](LogInfo const& info) {
            std::lock_guard<std::mutex> guard(mutex);
            idAddress = &info.loggerId;
            seen.push_back(info);
        },
        true);
    auto const before = std::chrono::system_clock::now();
    std::thread other([] { GetLogger("record").Warning(LogMessage("from elsewhere")); });
    // Taken before the join, because a joined std::thread reports the identifier of no thread.
    std::thread::id const otherId = other.get_id();
    other.join();
    GetLogger("record").Flush();
    auto const after = std::chrono::system_clock::now();
    // An assertion, since the checks below index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].threadId, otherId);
    EXPECT_EQ(seen[0].loggerId, "record");
    EXPECT_EQ(seen[0].type, LogType::LogTypeWarning);
    // The record's time is cut to whole microseconds, so `before` must be cut as well: a start at
    // 10.7 µs and a record made at 10.9 µs, stored as 10, would otherwise compare as too early.
    EXPECT_GE(seen[0].time, std::chrono::time_point_cast<std::chrono::microseconds>(before));
    EXPECT_LE(seen[0].time, after);
    EXPECT_EQ(idAddress, &seen[0].loggerId); // a reference to the logger's own string
}

TEST(Logger, HandlerMayLogToItsOwnLogger)
{
    Recorder recorder;
    auto& config = GetLoggerConfiguration("self logging");
    config.AddHandler(LogType::LogTypeTrace, recorder.Handler("all"), true);
    config.AddHandler(
        LogType::LogTypeError,
        [](LogInfo const& info) { GetLogger("self logging").Trace(LogMessage("echo of ") << info.message); },
        true);
    GetLogger("self logging").Error(LogMessage("e"));
    GetLogger("self logging").Flush();
    // The error handler runs first and queues the echo, then "all" records the error; the worker
    // takes up the echo only after that. A trace message does not reach the error handler, so the
    // echo causes no further one. Flush covers it too, because it was queued before the delivery
    // of "e" ended.
    EXPECT_EQ(recorder.Entries(), (std::vector<std::string>{"all:ERROR:e", "all:TRACE:echo of e"}));
}

TEST(Logger, ClearLoggersDoesNotDeadlockWithAHandlerThatLooksUpALogger)
{
    std::atomic<int> delivered{0};
    GetLoggerConfiguration("lookup in handler")
        .AddHandler(
            LogType::LogTypeInfo,
            [&delivered](LogInfo const&) {
                // Stretches 50 deliveries to at least 10 ms, so that handlers look loggers up
                // while ClearLoggers is waiting for them. If it kept the registry lock during that
                // wait, neither side could go on.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                GetLogger("another logger").Info(LogMessage("looked up while clearing"));
                ++delivered;
            },
            true);
    for (int i = 0; i < 50; ++i)
        GetLogger("lookup in handler").Info(LogMessage("m"));
    ClearLoggers();
    // The messages to "another logger" are dropped, as it was never configured; only the 50
    // original deliveries count.
    EXPECT_EQ(delivered.load(), 50);
}
