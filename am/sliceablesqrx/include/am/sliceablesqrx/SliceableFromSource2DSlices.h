#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/ISliceable.h"

#include <cstdint>
#include <map>

class ISource2DSlices;

namespace TrevAM
{

/// Drives a source of ready slices like a sliceable: a slice call at a z copies the source's slice of
/// exactly that z (the last of several at one z). The source is not owned and must outlive it.
class SliceableFromSource2DSlices : public ISliceable, public ITrevAMSliceable
{
public:
    SliceableFromSource2DSlices(ISource2DSlices const* source, ITrevAMSliceable::Options const& options);

protected:
    unsigned long _GetNumPreferredTargets() const override { return 1; }
    /// x and y from the source's XY area, z from its first and last slice; the empty box for a source
    /// without slices.
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    /// False, the context unchanged, when there is no current slice or the source has no slice at
    /// exactly the z area's z.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _Validate() const;

    ISource2DSlices const* m_source;
    mutable std::map<std::int64_t, unsigned long> m_indexByZ;
};

} // namespace TrevAM
