#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

namespace TrevAM
{

class PartInstance;
class SliceableUniquePart;

/// The sliceable of one part instance: its unique part under the instance's placement. It writes
/// "ModelIndex" and "GuidPartInstance" onto every target stack and tags what it produces as slice
/// border with the model index. The instance must outlive it. One thread at a time.
class SliceablePartInstance : public ISliceable, public ITrevAMSliceable
{
public:
    /// The model index starts as the instance's "ModelIndex" property (0 without one).
    SliceablePartInstance(PartInstance const* instance, ITrevAMSliceable::Options const& options);
    ~SliceablePartInstance() override;
    SliceablePartInstance(SliceablePartInstance const&) = delete;
    SliceablePartInstance& operator=(SliceablePartInstance const&) = delete;

    /// Stores the index and sets it as the model index of the type info.
    void SetModelIndex(long index);
    long GetModelIndex() const { return m_modelIndex; }
    PartInstance const* GetPartInstance() const { return m_instance; }

    /// Makes the unique-part sliceable on first use; copies the options into it.
    void _CreateSliceable() const;

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// The unique part's stack end.
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override;
    bool _OnSliceContext(ContextSlice& context) const override;
    /// A copy over the unique part's worker copy, with this one's model index and type info.
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override;

private:
    PartInstance const* m_instance;
    mutable std::shared_ptr<SliceableUniquePart> m_inner;
    mutable M2DSliceVectorTypeInfo m_typeInfo;
    long m_modelIndex = 0;
};

} // namespace TrevAM
