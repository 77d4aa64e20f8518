#pragma once
// A channel that records what is sent through it and delivers nothing.

#include "ipc/CommunicationChannel.h"
#include "ipc/MessageFactory.h"
#include "ipc/messages/ProfileEditorMessages.h"

#include <string>
#include <vector>

class RecordingChannel final : public TrevSDK::IPC::ICommunicationChannel
{
public:
    void Start() override {}
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        std::string entry = message->GetName();
        if (auto const* updated =
                dynamic_cast<TrevSDK::IPC::Message_ProfileUpdated_Request const*>(message.get()))
            entry += " " + updated->path;
        sent.push_back(entry);
        message.reset();
    }
    void _AddMessageHandler(std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>&) override {}
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return m_factory; }

    std::vector<std::string> sent; ///< message name, and the path of a profile update

private:
    TrevSDK::IPC::MessageFactory m_factory;
};
