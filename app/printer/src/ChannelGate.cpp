/*
 * Puts a lock and a replaceable pointer between the models and the child's channel. Callers keep
 * one channel reference for their whole life, while Open and Close decide where their calls end
 * up. The gate does not own the channel it forwards to.
 */
#include "ChannelGate.h"

#include "common/logging/ILogger.h"
#include "ipc/MessageFactory.h"

namespace Printer
{

using TrevSDK::Common::Logging::LogMessage;

void ChannelGate::Open(TrevSDK::IPC::ICommunicationChannel& channel)
{
    std::lock_guard const lock(_lock);
    _channel = &channel;
}

void ChannelGate::Close()
{
    std::lock_guard const lock(_lock);
    _channel = nullptr;
}

bool ChannelGate::IsOpen() const
{
    std::lock_guard const lock(_lock);
    return _channel != nullptr;
}

void ChannelGate::Start()
{
    // The child's channel is started by its owner.
}

void ChannelGate::_SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message)
{
    // The lock is held while forwarding, so Close cannot return in the middle of a send. The
    // channel must not call back into the gate from here, as std::mutex is not recursive.
    std::lock_guard const lock(_lock);
    if (_channel != nullptr)
    {
        _channel->_SendMessage(message);
        return;
    }
    if (message)
        _logger.Warning(LogMessage("Build processor stopped; not sent: ") << message->GetName());
    message.reset();
}

void ChannelGate::_AddMessageHandler(std::string name, std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler)
{
    std::lock_guard const lock(_lock);
    if (_channel != nullptr)
        _channel->_AddMessageHandler(std::move(name), handler);
    else
        handler.reset();
}

TrevSDK::IPC::IMessageFactory& ChannelGate::_GetMessageFactory()
{
    std::lock_guard const lock(_lock);
    return _channel != nullptr ? _channel->_GetMessageFactory() : _closedFactory;
}

} // namespace Printer
