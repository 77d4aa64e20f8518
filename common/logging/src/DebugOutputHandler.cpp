/*
 * Prints each record to standard output behind a "[DEBUG]" mark; the formatter lays out the rest,
 * by default with an hour:minute:second time.
 */
#include "common/logging/DebugOutputHandler.h"

#include <iostream>

namespace TrevSDK::Common::Logging
{

DebugOutputHandler::DebugOutputHandler() : _formatter(std::make_shared<DefaultFormatter>("%H:%M:%S")) {}

DebugOutputHandler::DebugOutputHandler(std::shared_ptr<ILogInfoFormatter> formatter)
    : _formatter(std::move(formatter))
{
}

void DebugOutputHandler::operator()(LogInfo const& info)
{
    std::cout << "[DEBUG]" << _formatter->FormatLogInfo(info);
}

} // namespace TrevSDK::Common::Logging
