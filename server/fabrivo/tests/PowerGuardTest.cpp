#include "server/fabrivo/jobs/PowerChangeRAII.h"

#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Fabrivo::Server::PowerChangeRAII;
namespace Logging = TrevSDK::Common::Logging;

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

/// The descriptor count once it equals `expected`, or after two seconds whatever it is: on a busy machine
/// a descriptor the bus library gives up may be closed a moment later.
int SettledDescriptors(int expected)
{
    int count = OpenDescriptors();
    for (int i = 0; i < 200 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = OpenDescriptors();
    }
    return count;
}

/// The trace lines of a logger of its own.
struct TraceLog
{
    explicit TraceLog(std::string const& id) : logger(Logging::GetLogger(id))
    {
        Logging::GetLoggerConfiguration(id).AddHandler(
            Logging::ILoggerConfiguration::LogTypeTrace, [this](Logging::LogInfo const& e) { lines.push_back(e.message); },
            true);
    }
    ~TraceLog() { Logging::ClearLoggers(); }
    /// Has the logger deliver one line and forgets it, so that whatever the logging machinery opens on
    /// first use is open before descriptors are counted.
    void WarmUp()
    {
        logger.Trace("warm-up");
        Flushed();
        lines.clear();
    }
    std::vector<std::string> Flushed()
    {
        logger.Flush();
        return lines;
    }
    Logging::ILogger& logger;
    std::vector<std::string> lines;
};

TEST(PowerGuard, WithoutABusLogsTheFailureAndHoldsNothing)
{
    char const* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::string const saved = old != nullptr ? old : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/fabrivo-test-bus", 1);
    TraceLog log("PowerGuardTest");
    log.WarmUp();
    int const before = OpenDescriptors();
    {
        PowerChangeRAII guard(log.logger);
        EXPECT_FALSE(guard.IsHeld());
    }
    EXPECT_EQ(SettledDescriptors(before), before);
    EXPECT_EQ(log.Flushed(), (std::vector<std::string>{"Power change on Mac OSX failed..."}));
    if (old != nullptr)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// Run by tests/tools/check_power_guard.py against a mocked logind, which checks the Inhibit calls.
TEST(PowerGuardOnBus, HoldsTheInhibitorAndClosesItAlsoAfterAnAbort)
{
    if (std::getenv("FABRIVO_POWER_GUARD_BUS") == nullptr)
        GTEST_SKIP() << "needs the mocked logind of check_power_guard.py";
    TraceLog log("PowerGuardBusTest");
    log.WarmUp();
    int const before = OpenDescriptors();
    {
        PowerChangeRAII guard(log.logger);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_EQ(SettledDescriptors(before + 1), before + 1);
    }
    EXPECT_EQ(SettledDescriptors(before), before);
    try {
        PowerChangeRAII guard(log.logger);
        EXPECT_TRUE(guard.IsHeld());
        throw std::runtime_error("aborted print");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(SettledDescriptors(before), before);
    EXPECT_EQ(log.Flushed(),
              (std::vector<std::string>{"Prevent power change on Mac OSX.", "Allow power change on Mac OSX...",
                                        "Prevent power change on Mac OSX.", "Allow power change on Mac OSX..."}));
}

} // namespace
