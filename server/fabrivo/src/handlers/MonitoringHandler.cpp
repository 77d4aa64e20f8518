#include "server/fabrivo/handlers/MonitoringHandler.h"

#include "server/fabrivo/Context.h"

namespace Fabrivo::Server
{

Message_Monitoring_RequestHandler::~Message_Monitoring_RequestHandler()
{
    // A worker would have been joined by StopMonitoring; never leave one running.
    if (_worker && _worker->joinable())
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _condition.notify_one();
        _worker->join();
    }
}

void Message_Monitoring_RequestHandler::StopMonitoring()
{
    GetContext().GetLogger().Trace("Stop monitoring...");
    std::unique_lock lock(_mutex);
    if (_worker)
    {
        _stop = true;
        _condition.notify_one();
        std::unique_ptr<std::thread> worker = std::move(_worker);
        lock.unlock();
        if (worker->joinable())
            worker->join();
        lock.lock();
    }
}

} // namespace Fabrivo::Server
