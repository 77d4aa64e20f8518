#pragma once

#include "slices/slicedata/M2DSliceZArea.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ISliceable;
class M2DSliceStack;

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
}

// Cuts any sliceable into target slice stacks: one slice per z area of the sliceable's height (or of a
// chosen z range) in every target, filled by the sliceable one z area at a time, with progress and
// cancellation. The operator keeps no result and can run again with other settings. With several
// threads, each cuts a run of neighbouring z areas through a worker copy of the sliceable, and the
// slices go into the targets in z order: the stacks do not depend on the thread count.
class MOperatorCreateSliceStack
{
public:
    MOperatorCreateSliceStack() = default;

    // The target list becomes exactly this one stack (not owned).
    void SetTarget(M2DSliceStack* target);
    // The target list becomes a copy of the given list (stacks not owned).
    void SetTargets(std::vector<M2DSliceStack*> const& targets);
    std::vector<M2DSliceStack*> const& GetTargets() const { return targets; }
    // Narrows the slicing to [smaller, larger] of the pair; equal values change nothing.
    void SetZRange(std::pair<std::int64_t, std::int64_t> const& range);

    // Slices the sliceable into the targets. False when the sliceable refuses its pre-slice check (no
    // stack is touched), true otherwise. Throws std::invalid_argument, before anything is touched, without
    // a sliceable or a target, for a thickness below 1 or for a progress format with other conversions
    // than one string and two unsigned 64-bit counts (%s, %lu or %llu, and %%); throws
    // std::runtime_error("Slicing aborted") when the delegate cancels (slices made so far stay).
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);

    // The progress line for z area `index` (1-based) of `count` as the format gives it. Throws
    // std::invalid_argument for a format that does not take exactly the documented arguments.
    static std::string FormatProgress(std::string const& format, std::uint64_t index, std::uint64_t count);

    ISliceable const* sliceable = nullptr;       // not owned; must outlive Operate
    M2DSliceZAreaTypeInfo zAreaTypeInfo;         // kind of the z areas (thickness >= 1 before Operate)
    std::string progressFormat;                  // one line per z area on standard output when not empty
    unsigned int threads = 1;                    // at most this many threads cut (0 counts as 1; 4 at most)
    bool hasZRange = false;
    std::int64_t zRangeMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t zRangeMax = std::numeric_limits<std::int64_t>::max();

private:
    // Fills the targets' slice of every z area, one after another on this thread.
    void _SliceHere(std::vector<M2DSliceZArea> const& zAreas,
                    TrevSDK::Common::IncrementalProgressReporter& reporter);
    // Fills them on several threads; false (nothing touched) when the z areas are too few or the
    // sliceable gives no worker copies.
    bool _SliceOnWorkers(std::vector<M2DSliceZArea> const& zAreas,
                         TrevSDK::Common::IncrementalProgressReporter& reporter);
    // The progress line of z area `index` (1-based) on standard output, when a format is set.
    void _PrintProgress(std::size_t index, std::size_t count) const;

    std::vector<M2DSliceStack*> targets;
};
