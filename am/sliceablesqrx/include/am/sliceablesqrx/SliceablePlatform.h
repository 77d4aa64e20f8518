#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <vector>

namespace TrevAM
{

class Platform;
class SliceablePartInstance;

/// All part instances of a platform sliced into one slice, in the platform's order. The platform and its
/// instances must outlive it. One thread at a time.
class SliceablePlatform : public ISliceable, public ITrevAMSliceable
{
public:
    SliceablePlatform(Platform const* platform, ITrevAMSliceable::Options const& options);
    ~SliceablePlatform() override;
    SliceablePlatform(SliceablePlatform const&) = delete;
    SliceablePlatform& operator=(SliceablePlatform const&) = delete;

    std::vector<std::shared_ptr<SliceablePartInstance>> const& GetInstances() const { return m_instances; }

protected:
    /// Fills the list: one part-instance sliceable per instance of the platform.
    void _CreateSliceableInstances();

    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// Every instance is sliced apart and added to the current slice. False when an instance fails; the
    /// instances' errors are appended to the context.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    Platform const* m_platform;
    std::vector<std::shared_ptr<SliceablePartInstance>> m_instances;
};

} // namespace TrevAM
