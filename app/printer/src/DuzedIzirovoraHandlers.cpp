/*
 * Turns the build processor's reports into calls on the client context. Each handler ties one
 * message type to an Execute that hands plain values to the context. The configure response drives
 * what follows: it makes the context ask for printer info and parameters, and the answers to those
 * requests have their own handlers here. The handlers hold no state except a reference to the
 * context, so the context must outlive them.
 */
#include "DuzedIzirovoraHandlers.h"

#include "app/printer/BuildProcessorInterfaces.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/SystemMessages.h"

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;
using TrevSDK::Common::Logging::LogMessage;

// Carries the context for the handlers below. They inherit this constructor, which lets Add build
// each of them from the context alone.
template <typename M> class ClientHandler : public MessageHandlerBase<M>
{
public:
    explicit ClientHandler(IDuzedIzirovoraContext& client) : _client(client) {}

protected:
    IDuzedIzirovoraContext& _client;
};

class BP_MessageHandler_SystemConfigureResponse final : public ClientHandler<BP_Message_SystemConfigureResponse>
{
public:
    using ClientHandler::ClientHandler;
    // The message content is not read; its arrival alone triggers the two requests.
    void Execute() override
    {
        _client.GetLogger().Trace(LogMessage("BP_MessageHandler_System_Configure_Response received:"));
        _client.RequestPrinterInfo();
        _client.RequestParameters();
    }
};

class BP_MessageHandler_GetPrinterInfoResponse final : public ClientHandler<BP_Message_GetPrinterInfoResponse>
{
public:
    using ClientHandler::ClientHandler;
    void Execute() override
    {
        auto const* message = GetMessage();
        if (message == nullptr)
            return;
        _client.GetLogger().Trace(LogMessage("BP_MessageHandler_GetPrinterInfoResponse received: ")
                                  << "name = " << StringConversion::ConvertUTF8ToTrevString(message->name)
                                  << "; version major = " << message->versionMajor
                                  << "; version minor = " << message->versionMinor);
        // The name arrives as UTF-8 and is handed on in the native encoding, while the trace above
        // needs the other conversion.
        _client.SetPrinterInfo(
            {StringConversion::ConvertUTF8ToNativeString(message->name), message->versionMajor,
             message->versionMinor});
    }
};

class BP_MessageHandler_GetParametersResponse final : public ClientHandler<BP_Message_GetParametersResponse>
{
public:
    using ClientHandler::ClientHandler;
    void Execute() override
    {
        auto* message = GetMessage();
        if (message == nullptr)
            return;
        _client.GetLogger().Trace(LogMessage("BP_MessageHandler_GetParametersResponse received:"));
        // Names and options are passed on unconverted. A message without parameters still reaches
        // SetParameters, with an empty list.
        BuildParameters parameters;
        for (BP_Message_GetParametersResponse::Parameter const& parameter : message->GetParameters())
            parameters.push_back({parameter.name, parameter.options});
        _client.SetParameters(parameters);
    }
};

class BP_MessageHandler_Monitoring_Temperature_Response final
    : public ClientHandler<Message_Monitoring_Temperature_Response>
{
public:
    using ClientHandler::ClientHandler;
    void Execute() override
    {
        auto const* m = GetMessage();
        if (m == nullptr)
            return;
        // The order is bed, nozzle 1, nozzle 2, then the three targets in the same order. All six
        // are floats, so swapped arguments would still compile.
        _client.UpdateTemperatures(static_cast<float>(m->temperatureBed), static_cast<float>(m->temperatureNozzle1),
                                   static_cast<float>(m->temperatureNozzle2),
                                   static_cast<float>(m->temperatureBedTarget),
                                   static_cast<float>(m->temperatureNozzle1Target),
                                   static_cast<float>(m->temperatureNozzle2Target));
    }
};

// H cannot be deduced from the arguments, so the caller has to name the handler type.
template <typename H> void Add(ICommunicationChannel& channel, IDuzedIzirovoraContext& client)
{
    auto handler = std::make_unique<H>(client);
    channel.AddMessageHandler(handler);
}

} // namespace

void RegisterReportHandlers(ICommunicationChannel& channel, IDuzedIzirovoraContext& client)
{
    Add<BP_MessageHandler_SystemConfigureResponse>(channel, client);
    Add<BP_MessageHandler_GetPrinterInfoResponse>(channel, client);
    Add<BP_MessageHandler_GetParametersResponse>(channel, client);
    Add<BP_MessageHandler_Monitoring_Temperature_Response>(channel, client);
}

} // namespace Printer
