#pragma once

#include "common/logging/ILogger.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Common::Logging
{
struct LogInfo;
}

namespace Fabrivo::Server
{

/// The server's logging set-up. Every line of the logger "Fabrivo_Logger", whatever its level, goes
/// to standard output as "LEVEL : text"; error lines are first appended to a CSV error report file.
/// The file is touched only when an error is logged: the first error of a run appends a header block,
/// each error one line of five quoted fields (quotes inside a field doubled), and the end of the run
/// one footer line. Runs accumulate in the same file. A file that cannot be opened loses what was to
/// be written to it; the next error tries again.
class LoggingContext
{
public:
    /// Configures the logger; `path` is the error report file (relative to the working folder).
    /// Throws std::system_error when the logger's thread cannot be started.
    explicit LoggingContext(std::string path);
    /// Delivers the lines still queued, writes the footer (when an error was logged) and detaches
    /// the context's handlers from the logger.
    ~LoggingContext();
    LoggingContext(LoggingContext const&) = delete;
    LoggingContext& operator=(LoggingContext const&) = delete;

    /// The logger "Fabrivo_Logger"; it outlives the context.
    TrevSDK::Common::Logging::ILogger& GetLogger();

private:
    void _ConfigureLogger();
    void _LogToConsole(TrevSDK::Common::Logging::LogInfo const& entry);
    void _LogToFile(TrevSDK::Common::Logging::LogInfo const& entry);
    void _WriteLogHeader();
    void _WriteLogFooter();

    std::string _path;
    /// Created by the first error entry; absent until then.
    std::unique_ptr<std::ofstream> _stream;
    std::vector<unsigned long long> _handlerIds;
};

/// The level name used in both outputs: "TRACE", "INFO", "WARNING", "ERROR", else "UNKOWN".
std::string const& GetLogTypeName(int level);

} // namespace Fabrivo::Server
