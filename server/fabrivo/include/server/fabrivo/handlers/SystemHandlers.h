#pragma once
// The handlers of the system messages and of the build-processor messages: each passes its message
// on to one operation of the server context.

#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/JobMessages.h"
#include "ipc/messages/PrinterListMessages.h"
#include "ipc/messages/SystemMessages.h"
#include "server/fabrivo/handlers/ContextRequestHandler.h"

namespace Fabrivo::Server
{

#define FABRIVO_CONTEXT_HANDLER(Handler, Message)                                                                  \
    class Handler : public MessageHandlerBaseContext<TrevSDK::IPC::Message>                                       \
    {                                                                                                              \
    public:                                                                                                        \
        using MessageHandlerBaseContext::MessageHandlerBaseContext;                                                \
        void Execute() override;                                                                                   \
    }

/// Writes "ConnectionLost" to standard output and stops the server.
FABRIVO_CONTEXT_HANDLER(MessageHandler_ConnectionLost, Message_System_ConnectionLost);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_SystemConfigureRequest, BP_Message_SystemConfigureRequest);
/// Starts the job the message's type names, under a fixed job name; an unknown type is logged only.
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_JobStart, BP_Message_JobStart);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_JobCancel, BP_Message_JobCancel);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_JobPause, BP_Message_JobPause);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_JobResume, BP_Message_JobResume);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_EmergencyStop, BP_Message_EmergencyStop);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_GetParametersRequest, BP_Message_GetParametersRequest);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_GetPrinterInfoRequest, BP_Message_GetPrinterInfoRequest);
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_GetPrinterListRequest, BP_Message_GetPrinterListRequest);
/// Removes, adds or changes one printer of the printer database.
FABRIVO_CONTEXT_HANDLER(BP_MessageHandler_UpdatePrinterList, BP_Message_UpdatePrinterList);

#undef FABRIVO_CONTEXT_HANDLER

/// Stops the server; the channel's receive loop ends after it.
class BP_MessageHandler_System_StopClientRequest
    : public MessageHandlerBaseContext<TrevSDK::IPC::BP_Message_System_StopClientRequest>
{
public:
    using MessageHandlerBaseContext::MessageHandlerBaseContext;
    bool IsQuitMessage() const override { return true; }
    void Execute() override;
};

} // namespace Fabrivo::Server
