/*
 * Fills the extent caches of slices on several threads. CanMeasureApart is the test a slice has to
 * pass first, as MeasureExtents does not check its slices itself. MeasureExtents reduces the list
 * to distinct slices and cuts it into contiguous parts, and _Measure runs over each part, so one
 * slice is measured by one thread.
 */
#include "SliceExtents.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/RunParts.h"

#include "slices/slicedata/M2DSliceStackCaching.h"

#include <algorithm>
#include <typeinfo>

namespace
{
// Fewer slices than this per thread cost more in threads than they save.
constexpr std::size_t SlicesPerThread = 64;
constexpr unsigned MaxThreads = 8;

bool _DataAtHand(M2DSlice const& slice)
{
    return slice.GetBorderComponent().IsDataValid() && slice.GetVectorsComponent().IsDataValid() &&
           slice.GetPointsComponent().IsDataValid() && slice.GetAreasComponent().IsDataValid();
}

void _Measure(std::vector<M2DSlice const*> const& slices, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        slices[i]->GetXYArea();
}
} // namespace

namespace LayerFileSupport
{
bool CanMeasureApart(M2DSlice const& slice)
{
    // The exact type is compared, so a class derived from M2DSliceStackSlice is refused too; the
    // cast below relies on this.
    if (typeid(slice) != typeid(M2DSliceStackSlice))
        return false;
    auto const& held = static_cast<M2DSliceStackSlice const&>(slice);
    I2DSliceStackCachingStrategy const* strategy = held.GetCachingStrategy();
    bool const inMemory =
        strategy == nullptr || typeid(*strategy) == typeid(M2DSliceStackCachingStrategyNoTempFiles);
    return inMemory && (!held.HasInitialSource() || held.IsTakenFromSource()) && _DataAtHand(slice);
}

void MeasureExtents(std::vector<boost::shared_ptr<M2DSlice const>> const& given)
{
    std::vector<M2DSlice const*> slices;
    slices.reserve(given.size());
    for (auto const& slice : given)
        slices.push_back(slice.get());
    // Sorting by address puts equal pointers side by side, which std::unique needs to drop them.
    std::sort(slices.begin(), slices.end());
    slices.erase(std::unique(slices.begin(), slices.end()), slices.end());
    unsigned const threads =
        TrevSDK::Common::Threads::AllowedThreads(slices.size(), SlicesPerThread, MaxThreads);
    // The last part takes the remainder: 200 slices on 3 threads give 0 to 66, 66 to 132 and 132
    // to 200.
    std::size_t const step = slices.size() / threads;
    TrevSDK::Common::Threads::RunParts(threads, [&](unsigned t) {
        _Measure(slices, t * step, t + 1 == threads ? slices.size() : (t + 1) * step);
    });
}
} // namespace LayerFileSupport
