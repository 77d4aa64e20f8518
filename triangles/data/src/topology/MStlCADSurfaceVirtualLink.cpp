/*
 * Keeps one registered factory for the whole program and passes requests for links on to it.
 * Without a factory, CreateLink returns null and SizeOfLink returns 0. Only the pointer is stored,
 * and replacing it deletes nothing.
 */
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"

#include <atomic>
#include <mutex>

namespace
{
// Recursive, so a factory that calls back into these functions on the same thread does not
// deadlock.
std::recursive_mutex& FactoryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The registered factory; changed under FactoryMutex(), atomic so that _GetFactory may read it without.
std::atomic<MStlCADSurfaceVirtualLinkFactory*>& FactorySlot()
{
    static std::atomic<MStlCADSurfaceVirtualLinkFactory*> factory{nullptr};
    return factory;
}
} // namespace

void MStlCADSurfaceVirtualLinkFactory::SetFactory(MStlCADSurfaceVirtualLinkFactory* factory)
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    FactorySlot().store(factory);
}

bool MStlCADSurfaceVirtualLinkFactory::FactoryExists()
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    return FactorySlot().load() != nullptr;
}

MStlCADSurfaceVirtualLinkFactory* MStlCADSurfaceVirtualLinkFactory::_GetFactory()
{
    return FactorySlot().load();
}

MStlCADSurfaceVirtualLink* MStlCADSurfaceVirtualLinkFactory::CreateLink(MStlSurface* surface)
{
    // Held during the factory's own call as well, so SetFactory on another thread waits until the
    // link is made.
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    MStlCADSurfaceVirtualLinkFactory* factory = FactorySlot().load();
    return factory != nullptr ? factory->_CreateLink(surface) : nullptr;
}

std::uint16_t MStlCADSurfaceVirtualLinkFactory::SizeOfLink()
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    MStlCADSurfaceVirtualLinkFactory* factory = FactorySlot().load();
    return factory != nullptr ? factory->_SizeOfLink() : 0;
}
