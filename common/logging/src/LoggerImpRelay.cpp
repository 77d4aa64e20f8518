/*
 * Each call loads the atomic pointer once and forwards to the logger it finds there, so logging
 * threads take no registry lock even while the logger is being made. The four level methods differ
 * only in the level they pass on. Once made, the logger lives as long as the relay.
 */
#include "LoggerImpRelay.h"

namespace TrevSDK::Common::Logging
{

void LoggerImpRelay::EnsureLoggerImp()
{
    if (_owned)
        return;
    // If the constructor throws, _owned stays null and a later call tries again.
    _owned = std::make_unique<LoggerImp>(_id);
    // Published only when fully built: the release store pairs with the acquire load in
    // GetLoggerImp, so a thread that sees the pointer sees a finished logger.
    _imp.store(_owned.get(), std::memory_order_release);
}

void LoggerImpRelay::Trace(LogMessage const& message)
{
    if (auto* imp = GetLoggerImp())
        imp->Log(LogTypeTrace, message);
}

void LoggerImpRelay::Info(LogMessage const& message)
{
    if (auto* imp = GetLoggerImp())
        imp->Log(LogTypeInfo, message);
}

void LoggerImpRelay::Warning(LogMessage const& message)
{
    if (auto* imp = GetLoggerImp())
        imp->Log(LogTypeWarning, message);
}

void LoggerImpRelay::Error(LogMessage const& message)
{
    if (auto* imp = GetLoggerImp())
        imp->Log(LogTypeError, message);
}

void LoggerImpRelay::Flush()
{
    if (auto* imp = GetLoggerImp())
        imp->Flush();
}

unsigned long long LoggerImpRelay::AddHandler(LogType level, LogHandler const& handler, bool queued)
{
    auto* imp = GetLoggerImp();
    return imp != nullptr ? imp->AddHandler(level, handler, queued) : ~0ull;
}

bool LoggerImpRelay::RemoveHandler(unsigned long long id)
{
    auto* imp = GetLoggerImp();
    return imp != nullptr && imp->RemoveHandler(id);
}

void LoggerImpRelay::EnableLogType(LogType level)
{
    if (auto* imp = GetLoggerImp())
        imp->EnableLogType(level);
}

void LoggerImpRelay::DisableLogType(LogType level)
{
    if (auto* imp = GetLoggerImp())
        imp->DisableLogType(level);
}

void LoggerImpRelay::EnableLogger()
{
    if (auto* imp = GetLoggerImp())
        imp->EnableLogger();
}

void LoggerImpRelay::DisableLogger()
{
    if (auto* imp = GetLoggerImp())
        imp->DisableLogger();
}

void LoggerImpRelay::Clear()
{
    if (auto* imp = GetLoggerImp())
        imp->Clear();
}

} // namespace TrevSDK::Common::Logging
