#pragma once

#include "slices/slicer/ISliceable.h"

#include <cstdint>
#include <memory>

namespace TrevAM
{

/// Limits another sliceable to a z range: its extremes are clipped in z, so that the slicing operator,
/// which takes its z areas from the extremes, slices only that range. The source is neither begun nor
/// ended. A borrowed source must outlive it.
class SliceableZRange : public ISliceable
{
public:
    explicit SliceableZRange(ISliceable const* source);
    /// Keeps the source alive.
    explicit SliceableZRange(std::shared_ptr<ISliceable const> source);

    /// The range in internal units; by default -2147483648 to 2147483647.
    void SetRange(std::int64_t minimum, std::int64_t maximum);
    void SetRangeMin(std::int64_t minimum) { m_min = minimum; }
    void SetRangeMax(std::int64_t maximum) { m_max = maximum; }
    /// The range maximum becomes the source's z minimum plus `height`; the minimum stays.
    void SetRange(std::int64_t height);
    std::int64_t GetRangeMin() const { return m_min; }
    std::int64_t GetRangeMax() const { return m_max; }

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    /// The source's result; the range is not consulted here.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::shared_ptr<ISliceable const> m_shared;
    ISliceable const* m_source;
    std::int64_t m_min = -2147483648LL;
    std::int64_t m_max = 2147483647;
};

} // namespace TrevAM
