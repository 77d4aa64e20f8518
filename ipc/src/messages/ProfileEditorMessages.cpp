#include "ipc/messages/ProfileEditorMessages.h"

namespace TrevSDK::IPC
{

void MessageHandler_PrinterChanged::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("printer", printer);
}

void Message_ProfileUpdated_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("path", path);
}

} // namespace TrevSDK::IPC
