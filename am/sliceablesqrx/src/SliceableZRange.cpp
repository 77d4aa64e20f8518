/*
 * Narrows the z extremes that another sliceable reports. Slicing itself is passed on without a
 * check of the height, so the range works only through callers that keep to the extremes.
 */
#include "am/sliceablesqrx/SliceableZRange.h"

#include "SliceableBox.h"

#include <algorithm>

namespace TrevAM
{

SliceableZRange::SliceableZRange(ISliceable const* source) : m_source(source) {}

// Members are initialised in the order of their declaration, so m_shared has to be declared before
// m_source.
SliceableZRange::SliceableZRange(std::shared_ptr<ISliceable const> source)
    : m_shared(std::move(source)), m_source(m_shared.get())
{
}

void SliceableZRange::SetRange(std::int64_t minimum, std::int64_t maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void SliceableZRange::SetRange(std::int64_t height)
{
    SliceableBox box;
    if (m_source != nullptr)
        box.Widen(*m_source);
    // The height counts from the source's lowest z: a source starting at 1000 with height 5000
    // ends at 6000. The lower limit stays.
    m_max = box.zMin + height;
}

void SliceableZRange::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                     std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    SliceableBox box;
    if (m_source != nullptr)
        box.Widen(*m_source);
    box.zMin = std::max(box.zMin, m_min);
    box.zMax = std::min(box.zMax, m_max);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

bool SliceableZRange::_OnSliceContext(ContextSlice& context) const
{
    return m_source != nullptr && m_source->SliceContext(context);
}

} // namespace TrevAM
