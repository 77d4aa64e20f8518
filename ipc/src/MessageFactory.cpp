/*
 * Maps message names to creator functions and builds messages from them, with a mutex guarding the
 * map. Registering a name again replaces its creator.
 */
#include "ipc/MessageFactory.h"

#include <iostream>

namespace TrevSDK::IPC
{

std::unique_ptr<IMessage> MessageFactory::CreateMessageForName(std::string const& name) const
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto const found = _creators.find(name);
        // The creator runs with the mutex held, so it must not call back into this factory.
        if (found != _creators.end())
            return std::unique_ptr<IMessage>(found->second());
    }
    // One write, so lines of two threads do not interleave.
    std::cout << ("handler for : " + name + " not found\n") << std::flush;
    return nullptr;
}

void MessageFactory::RegisterMessage(std::string const& name, MessageCreator creator)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _creators[name] = std::move(creator);
}

} // namespace TrevSDK::IPC
