#pragma once
// Re-creates messages from their names on the receiving side.

#include "ipc/IMessage.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace TrevSDK::IPC
{

/// Makes a new, default-constructed message that the caller owns.
using MessageCreator = std::function<IMessage*()>;

class IMessageFactory
{
public:
    /// A new message of the class registered under `name`, or null (with the line
    /// "handler for : <name> not found" on standard output) when none is.
    virtual std::unique_ptr<IMessage> CreateMessageForName(std::string const& name) const = 0;
    /// Stores `creator` under `name`, replacing an earlier one.
    virtual void RegisterMessage(std::string const& name, MessageCreator creator) = 0;
    virtual ~IMessageFactory() = default;

    /// Registers T under its name with a creator of default-constructed T.
    template <typename T> void RegisterMessageType()
    {
        RegisterMessage(T::MessageName, [] { return static_cast<IMessage*>(new T); });
    }
};

/// The factory of one message queue. Registrations may come from any thread while the receive thread
/// creates messages; a lock keeps them apart.
class MessageFactory final : public IMessageFactory
{
public:
    std::unique_ptr<IMessage> CreateMessageForName(std::string const& name) const override;
    void RegisterMessage(std::string const& name, MessageCreator creator) override;

private:
    mutable std::mutex _mutex;
    std::map<std::string, MessageCreator> _creators;
};

} // namespace TrevSDK::IPC
