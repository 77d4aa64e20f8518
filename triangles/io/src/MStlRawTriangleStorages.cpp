/*
 * Picks the raw-triangle source or target that fits a mesh's present storage state.
 */
#include "MStlRawTriangleStorages.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"

std::shared_ptr<IStlRawTriangleSource> _CreateStorageSource(MStlBase const* mesh)
{
    if (mesh == nullptr)
        return nullptr;
    // The on-disk storage reads through its files even for a const mesh; the sources change nothing.
    MStlHybrid& hybrid = const_cast<MStlHybrid&>(mesh->GetHybrid());
    // The compact and on-disk sources are handed the storage object found at this moment, so the
    // choice holds only while the mesh keeps this state.
    switch (hybrid.GetState())
    {
    case MStlHybrid::Standard:
        return std::make_shared<MStlRawTriangleSourceStandard>(mesh);
    case MStlHybrid::Compact:
        return std::make_shared<MStlRawTriangleSourceCompact>(mesh, hybrid.GetCompact());
    case MStlHybrid::OnDisk:
        return std::make_shared<MStlRawTriangleSourceOnDisk>(mesh, hybrid.GetOnDisk());
    default:
        return nullptr;
    }
}

// Needs a mesh that can be changed, unlike the source, because targets replace its content. A null
// mesh gives a null target, so callers have to test the result before starting a run.
std::shared_ptr<IStlRawTriangleTarget> _CreateStorageTarget(MStlBase* mesh)
{
    if (mesh == nullptr)
        return nullptr;
    MStlHybrid& hybrid = mesh->GetHybrid();
    switch (hybrid.GetState())
    {
    case MStlHybrid::Standard:
        return std::make_shared<MStlRawTriangleTargetStandard>(mesh);
    case MStlHybrid::Compact:
        return std::make_shared<MStlRawTriangleTargetCompact>(mesh, hybrid.GetCompact());
    case MStlHybrid::OnDisk:
        return std::make_shared<MStlRawTriangleTargetOnDisk>(mesh, hybrid.GetOnDisk());
    default:
        return nullptr;
    }
}
