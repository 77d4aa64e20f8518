#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"

#include <mutex>

namespace
{
std::recursive_mutex& FactoryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::unique_ptr<MStlCADSurfaceVirtualLinkFactory>& FactorySlot()
{
    static std::unique_ptr<MStlCADSurfaceVirtualLinkFactory> factory;
    return factory;
}
} // namespace

void MStlCADSurfaceVirtualLinkFactory::SetFactory(std::unique_ptr<MStlCADSurfaceVirtualLinkFactory> factory)
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    FactorySlot() = std::move(factory);
}

bool MStlCADSurfaceVirtualLinkFactory::FactoryExists()
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    return FactorySlot() != nullptr;
}

MStlCADSurfaceVirtualLink* MStlCADSurfaceVirtualLinkFactory::CreateLink(MStlSurface* surface)
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    return FactorySlot() ? FactorySlot()->_OnCreateLink(surface) : nullptr;
}

std::uint16_t MStlCADSurfaceVirtualLinkFactory::SizeOfLink()
{
    std::lock_guard<std::recursive_mutex> lock(FactoryMutex());
    return FactorySlot() ? FactorySlot()->_OnSizeOfLink() : 0;
}
