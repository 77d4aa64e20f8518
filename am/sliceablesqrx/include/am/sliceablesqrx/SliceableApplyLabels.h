#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>

namespace TrevAM
{

/// Combines the slices of a part (the source) with its labels sliced apart: raised labels are united
/// into the border, engraved ones cut out, solid ones added as separate contours. The labels sliceable
/// is driven through its options (`labels.*`), which this sliceable changes while slicing and leaves at
/// the last setting. Borrowed sliceables and options must outlive it.
class SliceableApplyLabels : public ISliceable, public ITrevAMSliceable
{
public:
    explicit SliceableApplyLabels(ITrevAMSliceable::Options const& options);
    ~SliceableApplyLabels() override;

    /// Shares the source.
    void SetSource(std::shared_ptr<ISliceable const>& source);
    /// Borrows the source and drops a shared one.
    void SetSource(ISliceable const* source);
    /// Shares (or borrows) the labels sliceable and stores its options (not owned).
    void SetSourceLabels(std::shared_ptr<ISliceable const>& labels, ITrevAMSliceable* labelOptions);
    void SetSourceLabels(ISliceable const* labels, ITrevAMSliceable* labelOptions);

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// False, nothing sliced, without label options or without a source and labels sliceable.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::shared_ptr<ISliceable const> m_sharedSource;
    ISliceable const* m_source = nullptr;
    std::shared_ptr<ISliceable const> m_sharedLabels;
    ISliceable const* m_labels = nullptr;
    ITrevAMSliceable* m_labelOptions = nullptr;
};

} // namespace TrevAM
