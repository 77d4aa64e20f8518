#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

class MMTransform;
class MStlBase;

namespace TrevAM
{

/// The sliceable of one mesh of the build: a plain mesh through the mesh slicer, a mesh that carries an
/// assembly through the assembly sliceable. The mesh and the transform are not owned and must outlive
/// it. One thread at a time.
class SliceableStl : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    /// `mesh` may be null: then the extremes are the empty box and slicing fails.
    SliceableStl(MStlBase const* mesh, MMTransform const* transform,
                 ITrevAMSliceable::Options const& options);
    ~SliceableStl() override;
    SliceableStl(SliceableStl const&) = delete;
    SliceableStl& operator=(SliceableStl const&) = delete;

    /// Makes the inner sliceable on first use; copies the options into it when it carries options.
    void _ValidateSliceable() const;

    /// The worker copy (see ISliceable::CreateWorkerCopy) over the inner's; null when the inner has none
    /// (an assembly, or a mesh sliceable that cannot be cut on several threads).
    std::shared_ptr<SliceableStl> CreateWorkerCopyOfMesh() const;

    bool allowOpenContours = false; ///< accept open contours even on a solid mesh

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// The inner sliceable's stack end (an assembly puts back its components' numbering there).
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override;
    /// With `labels.labelsOnly` a plain mesh gives nothing (true); else the inner sliceable's result.
    bool _OnSliceContext(ContextSlice& context) const override;
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return CreateWorkerCopyOfMesh();
    }

private:
    MStlBase const* m_mesh;
    MMTransform const* m_transform;
    mutable std::shared_ptr<ISliceable> m_inner;
};

} // namespace TrevAM
