#include "ipc/messages/SystemMessages.h"

namespace TrevSDK::IPC
{

void BP_Message_SystemConfigureRequest::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("oem_data_path", oemDataPath);
    set.AddString("log_file_path", logFilePath);
}

} // namespace TrevSDK::IPC
