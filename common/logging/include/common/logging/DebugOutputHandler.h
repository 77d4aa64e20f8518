#pragma once

#include "common/logging/ILoggerConfiguration.h"
#include "common/logging/LogInfoFormatter.h"

#include <memory>

namespace TrevSDK::Common::Logging
{

/// A log handler that writes "[DEBUG]" and the formatted line to standard
/// output, without a lock and without flushing.
class DebugOutputHandler
{
public:
    /// Lines use a DefaultFormatter with "%H:%M:%S".
    DebugOutputHandler();
    /// Lines use `formatter` (not null).
    explicit DebugOutputHandler(std::shared_ptr<ILogInfoFormatter> formatter);

    /// Writes the line of `info`.
    void operator()(LogInfo const& info);

private:
    std::shared_ptr<ILogInfoFormatter> _formatter;
};

} // namespace TrevSDK::Common::Logging
