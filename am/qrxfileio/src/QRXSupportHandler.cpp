/*
 * Keeps one process-wide support handler and forwards requests for writing objects and reading
 * handlers to it, giving null while none is set.
 */
#include "am/qrxfileio/QRXSupportHandler.h"

#include "triangles/io/project/SaxProjectObjects.h"

#include <mutex>

namespace TrevAM
{

namespace
{

struct Registry
{
    std::mutex mutex;
    std::shared_ptr<IQRXSupportHandler> handler;
};

Registry& TheRegistry()
{
    // Built on the first call, so it is ready even when a static initialiser elsewhere sets the
    // handler.
    static Registry registry;
    return registry;
}

} // namespace

void SetSupportHandler(std::shared_ptr<IQRXSupportHandler> handler)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.handler = std::move(handler);
}

std::shared_ptr<IQRXSupportHandler> GetInstanceSaxProjectObjectSupport()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.handler;
}

// The getter returns a copy of the shared_ptr, so the handler is called without the mutex held and
// stays alive even if SetSupportHandler replaces it meanwhile.
std::shared_ptr<ISaxProjectObject> GetSupportObjectForWriting(MStlBase const* mesh, QRXFileContextWrite const& context)
{
    std::shared_ptr<IQRXSupportHandler> const handler = GetInstanceSaxProjectObjectSupport();
    return handler ? handler->GetObjectForWriting(mesh, context) : nullptr;
}

std::shared_ptr<ISaxProjectObjectHandler> GetSupportHandlerForReading(QRXFileContextRead const& context)
{
    std::shared_ptr<IQRXSupportHandler> const handler = GetInstanceSaxProjectObjectSupport();
    return handler ? handler->GetHandlerForReading(context) : nullptr;
}

} // namespace TrevAM
