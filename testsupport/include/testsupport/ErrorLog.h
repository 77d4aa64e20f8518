#pragma once

// Collects the error messages of one logger while it lives. Includes the logging header, so only a test
// binary that links TrevSDK.Common.Logging includes it.
#include "common/logging/Logging.h"

#include <mutex>
#include <string>
#include <vector>

namespace TrevTest
{
class ErrorLog
{
public:
    explicit ErrorLog(std::string const& id)
        : _configuration(TrevSDK::Common::Logging::GetLoggerConfiguration(id))
    {
        _handler = _configuration.AddHandler(
            TrevSDK::Common::Logging::ILoggerConfiguration::LogTypeError,
            [this](TrevSDK::Common::Logging::LogInfo const& info) {
                std::lock_guard<std::mutex> lock(_mutex);
                _messages.push_back(info.message);
            },
            false);
    }
    ~ErrorLog() { _configuration.RemoveHandler(_handler); }
    ErrorLog(ErrorLog const&) = delete;
    ErrorLog& operator=(ErrorLog const&) = delete;

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _messages;
    }

private:
    TrevSDK::Common::Logging::ILoggerConfiguration& _configuration;
    unsigned long long _handler = 0;
    std::mutex _mutex;
    std::vector<std::string> _messages;
};
} // namespace TrevTest
