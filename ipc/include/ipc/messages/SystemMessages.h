#pragma once
// Configuring, stopping and losing the child processes.

#include "ipc/MessageBase.h"

namespace TrevSDK::IPC
{

/// main to server: where the server keeps its printer database.
class BP_Message_SystemConfigureRequest : public MessageBaseParameters<BP_Message_SystemConfigureRequest>
{
public:
    static constexpr char const* MessageName = "System.Configure.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string oemDataPath; ///< "oem_data_path": the folder of the server's printer database
    std::string logFilePath; ///< "log_file_path": a log file path; the server takes no action on it
};

/// server to main: configuration taken, default printer database loaded.
class BP_Message_SystemConfigureResponse : public MessageBaseNoParameters<BP_Message_SystemConfigureResponse>
{
public:
    static constexpr char const* MessageName = "System.Configure.Response";
};

/// main to server: stop. The main program registers the response's handler before sending it.
class BP_Message_System_StopClientRequest : public MessageBaseNoParameters<BP_Message_System_StopClientRequest>
{
public:
    static constexpr char const* MessageName = "System.StopClient.Request";
};

/// server to main: stopped, about to end.
class BP_Message_System_StopClientResponse : public MessageBaseNoParameters<BP_Message_System_StopClientResponse>
{
public:
    static constexpr char const* MessageName = "System.StopClient.Response";
};

/// main to editor: stop (the editor's class of "System.StopClient.Request").
class Message_System_StopClientRequest : public MessageBaseNoParameters<Message_System_StopClientRequest>
{
public:
    static constexpr char const* MessageName = "System.StopClient.Request";
};

/// editor to main: stopped (the editor's class of "System.StopClient.Response").
class Message_System_StopClientResponse : public MessageBaseNoParameters<Message_System_StopClientResponse>
{
public:
    static constexpr char const* MessageName = "System.StopClient.Response";
};

/// editor to main: its last window was closed and it is ending.
class Message_System_ClientStoppedRequest : public MessageBaseNoParameters<Message_System_ClientStoppedRequest>
{
public:
    static constexpr char const* MessageName = "System.ClientStopped.Request";
};

/// Made by a channel's receive loop for its own handlers when the peer is gone; never crosses a pipe.
class Message_System_ConnectionLost : public MessageBaseNoParameters<Message_System_ConnectionLost>
{
public:
    static constexpr char const* MessageName = "System.ConnectionLost";
};

} // namespace TrevSDK::IPC
