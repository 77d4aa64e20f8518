/*
 * Checks the file and debug output handlers and the default formatter by feeding them records with
 * a fixed time of day and comparing the text that comes out. Some tests hand a record from
 * MakeInfo straight to a handler; others log through registered loggers and call ClearLoggers
 * before reading the file back. Each file test works in a folder of its own that TestFolder
 * empties first, so an earlier run cannot change a line count. Two tests also read Linux's /proc,
 * one for open descriptors and one for the system call a thread is blocked in.
 */
#include "common/logging/DebugOutputHandler.h"
#include "common/logging/FileOutputHandler.h"
#include "common/logging/Logging.h"

#include "ThreadSyscall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace TrevSDK::Common::Logging;
using LogType = ILoggerConfiguration::LogType;
namespace fs = std::filesystem;

namespace
{

// The name must be unique among the tests: the folder is deleted with all its contents before it
// is created again, so two tests sharing a name could remove each other's logs. Deleting a folder
// that does not exist yet is no error.
fs::path TestFolder(std::string const& name)
{
    fs::path const folder = fs::path(TREV_TEST_BINARY_DIR) / "logging_out" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A last line without a line feed still counts, while a final line feed adds no empty line. A file
// that cannot be opened gives an empty vector, so a missing log shows up as a wrong line count.
std::vector<std::string> ReadLines(fs::path const& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ThreadText(std::thread::id id)
{
    std::ostringstream text;
    text << id;
    return text.str();
}

// A record at 14:03:07 local time today.
LogInfo MakeInfo(std::string const& loggerId, LogType type, std::string text)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 7;
    // Lets mktime work out whether daylight saving applies at 14:03:07. The flag from localtime_r
    // belongs to the present moment and could shift the result by an hour on a changeover day.
    local.tm_isdst = -1;
    // The quarter second must not show in the output: the expected lines contain plain 14:03:07.
    auto const when =
        std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(250);
    // The thread id is that of the caller of MakeInfo, not of the thread that later passes the
    // record to a handler.
    return LogInfo{std::move(text), std::chrono::time_point_cast<std::chrono::microseconds>(when), loggerId,
                   std::this_thread::get_id(), type};
}

} // namespace

struct FormatCase
{
    char const* what;
    std::string timeFormat;
    LogType type;
    std::string message;
    // The thread id is left out because it is known only when the test runs; the test puts it in
    // front.
    std::string expectedAfterThread; // the line after "<thread>|"
};

// GoogleTest finds this overload through the namespace of FormatCase, so the two must stay in the
// same one. Without it, the parameter would be printed as raw bytes.
void PrintTo(FormatCase const& c, std::ostream* os)
{
    *os << c.what;
}

class DefaultFormatterLine : public testing::TestWithParam<FormatCase>
{
};

TEST_P(DefaultFormatterLine, Fields)
{
    std::string const id = "General";
    DefaultFormatter formatter(GetParam().timeFormat);
    std::string const line = formatter.FormatLogInfo(MakeInfo(id, GetParam().type, GetParam().message));
    // The whole line is compared, line feed included. On a thread shown as 1234, the "minutes
    // only" case must give "1234|03|General|TRACE|" and a line feed, the empty message leaving
    // nothing after the last bar.
    EXPECT_EQ(line, ThreadText(std::this_thread::get_id()) + "|" + GetParam().expectedAfterThread)
        << GetParam().what;
}

// A time text that does not fit leaves its field empty instead of cut short, so 256 characters
// give two bars in a row after the thread id. Bars and line feeds in a message pass through
// unchanged, so one record can fill two lines of a file.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultFormatterLine,
                         testing::Values(FormatCase{"default", "%H:%M:%S", LogType::LogTypeInfo,
                                                    "Part loaded", "14:03:07|General|INFO|Part loaded\n"},
                                         FormatCase{"unescaped bar", "%H:%M:%S", LogType::LogTypeError,
                                                    "a|b\nc", "14:03:07|General|ERROR|a|b\nc\n"},
                                         FormatCase{"minutes only", "%M", LogType::LogTypeTrace, "",
                                                    "03|General|TRACE|\n"},
                                         FormatCase{"too long for the buffer", std::string(300, 'x'),
                                                    LogType::LogTypeWarning, "w", "|General|WARNING|w\n"},
                                         // 255 characters and the terminator fill the 256 bytes
                                         FormatCase{"filling the buffer", std::string(255, 'y'),
                                                    LogType::LogTypeInfo, "f",
                                                    std::string(255, 'y') + "|General|INFO|f\n"},
                                         FormatCase{"one past the buffer", std::string(256, 'y'),
                                                    LogType::LogTypeInfo, "f", "|General|INFO|f\n"}));

TEST(FileOutputHandler, LinesFromEightThreadsAndTwoLoggersAreWholeAndNoneIsLost)
{
    fs::path const file = TestFolder("threads") / "shared.log";
    // Each logger gets a handler built separately on the same path. Both append, so opening the
    // second does not empty the file.
    GetLoggerConfiguration("eight a").AddHandler(LogType::LogTypeInfo,
                                                 FileOutputHandler(file.string(), false, true), true);
    GetLoggerConfiguration("eight b").AddHandler(LogType::LogTypeInfo,
                                                 FileOutputHandler(file.string(), false, true), true);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Even threads use one logger and odd threads the other, four each, so lines compete
            // both within a logger and between the two.
            ILogger& logger = GetLogger(t % 2 == 0 ? "eight a" : "eight b");
            // The 40 trailing letters are particular to the thread, 'a' for thread 0 up to 'h' for
            // thread 7, so a line mixed from two threads is recognised.
            for (int i = 0; i < kPerThread; ++i)
                logger.Info(LogMessage("thread ") << t << " line " << i << " " << std::string(40, 'a' + t));
        });
    for (auto& thread : threads)
        thread.join();
    ClearLoggers(); // delivers everything and closes the files

    auto const lines = ReadLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // A thread not seen before starts at 0, so its first line must be number 0 and each later one
    // must follow without a gap. Together with the total of 8 * 2000 = 16000 lines, this rules out
    // lost and doubled lines.
    std::map<int, int> nextPerThread;
    for (auto const& line : lines)
    {
        // thread|time|id|INFO|thread T line I aaaa...
        auto const text = line.substr(line.rfind('|') + 1);
        int t = -1, i = -1;
        // Room for 63 characters and the terminator, more than the 40 expected, so surplus letters
        // make the comparison fail instead of being cut off unnoticed.
        char tail[64] = {};
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d %63s", &t, &i, tail), 3) << line;
        ASSERT_EQ(std::string(tail), std::string(40, 'a' + t)) << line;
        EXPECT_NE(line.find(t % 2 == 0 ? "|eight a|INFO|" : "|eight b|INFO|"), std::string::npos) << line;
        // Lines of one thread keep their order.
        EXPECT_EQ(nextPerThread[t], i) << line;
        nextPerThread[t] = i + 1;
    }
}

TEST(FileOutputHandler, MissingFolderIsReportedOnceAndNothingFails)
{
    fs::path const file = TestFolder("missing") / "no such folder" / "x.log";
    // The capture covers both the construction and the copy, so a second report from the copy
    // would be found by the repeated search below.
    testing::internal::CaptureStderr();
    FileOutputHandler handler(file.string(), true, true);
    FileOutputHandler copy(handler);
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(handler.IsOpen());
    EXPECT_NE(err.find("cannot be opened"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot be opened", err.find("cannot be opened") + 1), std::string::npos) << err;
    handler(MakeInfo("m", LogType::LogTypeInfo, "dropped"));
    copy(MakeInfo("m", LogType::LogTypeInfo, "dropped"));
    EXPECT_FALSE(fs::exists(file));
}

// The descriptors of this process that are open on the file.
std::size_t DescriptorsOn(fs::path const& file)
{
    std::size_t count = 0;
    for (auto const& entry : fs::directory_iterator("/proc/self/fd"))
    {
        // With an error code, an entry that vanishes between the listing and the reading of its
        // link is skipped instead of throwing.
        std::error_code error;
        fs::path const target = fs::read_symlink(entry.path(), error);
        // The kernel shows the resolved path, so the file's path is resolved as well in case the
        // build folder is reached through a link.
        if (!error && target == fs::weakly_canonical(file))
            ++count;
    }
    return count;
}

TEST(FileOutputHandler, TheLastCopyClosesTheFile)
{
    fs::path const file = TestFolder("closing") / "c.log";
    {
        FileOutputHandler handler(file.string(), false, true);
        {
            FileOutputHandler copy(handler);
            copy(MakeInfo("C", LogType::LogTypeInfo, "line"));
        }
        // The copy is gone but the original must still hold the file open. Only when that dies too
        // may the count drop to zero.
        EXPECT_GE(DescriptorsOn(file), 1u);
    }
    EXPECT_EQ(DescriptorsOn(file), 0u);
    EXPECT_EQ(ReadLines(file).size(), 1u);
}

TEST(FileOutputHandler, FlushFlagPutsEachLineInTheFileAtOnce)
{
    fs::path const file = TestFolder("flush") / "f.log";
    FileOutputHandler handler(file.string(), true, false);
    handler(MakeInfo("F", LogType::LogTypeInfo, "first"));
    // The handler is still open here, so the line can be read only if it was flushed and not
    // merely written on closing.
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("|14:03:07|F|INFO|first"), std::string::npos);
    handler(MakeInfo("F", LogType::LogTypeInfo, "second"));
    EXPECT_EQ(ReadLines(file).size(), 2u);

    // Also a line that a formatter of the caller's leaves without a line feed.
    struct Bare : ILogInfoFormatter
    {
        std::string FormatLogInfo(LogInfo const& info) override { return info.message; }
    };
    fs::path const bare = TestFolder("flush bare") / "b.log";
    FileOutputHandler flushing(bare.string(), std::make_shared<Bare>(), true, false);
    flushing(MakeInfo("F", LogType::LogTypeInfo, "no line feed"));
    // Flushing only at line feeds would leave this text in the buffer and give an empty vector.
    EXPECT_EQ(ReadLines(bare), (std::vector<std::string>{"no line feed"}));
}

// A formatter of the caller's writes the whole line; the copy shares it.
TEST(FileOutputHandler, CallersFormatterWritesTheLine)
{
    struct Plain : ILogInfoFormatter
    {
        std::string FormatLogInfo(LogInfo const& info) override
        {
            return std::string(GetLogTypeString(info.type)) + " " + info.message + "\n";
        }
    };
    fs::path const file = TestFolder("formatter") / "p.log";
    {
        FileOutputHandler handler(file.string(), std::make_shared<Plain>(), false, false);
        handler(MakeInfo("P", LogType::LogTypeWarning, "first"));
        // The handler is in overwrite mode, so the first line survives only if copying does not
        // open the file afresh.
        FileOutputHandler copy(handler);
        copy(MakeInfo("P", LogType::LogTypeTrace, "second"));
    }
    EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"WARNING first", "TRACE second"}));
}

// Two handlers of one path, each with its own handle: while the first is
// inside a line (its formatter held), the second's line waits on the path's
// lock and has not begun; released, both lines are written, one after the other.
TEST(FileOutputHandler, ASecondHandlerOfThePathWaitsForTheLineBeingWritten)
{
    if (!logtest::SyscallsShown())
        GTEST_SKIP() << "the kernel does not show the threads' system calls";
    struct Held : ILogInfoFormatter
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool inside = false, release = false;
        std::string FormatLogInfo(LogInfo const& info) override
        {
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            // Waiting gives up the mutex, which lets the test thread read `inside` and later set
            // `release`.
            changed.wait(lock, [this] { return release; });
            return info.message + "\n";
        }
    };
    struct Noting : ILogInfoFormatter
    {
        // Atomic because the test thread polls it without a lock while the second handler's thread
        // may set it.
        std::atomic<bool> entered{false};
        std::string FormatLogInfo(LogInfo const& info) override
        {
            entered = true;
            return info.message + "\n";
        }
    };
    fs::path const file = TestFolder("path_lock") / "p.log";
    auto const held = std::make_shared<Held>();
    auto const noting = std::make_shared<Noting>();
    FileOutputHandler first(file.string(), held, true, false);
    FileOutputHandler second(file.string(), noting, true, true);
    std::string const id = "P";
    LogInfo const one = MakeInfo(id, LogType::LogTypeInfo, "first");
    LogInfo const two = MakeInfo(id, LogType::LogTypeInfo, "second");
    std::thread writing([&] { first(one); });
    {
        // The second thread may start only once the first is known to be inside its line;
        // otherwise it could write first and the expected order would not hold.
        std::unique_lock<std::mutex> lock(held->mutex);
        held->changed.wait(lock, [&] { return held->inside; });
    }
    // Zero means that the thread has not stored its id yet.
    std::atomic<pid_t> tid{0};
    std::thread waiting([&] {
        tid = logtest::OwnThreadId();
        second(two);
    });
    // Ends either when the second formatter is entered, which the next check reports, or when its
    // thread is blocked on a futex. Without the first condition, a handler that did not wait could
    // keep this loop spinning for ever.
    while (tid == 0 || (!noting->entered && !logtest::WaitsInSyscall(tid, SYS_futex)))
        std::this_thread::yield();
    // An expectation and not an assertion: returning here would destroy threads that are still
    // joinable, which ends the program.
    EXPECT_FALSE(noting->entered) << "the second line began while the first was being written";
    {
        // Setting the flag under the mutex keeps the change from falling between the formatter's
        // check and its wait, where the notification would be missed.
        std::lock_guard<std::mutex> lock(held->mutex);
        held->release = true;
    }
    held->changed.notify_all();
    writing.join();
    waiting.join();
    EXPECT_TRUE(noting->entered);
    EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"first", "second"}));
}

struct ModeCase
{
    bool append;
    std::size_t linesAfterReopen;
};

void PrintTo(ModeCase const& c, std::ostream* os)
{
    *os << (c.append ? "append" : "overwrite");
}

class FileOutputHandlerMode : public testing::TestWithParam<ModeCase>
{
};

TEST_P(FileOutputHandlerMode, AppendKeepsOverwriteTruncates)
{
    fs::path const file = TestFolder(GetParam().append ? "append" : "overwrite") / "m.log";
    {
        FileOutputHandler handler(file.string(), false, true);
        handler(MakeInfo("M", LogType::LogTypeInfo, "old"));
    }
    {
        FileOutputHandler handler(file.string(), false, GetParam().append);
        handler(MakeInfo("M", LogType::LogTypeInfo, "new"));
    }
    auto const lines = ReadLines(file);
    // Must stop the test on failure, since back() below is undefined for an empty vector.
    ASSERT_EQ(lines.size(), GetParam().linesAfterReopen);
    EXPECT_NE(lines.back().find("|new"), std::string::npos);
}

// Appending keeps "old" and adds "new", giving 2 lines; overwriting leaves only "new", giving 1.
INSTANTIATE_TEST_SUITE_P(Modes, FileOutputHandlerMode,
                         testing::Values(ModeCase{true, 2}, ModeCase{false, 1}));

TEST(FileOutputHandler, CopiesRegisteredAtTwoLevelsInOverwriteModeKeepEveryLine)
{
    fs::path const file = TestFolder("copies") / "c.log";
    FileOutputHandler handler(file.string(), false, false);
    auto& config = GetLoggerConfiguration("copies");
    config.AddHandler(LogType::LogTypeError, handler, true);
    config.AddHandler(LogType::LogTypeError, handler, true);
    for (int i = 0; i < 10; ++i)
        GetLogger("copies").Error(LogMessage("line ") << i);
    // The local handler is still alive here, so the lines must reach the file through this call
    // and not through the last copy closing it.
    ClearLoggers();
    // The handler is registered twice, so each of the 10 messages is written twice.
    EXPECT_EQ(ReadLines(file).size(), 20u);
}

TEST(DebugOutputHandler, WritesThePrefixAndTheLineToStandardOutput)
{
    DebugOutputHandler handler;
    testing::internal::CaptureStdout();
    handler(MakeInfo("Dbg", LogType::LogTypeWarning, "careful"));
    // Pushes out what std::cout may still hold, so that it lands in the capture and not after it.
    std::cout.flush();
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[DEBUG]" + ThreadText(std::this_thread::get_id()) + "|14:03:07|Dbg|WARNING|careful\n");

    // A formatter of the caller's decides the rest of the line.
    DebugOutputHandler dated(std::make_shared<DefaultFormatter>("%M:%S"));
    testing::internal::CaptureStdout();
    dated(MakeInfo("Dbg", LogType::LogTypeError, "x"));
    std::cout.flush();
    // The format "%M:%S" turns 14:03:07 into 03:07, while "[DEBUG]" stays in front: the prefix
    // comes from the handler, not from the formatter.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[DEBUG]" + ThreadText(std::this_thread::get_id()) + "|03:07|Dbg|ERROR|x\n");
}
