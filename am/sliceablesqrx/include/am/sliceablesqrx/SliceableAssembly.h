#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

class MMTransform;
class MSliceableStlBase;

namespace TrevAM
{

class Assembly;

/// The sliceable of a mesh that carries an assembly. Slicing assemblies is not available yet
/// (TODO(issue 47)): the extremes are those of the main component's mesh, and every slice request fails
/// with "Failed to generate slices." in the context. The assembly and the transform are not owned.
class SliceableAssembly : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    SliceableAssembly(Assembly const* assembly, MMTransform const* transform,
                      ITrevAMSliceable::Options const& options);
    ~SliceableAssembly() override;
    SliceableAssembly(SliceableAssembly const&) = delete;
    SliceableAssembly& operator=(SliceableAssembly const&) = delete;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    Assembly const* m_assembly;
    MMTransform const* m_transform;
    mutable std::unique_ptr<MSliceableStlBase> m_mainMesh;
};

} // namespace TrevAM
