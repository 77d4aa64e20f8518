#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

class MMTransform;
class MStlBase;

namespace TrevAM
{

/// The sliceable of the supports of one mesh. No class of this library implements it; an application
/// that has support sliceables installs a factory that makes them.
class ISliceableSupport : public ISliceable, public ITrevAMSliceable
{
public:
    explicit ISliceableSupport(ITrevAMSliceable::Options const& options) : ITrevAMSliceable(options) {}
};

/// Makes the support sliceable of a mesh.
class IFactorySliceableSupport
{
public:
    virtual ~IFactorySliceableSupport() = default;
    /// The support sliceable of `mesh` under `transform` (both not owned, may be null), or an empty
    /// pointer when the mesh has no supports.
    virtual std::shared_ptr<ISliceableSupport> Create(MStlBase const* mesh, MMTransform const* transform,
                                                      ITrevAMSliceable::Options const& options) = 0;
};

/// The installed factory: one process-wide pointer, empty until an application installs one. Read it
/// through CreateSliceableSupport while other threads may install.
std::shared_ptr<IFactorySliceableSupport>& GetInstanceSliceableSupport();
/// Replaces the installed factory (empty uninstalls). Takes the factory lock.
void SetFactorySliceableSupport(std::shared_ptr<IFactorySliceableSupport> factory);
/// What the installed factory's Create returns; empty without a factory.
std::shared_ptr<ISliceableSupport> CreateSliceableSupport(MStlBase const* mesh, MMTransform const* transform,
                                                          ITrevAMSliceable::Options const& options);

} // namespace TrevAM
