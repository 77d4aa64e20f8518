#pragma once

#include "common/logging/ILoggerConfiguration.h"

#include <string>

namespace TrevSDK::Common::Logging
{

/// Turns one log record into one line of text. Implementations are called
/// from several worker threads at once.
class ILogInfoFormatter
{
public:
    virtual ~ILogInfoFormatter() = default;
    /// The line for `info`, ending with a newline.
    virtual std::string FormatLogInfo(LogInfo const& info) = 0;
};

/// The default line: thread|time|logger identifier|LEVEL|text and a newline.
/// The thread is written as the standard library writes a thread identifier,
/// the time in local time through the strftime pattern (a result longer than
/// 255 bytes leaves the field empty). Fields are not escaped.
class DefaultFormatter : public ILogInfoFormatter
{
public:
    /// `timeFormat` is a strftime pattern such as "%H:%M:%S".
    explicit DefaultFormatter(std::string const& timeFormat) : _timeFormat(timeFormat) {}
    /// The default line for `info`.
    std::string FormatLogInfo(LogInfo const& info) override;

private:
    std::string _timeFormat;
};

} // namespace TrevSDK::Common::Logging
