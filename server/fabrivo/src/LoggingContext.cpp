/*
 * Sends trace entries to standard output and error entries as CSV lines to a file, while info and
 * warning entries get a handler that drops them. The constructor registers handlers that capture
 * this object, so the destructor has to remove them. The file is opened anew for each write, and
 * _stream is created by the first error, so its mere existence tells the footer that a header was
 * attempted. A run without errors leaves the file untouched.
 */
#include "server/fabrivo/LoggingContext.h"

#include "common/logging/Logging.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace Fabrivo::Server
{

namespace Logging = TrevSDK::Common::Logging;

namespace
{

constexpr char const* kLoggerId = "Fabrivo_Logger";

/// One CSV field in double quotes, with inner quotes doubled so the field reads back whole.
std::string _Quoted(std::string const& text)
{
    std::string out = "\"";
    for (char c : text) {
        // The text a"b comes out as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string _LocalTime(std::time_t seconds, char const* format)
{
    std::tm local{};
    // localtime_r fills the caller's structure, whereas localtime may share one between threads.
    localtime_r(&seconds, &local);
    char buffer[64];
    // When the text does not fit, strftime returns 0 and the result is an empty string.
    std::size_t const n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

} // namespace

std::string const& GetLogTypeName(int level)
{
    static std::string const names[] = {"TRACE", "INFO", "WARNING", "ERROR", "UNKOWN"};
    // A level outside 0 to 3, such as -1 or 7, gets the last name.
    return (level >= 0 && level <= 3) ? names[level] : names[4];
}

LoggingContext::LoggingContext(std::string path) : _path(std::move(path))
{
    _ConfigureLogger();
}

LoggingContext::~LoggingContext()
{
    // Deliver what is queued first, so that every error line of the run lands before the footer.
    Logging::GetLogger(kLoggerId).Flush();
    _WriteLogFooter();
    // The handlers point at this context: they must not outlive it.
    auto& configuration = Logging::GetLoggerConfiguration(kLoggerId);
    for (auto id : _handlerIds)
        configuration.RemoveHandler(id);
    _stream.reset();
}

Logging::ILogger& LoggingContext::GetLogger()
{
    return Logging::GetLogger(kLoggerId);
}

void LoggingContext::_ConfigureLogger()
{
    auto& configuration = Logging::GetLoggerConfiguration(kLoggerId);
    auto const nothing = [](Logging::LogInfo const&) {};
    _handlerIds.push_back(configuration.AddHandler(
        Logging::ILoggerConfiguration::LogTypeTrace, [this](Logging::LogInfo const& e) { _LogToConsole(e); }, true));
    _handlerIds.push_back(configuration.AddHandler(Logging::ILoggerConfiguration::LogTypeInfo, nothing, true));
    _handlerIds.push_back(configuration.AddHandler(Logging::ILoggerConfiguration::LogTypeWarning, nothing, true));
    _handlerIds.push_back(configuration.AddHandler(
        Logging::ILoggerConfiguration::LogTypeError, [this](Logging::LogInfo const& e) { _LogToFile(e); }, true));
}

void LoggingContext::_LogToConsole(Logging::LogInfo const& entry)
{
    std::cout << GetLogTypeName(entry.type) << " : " << entry.message << std::endl;
}

void LoggingContext::_LogToFile(Logging::LogInfo const& entry)
{
    // This creates _stream on the first error, so it must come before the stream is used.
    _WriteLogHeader();
    _stream->clear();
    _stream->open(_path, std::ios::out | std::ios::app);
    if (!_stream->is_open())
        return;
    auto const seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(entry.time));
    // The line is built apart, so std::hex never touches the file stream. The thread field is a
    // hash of the id, not the id itself.
    std::ostringstream line;
    line << _Quoted(GetLogTypeName(entry.type)) << ',' << _Quoted(_LocalTime(seconds, "%Y-%m-%d %H:%M:%S")) << ",0x"
         << std::hex << std::hash<std::thread::id>{}(entry.threadId) << std::dec << ',' << _Quoted(entry.loggerId)
         << ',' << _Quoted(entry.message);
    *_stream << line.str() << '\n';
    _stream->close();
}

void LoggingContext::_WriteLogHeader()
{
    if (_stream)
        return;
    // Created before the open is tried: if that fails, later entries are still attempted but the
    // header is not.
    _stream = std::make_unique<std::ofstream>();
    _stream->open(_path, std::ios::out | std::ios::app);
    if (!_stream->is_open())
        return;
    std::time_t const now = std::time(nullptr);
    // ctime_r needs at least 26 bytes and ends its text with a newline, so the header line adds
    // none.
    char buffer[32];
    *_stream << "## Error logging report : " << ctime_r(&now, buffer);
    *_stream << "## This is a comment. The CSV error log file has the following format :\n";
    *_stream << "## \"Log Level\", \"time (ISO 8601 format)\", thread id, \"logger name\", \"log message\"\n";
    _stream->close();
}

void LoggingContext::_WriteLogFooter()
{
    if (!_stream)
        return;
    _stream->clear();
    _stream->open(_path, std::ios::out | std::ios::app);
    if (!_stream->is_open())
        return;
    *_stream << std::string(50, '#') << '\n';
    _stream->close();
}

} // namespace Fabrivo::Server
