#include "common/logging/Logging.h"

#include "FileLocks.h"
#include "LoggerImpRelay.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace TrevSDK::Common::Logging
{

namespace
{

using InstanceMap = std::map<std::string, std::unique_ptr<LoggerImpRelay>>;

std::mutex _getInstanceMutex;

// The registry is destroyed at exit, and the loggers then deliver what they
// still hold: everything they use on the way (the level words, the file
// locks) is made first, so that it is destroyed after the registry.
struct Registry
{
    Registry()
    {
        (void)GetLogTypeString(ILoggerConfiguration::LogTypeTrace);
        (void)GetFileMutex(std::string());
    }
    // The loggers deliver what they still hold as they end; a handler that
    // looks a logger up meanwhile finds a registry that is still whole.
    ~Registry()
    {
        InstanceMap doomed;
        {
            std::lock_guard<std::mutex> guard(_getInstanceMutex);
            doomed.swap(instance_map);
        }
    }
    InstanceMap instance_map;
    std::string g_default_logger_id = "default_logger_id";
};

Registry& _GetRegistry()
{
    static Registry registry;
    return registry;
}

InstanceMap& GetInstanceMap()
{
    return _GetRegistry().instance_map;
}

LoggerImpRelay& GetInstance(std::string const& id, bool createLogger)
{
    std::lock_guard<std::mutex> guard(_getInstanceMutex);
    auto& slot = GetInstanceMap()[id];
    if (!slot)
        slot = std::make_unique<LoggerImpRelay>(id);
    if (createLogger)
        slot->EnsureLoggerImp();
    return *slot;
}

std::string _DefaultId()
{
    std::lock_guard<std::mutex> guard(_getInstanceMutex);
    return _GetRegistry().g_default_logger_id;
}

} // namespace

std::string const& GetLogTypeString(ILoggerConfiguration::LogType type)
{
    static std::string const logtypenames[4] = {"TRACE", "INFO", "WARNING", "ERROR"};
    auto const index = static_cast<unsigned>(type);
    if (index >= 4)
        throw std::out_of_range("log type out of range");
    return logtypenames[index];
}

ILogger& GetLogger(std::string const& id)
{
    return GetInstance(id, false);
}

ILogger& GetLogger()
{
    return GetLogger(_DefaultId());
}

ILoggerConfiguration& GetLoggerConfiguration(std::string const& id)
{
    return GetInstance(id, true);
}

ILoggerConfiguration& GetLoggerConfiguration()
{
    return GetLoggerConfiguration(_DefaultId());
}

void SetDefaultLoggerId(std::string const& id)
{
    std::lock_guard<std::mutex> guard(_getInstanceMutex);
    _GetRegistry().g_default_logger_id = id;
}

std::string GetDefaultLoggerId()
{
    return _DefaultId();
}

void ClearLoggers()
{
    // The registry lock is not held while the queues drain: a handler may look
    // a logger up (to log), and would otherwise wait for this call forever.
    static std::mutex clearMutex;
    std::lock_guard<std::mutex> clearing(clearMutex);
    std::vector<LoggerImpRelay*> loggers;
    {
        std::lock_guard<std::mutex> guard(_getInstanceMutex);
        for (auto& [id, relay] : GetInstanceMap())
            loggers.push_back(relay.get());
    }
    std::vector<std::future<void>> tasks;
    tasks.reserve(loggers.size());
    for (LoggerImpRelay* logger : loggers)
    {
        // The default policy runs the task when it is awaited if no thread can be had.
        tasks.push_back(std::async([logger] {
            logger->DisableLogger();
            logger->Clear();
        }));
    }
    for (auto& task : tasks)
        task.wait();
    // Destroyed outside the registry lock: a logger's end joins its worker.
    InstanceMap doomed;
    {
        std::lock_guard<std::mutex> guard(_getInstanceMutex);
        doomed.swap(GetInstanceMap());
    }
}

} // namespace TrevSDK::Common::Logging
