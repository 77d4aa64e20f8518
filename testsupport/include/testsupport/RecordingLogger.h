#pragma once

// A logger that keeps every line it is given, as "trace: …", "info: …", "warning: …" or "error: …".
// Includes the logger interface, so only a test binary that links TrevSDK.Common.Logging includes it.
#include "common/logging/ILogger.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace TrevTest
{

class RecordingLogger final : public TrevSDK::Common::Logging::ILogger
{
public:
    using LogMessage = TrevSDK::Common::Logging::LogMessage;
    void Trace(LogMessage const& m) override { _Add("trace: " + m.ToString()); }
    void Info(LogMessage const& m) override { _Add("info: " + m.ToString()); }
    void Warning(LogMessage const& m) override { _Add("warning: " + m.ToString()); }
    void Error(LogMessage const& m) override { _Add("error: " + m.ToString()); }
    void Flush() override {}

    /// The lines so far, in the order given.
    std::vector<std::string> Lines()
    {
        std::lock_guard const lock(_mutex);
        return _lines;
    }
    /// Whether one of the lines is exactly `line`.
    bool Has(std::string const& line)
    {
        for (auto const& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    /// How many lines start with `prefix`.
    std::size_t Count(std::string const& prefix)
    {
        std::size_t n = 0;
        for (auto const& l : Lines())
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    void _Add(std::string line)
    {
        std::lock_guard const lock(_mutex);
        _lines.push_back(std::move(line));
    }
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

} // namespace TrevTest
