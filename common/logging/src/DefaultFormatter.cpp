/*
 * Builds one text line per record, its fields parted by '|': thread, local time, logger, level
 * word and message, as in "7|12:30:05|net|INFO|up".
 */
#include "common/logging/LogInfoFormatter.h"
#include "common/logging/Logging.h"

#include <chrono>
#include <ctime>
#include <sstream>

namespace TrevSDK::Common::Logging
{

std::string DefaultFormatter::FormatLogInfo(LogInfo const& info)
{
    std::ostringstream line;
    line << info.threadId << '|';
    std::time_t const seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(info.time));
    std::tm local{};
    char buffer[256];
    if (localtime_r(&seconds, &local) != nullptr)
    {
        // strftime returns 0 when the text does not fit into the buffer, and the time field then
        // stays empty.
        std::size_t const n = std::strftime(buffer, sizeof buffer, _timeFormat.c_str(), &local);
        line.write(buffer, static_cast<std::streamsize>(n));
    }
    line << '|' << info.loggerId << '|' << GetLogTypeString(info.type) << '|' << info.message << '\n';
    return line.str();
}

} // namespace TrevSDK::Common::Logging
