#include "server/fabrivo/handlers/Registration.h"

#include "server/fabrivo/Context.h"
#include "server/fabrivo/handlers/PrinterHandlers.h"
#include "server/fabrivo/handlers/SystemHandlers.h"

namespace Fabrivo::Server
{

namespace
{

template <typename H> void _AddToChannel(Context& context)
{
    auto handler = std::make_unique<H>(context);
    context.GetChannel().AddMessageHandler(handler);
}

} // namespace

void RegisterMessageHandlers(Context& context)
{
    _AddToChannel<MessageHandler_ConnectionLost>(context);
    _AddToChannel<BP_MessageHandler_SystemConfigureRequest>(context);
    _AddToChannel<BP_MessageHandler_JobStart>(context);
    _AddToChannel<BP_MessageHandler_JobCancel>(context);
    _AddToChannel<BP_MessageHandler_JobPause>(context);
    _AddToChannel<BP_MessageHandler_JobResume>(context);
    _AddToChannel<BP_MessageHandler_EmergencyStop>(context);
    _AddToChannel<BP_MessageHandler_System_StopClientRequest>(context);
    _AddToChannel<BP_MessageHandler_GetParametersRequest>(context);
    _AddToChannel<BP_MessageHandler_GetPrinterInfoRequest>(context);
    _AddToChannel<BP_MessageHandler_GetPrinterListRequest>(context);
    _AddToChannel<BP_MessageHandler_UpdatePrinterList>(context);

    context.AddMessageHandler<Message_PrinterHeadUpdatePosition_RequestHandler>();
    context.AddMessageHandler<Message_PrinterHeadToHome_RequestHandler>();
    context.AddMessageHandler<Message_NozzleUpdatePosition_RequestHandler>();
    context.AddMessageHandler<Message_NozzleUpdateTargetTemperature_RequestHandler>();
    context.AddMessageHandler<Message_PlatformBedUpdateTargetTemperature_RequestHandler>();
    context.AddMessageHandler<Message_ManualCommand_Handler>();
    context.AddMessageHandler<Message_SetFanSpeed_Request_Handler>();
    context.AddMessageHandler<Message_CalibrationSettingsList_RequestHandler>();
    context.AddMessageHandler<Message_CalibrationAdjustHeaderPosition_RequestHandler>();
    context.AddMessageHandler<Message_CalibrationFinishCalibration_RequestHandler>();
    context.AddMessageHandler<Message_PrinterConnection_RequestHandler>();
    context.AddMessageHandler<Message_PrinterPorts_RequestHandler>();
}

} // namespace Fabrivo::Server
