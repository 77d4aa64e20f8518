/*
 * Formats log records as text lines stamped with local time; LoggingContext also names its files
 * with the same stamp.
 */
#include "LogLineFormat.h"

#include <ctime>

std::string FormatLogTime(std::chrono::system_clock::time_point time)
{
    std::time_t const seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared one, so different threads can
    // format at the same time.
    localtime_r(&seconds, &local);
    char text[64];
    // The time has no colons: seven seconds past 9:05 gives "090507". With a four-digit year the
    // text has 17 characters.
    std::size_t const length = std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local);
    return std::string(text, length);
}

std::string FormatLogLine(TrevSDK::Common::Logging::LogInfo const& info)
{
    using TrevSDK::Common::Logging::ILoggerConfiguration;
    char const* level = "UNKOWN";
    switch (info.type)
    {
    case ILoggerConfiguration::LogTypeTrace: level = "TRACE"; break;
    case ILoggerConfiguration::LogTypeInfo: level = "INFO"; break;
    case ILoggerConfiguration::LogTypeWarning: level = "WARNING"; break;
    case ILoggerConfiguration::LogTypeError: level = "ERROR"; break;
    default: break;
    }
    // Messages are UTF-8 already, the native encoding here.
    return FormatLogTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(info.time)) + "|" +
           level + "|" + info.message + "\n";
}
