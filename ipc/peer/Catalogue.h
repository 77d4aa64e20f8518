/*
 * Turns a compile-time list of message classes into run-time registrations.
 * ForEachCatalogueMessage walks the list, and both RegisterCatalogue and AddEchoHandlers pass it a
 * lambda that is instantiated per class. With the echo handlers in place, a message goes from the
 * channel's receive thread through Execute into the send queue of the same channel.
 * Message_System_ConnectionLost is not in the list, so a peer that must notice a lost host adds
 * its own handler for it.
 */
#pragma once
// Every message class of the catalogue, once per name, for peers that speak all of them.

#include "ipc/CommunicationChannel.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/JobMessages.h"
#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/PrinterControlMessages.h"
#include "ipc/messages/PrinterListMessages.h"
#include "ipc/messages/ProfileEditorMessages.h"
#include "ipc/messages/SystemMessages.h"

#include <tuple>

namespace TrevSDK::IPC::Testing
{

using CatalogueMessages = std::tuple<
    Message_PrinterPorts_Request, Message_PrinterPorts_Response, Message_PrinterConnection_Request,
    Message_PrinterConnection_Response, Message_PrinterState, Message_ManualCommand,
    Message_PrinterHeadUpdatePosition_Request, Message_PrinterHeadToHome_Request, Message_NozzleUpdatePosition_Request,
    Message_NozzleUpdateTargetTemperature_Request, Message_PlatformBedUpdateTargetTemperature_Request,
    Message_SetFanSpeed_Request, Message_FanSpeed_Update, Message_Monitoring_Request,
    Message_Monitoring_Temperature_Response, Message_CommunicationLogListeningUpdate, Message_CommunicationLogPath,
    Message_CalibrationSettingsList_Request, Message_CalibrationSettingsList_Response,
    Message_CalibrationAdjustHeaderPosition_Request, Message_CalibrationFinishCalibration_Request,
    BP_Message_SystemConfigureRequest, BP_Message_SystemConfigureResponse, BP_Message_System_StopClientRequest,
    BP_Message_System_StopClientResponse, Message_System_ClientStoppedRequest, BP_Message_JobStart,
    BP_Message_JobCancel, BP_Message_JobPause, BP_Message_JobResume, BP_Message_EmergencyStop, BP_Message_JobStatus,
    BP_Message_GetParametersRequest, BP_Message_GetParametersResponse, BP_Message_GetPrinterInfoRequest,
    BP_Message_GetPrinterInfoResponse, BP_Message_GetPrinterListRequest, BP_Message_GetPrinterListResponse,
    BP_Message_UpdatePrinterList, Message_ShowWindow_Request, MessageHandler_PrinterChanged,
    Message_ProfileUpdated_Request>;

/// Calls `visit.template operator()<M>()` for every catalogue class M.
template <typename Visit> void ForEachCatalogueMessage(Visit&& visit)
{
    // Only the type of the null pointer matters: the compiler deduces M... from it, and no tuple
    // or message is constructed. The comma fold calls the visitor in list order.
    [&]<typename... M>(std::tuple<M...>*) { (visit.template operator()<M>(), ...); }(
        static_cast<CatalogueMessages*>(nullptr));
}

/// Registers every catalogue class in `factory`.
inline void RegisterCatalogue(IMessageFactory& factory)
{
    ForEachCatalogueMessage([&]<typename M>() { factory.RegisterMessageType<M>(); });
}

/// Sends every message of class M straight back over the channel it came from.
template <typename M> class EchoHandler final : public MessageHandlerBase<M>
{
public:
    // Only a reference is kept, so the channel must outlive the handler.
    explicit EchoHandler(ICommunicationChannel& channel)
        : _channel(channel)
    {
    }
    void Execute() override
    {
        // _SendMessage takes a unique_ptr<IMessage> by reference and empties it, so the message is
        // first moved into a local of that type.
        std::unique_ptr<IMessage> message = std::move(this->_message);
        _channel._SendMessage(message);
    }

private:
    ICommunicationChannel& _channel;
};

/// An echo handler for every catalogue class.
inline void AddEchoHandlers(ICommunicationChannel& channel)
{
    ForEachCatalogueMessage([&]<typename M>() {
        auto handler = std::make_unique<EchoHandler<M>>(channel);
        // The channel stores handlers by message name, so two classes with the same name in the
        // list would displace each other's handler.
        channel.AddMessageHandler(handler);
    });
}

} // namespace TrevSDK::IPC::Testing
