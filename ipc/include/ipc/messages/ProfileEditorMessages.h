#pragma once
// Between the main program and the profile editor.

#include "ipc/MessageBase.h"

#include <string>

namespace TrevSDK::IPC
{

/// main to editor: show your window.
class Message_ShowWindow_Request : public MessageBaseNoParameters<Message_ShowWindow_Request>
{
public:
    static constexpr char const* MessageName = "Quillmark.ShowWindow";
};

/// main to editor: the printer now selected (a message class in spite of its name).
class MessageHandler_PrinterChanged : public MessageBaseParameters<MessageHandler_PrinterChanged>
{
public:
    static constexpr char const* MessageName = "Quillmark.PrinterChanged";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string printer; ///< "printer"
};

/// editor to main: the profile database file it has changed.
class Message_ProfileUpdated_Request : public MessageBaseParameters<Message_ProfileUpdated_Request>
{
public:
    static constexpr char const* MessageName = "Quillmark.ProfileUpdated";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string path; ///< "path"
};

} // namespace TrevSDK::IPC
