#pragma once
// A channel that forwards to the child's channel until the child is gone, and drops what is sent after.

#include "ipc/CommunicationChannel.h"

#include <mutex>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace Printer
{

class ChannelGate final : public TrevSDK::IPC::ICommunicationChannel
{
public:
    explicit ChannelGate(TrevSDK::Common::Logging::ILogger& logger) : _logger(logger) {}

    /// Forwards to `channel` from now on; it must stay alive until Close.
    void Open(TrevSDK::IPC::ICommunicationChannel& channel);
    /// Forwards nothing any more; later sends are dropped and logged. Any thread.
    void Close();
    bool IsOpen() const;

    void Start() override;
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override;
    /// Registration needs an open gate (handlers are only added while the child runs); otherwise the
    /// handler is dropped.
    void _AddMessageHandler(std::string name, std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler) override;
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override;

private:
    TrevSDK::Common::Logging::ILogger& _logger;
    mutable std::mutex _lock;
    TrevSDK::IPC::ICommunicationChannel* _channel = nullptr;
    TrevSDK::IPC::MessageFactory _closedFactory; // what registrations reach once the gate is closed
};

} // namespace Printer
