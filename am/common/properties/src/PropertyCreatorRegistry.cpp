/*
 * Keeps a process-wide set of property creators and asks them to build a value from its type name.
 * Creators enter the set on construction and leave it on destruction, with one mutex guarding each
 * access.
 */
#include "am/common/properties/PersistentPropertyCreator.h"

#include <memory>
#include <mutex>

namespace
{

struct CreatorRegistry
{
    std::mutex mutex;
    std::set<IPersistentPropertyCreator*> creators;
};

// Created on first use (thread-safe) and never destroyed, so that creators of
// libraries unloaded late still find it.
CreatorRegistry& Registry()
{
    static CreatorRegistry* registry = new CreatorRegistry;
    return *registry;
}

} // namespace

IPersistentPropertyCreator::IPersistentPropertyCreator()
{
    CreatorRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.creators.insert(this);
}

IPersistentPropertyCreator::~IPersistentPropertyCreator()
{
    CreatorRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.creators.erase(this);
}

std::set<IPersistentPropertyCreator*> IPersistentPropertyCreator::GetAllHandlers()
{
    CreatorRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Returns a copy, which the caller can walk without holding the lock.
    return registry.creators;
}

// The caller owns the result, which is null for an unknown type. The mutex is held during
// CreateProperty and is not recursive, so a creator must not call back into the registry there.
IPersistentProperty* IPersistentPropertyCreator::__CreateProperty(std::string const& type)
{
    CreatorRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (IPersistentPropertyCreator const* creator : registry.creators)
    {
        if (IPersistentProperty* value = creator->CreateProperty(type))
            return value;
    }
    return nullptr;
}
