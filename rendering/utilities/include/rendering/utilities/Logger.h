#pragma once

#include <string>

namespace TrevSDK::Rendering
{

/// The kind of a rendering report.
enum class LogType : int
{
    Error = 0,
    Warning = 1,
    Info = 2,
    Trace = 3,
};

/// Where the rendering libraries send their reports (shader compilation errors and the like). Callers
/// pass one in, or null for no reports.
class ILogger
{
public:
    virtual ~ILogger() = default;
    /// One report; `text` is zero-terminated. Must not throw.
    virtual void Log(LogType type, char const* text) = 0;
};

/// Appends each report as one line to a text file, opening and closing the file for every line. A
/// logger without a file name writes nothing; a file that cannot be opened loses that line only. The
/// name must not change while another thread logs through the same logger.
class FileLogger : public ILogger
{
public:
    /// A logger without a file name.
    FileLogger() = default;
    /// A logger for `fileName` (null: no file name).
    explicit FileLogger(char const* fileName);

    /// Replaces the file name (null or empty: no file).
    void SetFilename(char const* fileName);
    /// Appends the type's prefix, the text and a newline, and flushes.
    void Log(LogType type, char const* text) override;

private:
    std::string _fileName;
};

} // namespace TrevSDK::Rendering
