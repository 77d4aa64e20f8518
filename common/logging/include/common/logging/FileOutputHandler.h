#pragma once

#include "common/logging/ILoggerConfiguration.h"
#include "common/logging/LogInfoFormatter.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace TrevSDK::Common::Logging
{

/// A log handler that writes formatted lines to a file. Lines of all handlers
/// that write to one path (as spelled) are serialised by a per-path lock, so
/// each appears whole: every line is written out while that lock is held
/// (the `flush` flag adds a flush of the C stream). Copies share the open file, which is closed (after a
/// flush) when the last copy goes. A file that cannot be opened is reported
/// once on stderr and the handler then drops its lines; write errors are
/// ignored.
class FileOutputHandler
{
public:
    /// Opens `path` for appending (`append` true) or overwriting; with
    /// `flush` set every line is flushed at once. Lines use a DefaultFormatter
    /// with "%H:%M:%S".
    FileOutputHandler(std::string path, bool flush, bool append);
    /// The same with the given formatter (shared between copies; not null).
    FileOutputHandler(std::string path, std::shared_ptr<ILogInfoFormatter> formatter, bool flush,
                      bool append);
    /// A copy writing to the same open file.
    FileOutputHandler(FileOutputHandler const&) = default;
    FileOutputHandler& operator=(FileOutputHandler const&) = delete;
    ~FileOutputHandler() = default;

    /// Writes the line of `info`.
    void operator()(LogInfo const& info);

    /// True when the file is open.
    bool IsOpen() const { return _file != nullptr; }

private:
    void _Open(bool append);

    std::shared_ptr<ILogInfoFormatter> _formatter;
    bool _flush;
    std::string _path;
    std::shared_ptr<std::FILE> _file;
    std::mutex* _pathMutex = nullptr;
};

} // namespace TrevSDK::Common::Logging
