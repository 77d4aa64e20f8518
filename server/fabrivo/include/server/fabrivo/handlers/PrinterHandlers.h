#pragma once
// The handlers of the printer-control and calibration messages. Values that no printer could take (a
// nozzle other than 0 or 1, a distance, speed or fan speed that is not a finite number, a negative
// temperature) are refused with a warning and nothing is sent.

#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/PrinterControlMessages.h"
#include "server/fabrivo/handlers/ContextRequestHandler.h"

namespace Fabrivo::Server
{

#define FABRIVO_PRINTER_HANDLER(Handler, Message)                                                                  \
    class Handler : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::Message>, public ContextRequestHandler   \
    {                                                                                                              \
    public:                                                                                                        \
        explicit Handler(Context& context) : ContextRequestHandler(context) {}                                     \
        void Execute() override;                                                                                   \
    }

/// Moves the head relative to where it is.
FABRIVO_PRINTER_HANDLER(Message_PrinterHeadUpdatePosition_RequestHandler, Message_PrinterHeadUpdatePosition_Request);
/// All three axes: three home commands, one axis each; otherwise one command for the axes asked.
FABRIVO_PRINTER_HANDLER(Message_PrinterHeadToHome_RequestHandler, Message_PrinterHeadToHome_Request);
FABRIVO_PRINTER_HANDLER(Message_NozzleUpdatePosition_RequestHandler, Message_NozzleUpdatePosition_Request);
FABRIVO_PRINTER_HANDLER(Message_NozzleUpdateTargetTemperature_RequestHandler,
                        Message_NozzleUpdateTargetTemperature_Request);
FABRIVO_PRINTER_HANDLER(Message_PlatformBedUpdateTargetTemperature_RequestHandler,
                        Message_PlatformBedUpdateTargetTemperature_Request);
FABRIVO_PRINTER_HANDLER(Message_ManualCommand_Handler, Message_ManualCommand);
FABRIVO_PRINTER_HANDLER(Message_SetFanSpeed_Request_Handler, Message_SetFanSpeed_Request);
FABRIVO_PRINTER_HANDLER(Message_CalibrationSettingsList_RequestHandler, Message_CalibrationSettingsList_Request);
FABRIVO_PRINTER_HANDLER(Message_CalibrationAdjustHeaderPosition_RequestHandler,
                        Message_CalibrationAdjustHeaderPosition_Request);
FABRIVO_PRINTER_HANDLER(Message_CalibrationFinishCalibration_RequestHandler,
                        Message_CalibrationFinishCalibration_Request);
FABRIVO_PRINTER_HANDLER(Message_PrinterConnection_RequestHandler, Message_PrinterConnection_Request);
FABRIVO_PRINTER_HANDLER(Message_PrinterPorts_RequestHandler, Message_PrinterPorts_Request);

#undef FABRIVO_PRINTER_HANDLER

} // namespace Fabrivo::Server
