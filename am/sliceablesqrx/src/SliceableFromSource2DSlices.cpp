/*
 * Serves slices that already exist in an ISource2DSlices, looking them up by z position instead of
 * cutting geometry.
 */
#include "am/sliceablesqrx/SliceableFromSource2DSlices.h"

#include "SliceableBox.h"
#include "slices/slicedata/ISource2DSlices.h"

namespace TrevAM
{

SliceableFromSource2DSlices::SliceableFromSource2DSlices(ISource2DSlices const* source,
                                                         ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_source(source)
{
}

void SliceableFromSource2DSlices::_Validate() const
{
    // The index is filled once, so slices that join the source later are not found. If two slices
    // share a z position, the later one wins.
    if (!m_indexByZ.empty() || m_source == nullptr)
        return;
    for (unsigned long i = 0; i < m_source->GetNumSlices(); ++i)
        m_indexByZ[m_source->GetSliceZPosition(i)] = i;
}

void SliceableFromSource2DSlices::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                                 std::int64_t& yMax, std::int64_t& zMin,
                                                 std::int64_t& zMax) const
{
    SliceableBox box;
    if (m_source != nullptr && m_source->GetNumSlices() > 0)
    {
        M2DSliceXYArea const area = m_source->GetXYArea();
        box.xMin = area.minX, box.xMax = area.maxX, box.yMin = area.minY, box.yMax = area.maxY;
        box.zMin = m_source->GetSliceZPosition(0);
        // Takes the first and last slice as the lowest and highest, which relies on the source
        // being ordered by ascending z.
        box.zMax = m_source->GetSliceZPosition(m_source->GetNumSlices() - 1);
    }
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

bool SliceableFromSource2DSlices::_OnSliceContext(ContextSlice& context) const
{
    _Validate();
    if (context.target == nullptr)
        return false;
    // Only an exact z match counts; there is no search for the nearest slice, and a miss returns
    // false with the target unchanged.
    auto const found = m_indexByZ.find(context.zArea.z);
    if (found == m_indexByZ.end())
        return false;
    boost::shared_ptr<M2DSlice const> slice = m_source->GetSlice(found->second);
    // A shared slice is copied unless it is the target itself. When the source has none to share,
    // it is asked to write into the target directly.
    if (slice != nullptr && slice.get() != context.target)
        *context.target = *slice;
    else if (slice == nullptr)
        m_source->GetSlice(*context.target, found->second);
    return true;
}

} // namespace TrevAM
