/*
 * Connects the shared "General" logger to stderr and, when a folder is given, to a log file, for
 * as long as the context lives. The constructor fixes the file name and registers the handlers;
 * the destructor flushes and removes them again.
 */
#include "app/frameworkqt/ILoggingContext.h"

#include "LogLineFormat.h"

#include "common/logging/Logging.h"

#include <cstdio>
#include <vector>

namespace
{
using namespace TrevSDK::Common::Logging;

char const* const kLoggerId = "General";

class LoggingContext final : public ILoggingContext
{
public:
    explicit LoggingContext(std::string const& folder)
        : _log(std::make_unique<Logger>(TrevSDK::Common::Logging::GetLogger(kLoggerId)))
    {
        // Set before the file handler is registered, because that handler reads it on the worker
        // thread. The name is chosen once, so a context keeps to one file.
        if (!folder.empty())
            _path = folder + "/" + FormatLogTime(std::chrono::system_clock::now()) + ".log";
        ILoggerConfiguration& configuration = GetLoggerConfiguration(kLoggerId);
        _handlers.push_back(configuration.AddHandler(
            ILoggerConfiguration::LogTypeTrace, [](LogInfo const& info) { WriteToConsole(info); }, true));
        if (!_path.empty())
            _handlers.push_back(configuration.AddHandler(
                ILoggerConfiguration::LogTypeTrace, [this](LogInfo const& info) { WriteToFile(info); }, true));
    }

    ~LoggingContext() override
    {
        // Flushing comes first, so that records still queued reach the handlers. These must be
        // gone before the members are, since the file handler uses this object.
        TrevSDK::Common::Logging::GetLogger(kLoggerId).Flush();
        ILoggerConfiguration& configuration = GetLoggerConfiguration(kLoggerId);
        for (unsigned long long const id : _handlers)
            configuration.RemoveHandler(id);
    }

    // The qualified name is needed: a plain GetLogger would find this member function.
    ILogger& GetLogger() override { return TrevSDK::Common::Logging::GetLogger(kLoggerId); }
    Logger& GetLog() override { return *_log; }

private:
    static void WriteToConsole(LogInfo const& info)
    {
        std::string const line = FormatLogLine(info);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }

    // Runs on the logger's worker thread, one record at a time. The file is
    // opened for appending and closed after each line, so it is complete on
    // disk after every record and an earlier run's lines are never lost.
    void WriteToFile(LogInfo const& info)
    {
        std::FILE* file = std::fopen(_path.c_str(), "ab");
        // A file that cannot be opened costs only the file its line; the console handler is
        // separate.
        if (file == nullptr)
            return;
        std::string const line = FormatLogLine(info);
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }

    std::string _path;
    std::unique_ptr<Logger> _log;
    std::vector<unsigned long long> _handlers;
};
}

std::unique_ptr<ILoggingContext> CreateLoggingContext(std::string const& folder)
{
    return std::make_unique<LoggingContext>(folder);
}
