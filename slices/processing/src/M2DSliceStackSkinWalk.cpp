/*
 * Slides a window over a sequence of slices for work on one layer that also needs the layers after
 * it. Run pulls slices through Reading, lets the buffer derive the areas and passes the valid
 * layers of each batch to a callback. The other functions share no state with it: they prepare an
 * output slice, type contours, build offset settings and check a count.
 */
#include "M2DSliceStackSkinWalk.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"

#include <stdexcept>

namespace M2DSliceStackSkinWalk
{
namespace
{
// Unlocks the caching lock when a batch ends, also through an exception.
class BatchLock
{
public:
    explicit BatchLock(M2DSliceStackCachingLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~BatchLock() { m_lock.Unlock(); }
    BatchLock(BatchLock const&) = delete;
    BatchLock& operator=(BatchLock const&) = delete;

private:
    M2DSliceStackCachingLock& m_lock;
};

class Reading
{
public:
    // The count is taken once and bounds all later reads. Once constructed, the object ends the
    // reading on every way out of Run: end of input, cancellation or exception.
    explicit Reading(ISource2DSlices const& input) : m_input(input), m_count(input.GetNumSlices())
    {
        m_input.StartGettingSlices();
    }
    ~Reading() { m_input.StopGettingSlices(); }
    Reading(Reading const&) = delete;
    Reading& operator=(Reading const&) = delete;

    // The next input slice, or an empty pointer once the input is exhausted.
    boost::shared_ptr<M2DSlice const> Next()
    {
        return m_next < m_count ? m_input.GetSlice(m_next++) : boost::shared_ptr<M2DSlice const>();
    }

private:
    ISource2DSlices const& m_input;
    unsigned long m_count;
    unsigned long m_next = 0;
};
} // namespace

bool Run(Walk const& walk, std::function<void(M2DSliceAreaInfo const&)> const& layer)
{
    M2DSliceLocalBuffer& buffer = *walk.buffer;
    Reading reading(*walk.input);
    // Must be at least 1: with 0 the window would never move and the loop below would not end.
    long const n = walk.batch;
    for (long p = 0; p < walk.ahead + n; ++p)
    {
        buffer.SetInputSlice(reading.Next(), p);
        buffer.OnLayerReady(p);
        buffer.CalculateRoughSkinAreas(p);
    }
    for (;;)
    {
        M2DSliceAreaInfo const* first = buffer.GetAreaInfo(0);
        if (first == nullptr || !first->IsInputSliceValid())
            return true;
        BatchLock lock(*walk.lock);
        // Sub-areas of the whole batch are computed before the first callback runs.
        for (long k = 0; k < n; ++k)
            if (buffer.IsInputSliceValid(k))
                buffer.CalculateSubAreas(k);
        for (long k = 0; k < n; ++k)
        {
            if (walk.reporter->IsCancelled())
                return false;
            if (M2DSliceAreaInfo const* info = buffer.GetAreaInfo(k);
                info != nullptr && info->IsInputSliceValid())
                layer(*info);
        }
        // Shifting n times frees the last n positions, which are then refilled. With ahead 1,
        // batch 2 and five slices, the window holds 0 1 2, then 2 3 4, then 4 and two empty
        // positions.
        for (long k = 0; k < n; ++k)
            buffer.Shift();
        for (long m = 0; m < n; ++m)
            buffer.SetInputSlice(reading.Next(), walk.ahead + m);
        for (long m = 0; m < n; ++m)
        {
            buffer.OnLayerReady(walk.ahead + m);
            ++*walk.reporter;
        }
        for (long m = 0; m < n; ++m)
            buffer.CalculateRoughSkinAreas(walk.ahead + m);
    }
}

M2DSlice& EmptySliceAt(M2DSliceStack& stack, M2DSliceZArea const& area)
{
    M2DSlice* slice = stack.GetSliceAtPosition(area.z);
    if (slice == nullptr)
        return *stack.AddSlicePosition(area);
    M2DSlice empty(area);
    // Overwrites the slice in place, so pointers to it stay valid.
    slice->CopyFrom(empty, true);
    return *slice;
}

void MoveTyped(M2DSliceContourLayer& contours, M2DSlice& slice, e2DSliceVectorType type)
{
    M2DSliceVectorTypeInfo const info(type);
    // Replaces the whole type record, and must come before the contours leave the layer.
    for (M2DSliceContour* c = contours.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->GetTypeInfo() = info;
    slice.GetBorderUpdate()->Add(contours, true);
}

M2DSliceUtilities::M2dOffsetParameters FineRoundedOffsets()
{
    M2DSliceUtilities::M2dOffsetParameters p = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    p.roundingLength = M2DSliceStackPostProcess::MmToUnits(0.001);
    return p;
}

void CheckLayerCount(char const* where, char const* what, std::uint64_t count)
{
    // A count of 1000 passes and 1001 throws; a negative value converted to this unsigned type is
    // huge and throws too.
    if (count > MaxLayerCount)
        throw std::invalid_argument(std::string(where) + ": " + what + " " + std::to_string(count) +
                                    " is above the limit of " + std::to_string(MaxLayerCount));
}
} // namespace M2DSliceStackSkinWalk
