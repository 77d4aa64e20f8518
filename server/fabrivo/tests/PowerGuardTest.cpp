#include "server/fabrivo/jobs/PowerChangeRAII.h"

#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <string>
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
    int const before = OpenDescriptors();
    {
        PowerChangeRAII guard(log.logger);
        EXPECT_FALSE(guard.IsHeld());
    }
    EXPECT_EQ(OpenDescriptors(), before);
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
    int const before = OpenDescriptors();
    {
        PowerChangeRAII guard(log.logger);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    try {
        PowerChangeRAII guard(log.logger);
        EXPECT_TRUE(guard.IsHeld());
        throw std::runtime_error("aborted print");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(log.Flushed(),
              (std::vector<std::string>{"Prevent power change on Mac OSX.", "Allow power change on Mac OSX...",
                                        "Prevent power change on Mac OSX.", "Allow power change on Mac OSX..."}));
}

} // namespace
