#pragma once

#include "ipc/messages/MonitoringMessages.h"
#include "server/fabrivo/handlers/ContextRequestHandler.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Fabrivo::Server
{

/// "DuzedIzirovora.Monitoring.Request": accepted and left alone (temperatures reach the main program
/// through the context's temperature callback). StopMonitoring ends a monitoring worker if one runs;
/// none is ever started, so it only logs.
class Message_Monitoring_RequestHandler : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::Message_Monitoring_Request>,
                                          public ContextRequestHandler
{
public:
    explicit Message_Monitoring_RequestHandler(Context& context) : ContextRequestHandler(context) {}
    ~Message_Monitoring_RequestHandler() override;

    void Execute() override {}
    /// Logs "Stop monitoring..." and joins the worker, if any. Safe from any thread.
    void StopMonitoring();

private:
    std::unique_ptr<std::thread> _worker;
    std::mutex _mutex;
    bool _stop = false;
    std::condition_variable _condition;
};

} // namespace Fabrivo::Server
