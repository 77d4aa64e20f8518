#pragma once
// The walk of the stack operators that split layers by their skins: the layer buffer is filled ahead of
// a batch, the batch's sub-areas are computed and handed out layer by layer, then the window moves on by
// the batch, all under the caching lock of the stacks involved.

#include "slices/processing/M2DSliceLocalBuffer.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackCaching.h"

#include "common/progress/ProgressReporters.h"

#include <cstdint>
#include <functional>
#include <string>

namespace M2DSliceStackSkinWalk
{
struct Walk
{
    ISource2DSlices const* input = nullptr;
    M2DSliceLocalBuffer* buffer = nullptr;
    M2DSliceStackCachingLock* lock = nullptr;
    TrevSDK::Common::IncrementalProgressReporter* reporter = nullptr;
    long ahead = 0; // positions kept filled beyond the batch (the up-skin layer count)
    long batch = 1; // positions handled at a time
};

// Hands every buffered input layer, in input order, to `layer`. Cancellation is checked before each layer;
// once it is seen nothing more is read or handed out and the result is false.
bool Run(Walk const& walk, std::function<void(M2DSliceAreaInfo const&)> const& layer);

// The slice of `stack` at the z of `area`, made with that z area when missing and emptied when present.
M2DSlice& EmptySliceAt(M2DSliceStack& stack, M2DSliceZArea const& area);

// Moves the contours of `contours` into the border of `slice`, each typed `type` alone (no indices, no
// flags).
void MoveTyped(M2DSliceContourLayer& contours, M2DSlice& slice, e2DSliceVectorType type);

// The rounded offset record with a rounding length of 0.001 mm in the internal units in force.
M2DSliceUtilities::M2dOffsetParameters FineRoundedOffsets();

// The largest skin layer count the stack operators accept: it sizes the buffer's window.
inline constexpr std::uint64_t MaxLayerCount = 1000;
// Throws std::invalid_argument "<where>: <what> <count> is above the limit of 1000".
void CheckLayerCount(char const* where, char const* what, std::uint64_t count);
} // namespace M2DSliceStackSkinWalk
