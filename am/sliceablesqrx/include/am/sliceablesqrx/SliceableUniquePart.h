#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

class CachedSliceStack;
class MMTransform;
class MStlBase;

namespace TrevAM
{

class ISliceableSupport;
class SliceableStl;
class UniquePart;

/// The sliceable of one unique part: its mesh and, with an installed support factory, the mesh's
/// supports. A pending transformation of the part is applied before the given transform. Slices of an
/// activated slice-data cache of the part are reused and newly cut ones stored. The part must outlive
/// it. One thread at a time.
class SliceableUniquePart : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    /// Target counts: the mesh's, the supports' and their sum (all 0 until first asked).
    struct NumTargets
    {
        long total = 0;
        long mesh = 0;
        long support = 0;
    };

    /// `transform` (may be null) is cloned; `part` must not be null.
    SliceableUniquePart(UniquePart const* part, MMTransform const* transform,
                        ITrevAMSliceable::Options const& options);
    ~SliceableUniquePart() override;
    SliceableUniquePart(SliceableUniquePart const&) = delete;
    SliceableUniquePart& operator=(SliceableUniquePart const&) = delete;

    /// Makes the mesh and support sliceables on first use, copies the options and the source
    /// properties into them.
    void _ValidateSliceables() const;
    /// The transform the mesh is sliced under (owned; null for none).
    MMTransform const* GetTransform() const { return m_transform.get(); }
    /// The worker copy (see ISliceable::CreateWorkerCopy) over the mesh sliceable's; null while the part's
    /// slice-data cache serves the run or with supports.
    std::shared_ptr<SliceableUniquePart> CreateWorkerCopyOfPart() const;

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// Ends the mesh and support sliceables over the same targets as their begin.
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override;
    /// The mesh's result. Errors of the mesh and of the supports reach the caller's context.
    bool _OnSliceContext(ContextSlice& context) const override;
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return CreateWorkerCopyOfPart();
    }

private:
    void _FindCachedStack(ContextSliceStack const& context) const;

    mutable CachedSliceStack* m_cachedStack = nullptr;
    UniquePart const* m_part;
    MStlBase const* m_mesh;
    std::unique_ptr<MMTransform> m_transform;
    mutable std::shared_ptr<SliceableStl> m_meshSliceable;
    mutable std::shared_ptr<ISliceableSupport> m_support;
    mutable NumTargets m_numTargets;
};

} // namespace TrevAM
