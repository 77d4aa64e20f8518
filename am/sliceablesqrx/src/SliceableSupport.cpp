/*
 * Makes support sliceables through one replaceable, process-wide factory; with no factory set, the
 * result is an empty pointer.
 */
#include "am/sliceablesqrx/SliceableSupport.h"

#include <mutex>

namespace TrevAM
{

namespace
{
std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

std::shared_ptr<IFactorySliceableSupport>& GetInstanceSliceableSupport()
{
    static std::shared_ptr<IFactorySliceableSupport> factory;
    return factory;
}

void SetFactorySliceableSupport(std::shared_ptr<IFactorySliceableSupport> factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    GetInstanceSliceableSupport() = std::move(factory);
}

std::shared_ptr<ISliceableSupport> CreateSliceableSupport(MStlBase const* mesh, MMTransform const* transform,
                                                          ITrevAMSliceable::Options const& options)
{
    std::shared_ptr<IFactorySliceableSupport> factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        // The local copy keeps the factory alive if another thread replaces it meanwhile. Create
        // runs after the lock is released, so a factory that calls back into these functions does
        // not deadlock.
        factory = GetInstanceSliceableSupport();
    }
    if (factory == nullptr)
        return {};
    return factory->Create(mesh, transform, options);
}

} // namespace TrevAM
