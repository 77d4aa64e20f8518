#pragma once

#include "common/logging/ILogger.h"
#include "common/logging/LogMessage.h"

#include <string>

/// One trace line of a tag followed by a value (booleans as 1 or 0).
template <class T> void TraceValue(TrevSDK::Common::Logging::ILogger& logger, char const* tag, T const& value)
{
    TrevSDK::Common::Logging::LogMessage message;
    message << tag << value;
    logger.Trace(message);
}

inline void TraceLine(TrevSDK::Common::Logging::ILogger& logger, char const* text)
{
    logger.Trace(TrevSDK::Common::Logging::LogMessage(text));
}
