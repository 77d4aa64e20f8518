/*
 * Splits input slices into three output stacks: the core goes to the volume stack, and down-facing
 * and up-facing skin go to a stack each. Operate copies its parameters into a local buffer,
 * registers the stacks with a caching lock and hands both to Run, which calls back with the area
 * info of a slice. The callback offsets, types and stores the three areas.
 */
#include "slices/processing/M2DSliceStackOperatorSplitSkinfillAreas.h"

#include "M2DSliceStackSkinWalk.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"

#include <stdexcept>

namespace
{
constexpr char const* kName = "M2DSliceStackOperatorSplitSkinfillAreas";
}

M2DSliceStackOperatorSplitSkinfillAreas::Parameters::Parameters()
    : downskinTolerance(M2DSliceStackPostProcess::MmToUnits(0.25)),
      upskinTolerance(M2DSliceStackPostProcess::MmToUnits(0.25))
{
}

bool M2DSliceStackOperatorSplitSkinfillAreas::Operate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    using namespace M2DSliceStackSkinWalk;
    if (m_input == nullptr || m_outputVolume == nullptr || m_outputDownskin == nullptr ||
        m_outputUpskin == nullptr)
        throw std::invalid_argument(std::string(kName) +
                                    ": the input and the three output stacks must be set");
    Parameters const& a = m_parameters;
    CheckLayerCount(kName, "downskinLayers", a.downskinLayers);
    CheckLayerCount(kName, "upskinLayers", a.upskinLayers);

    M2DSliceLocalBuffer::Parameters b;
    b.downSkinLayers = a.downskinLayers;
    b.upSkinLayers = a.upskinLayers;
    b.downSkinOverlap = a.downskinOverlap;
    b.upSkinOverlap = a.upskinOverlap;
    b.downSkinPenetration = a.downskinPenetration;
    b.downSkinTolerance = a.downskinTolerance;
    b.upSkinPenetration = a.upskinPenetration;
    b.upSkinTolerance = a.upskinTolerance;

    M2DSliceStackCachingLock lock;
    lock.Add(m_outputVolume);
    lock.Add(m_outputDownskin);
    lock.Add(m_outputUpskin);
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
        lock.Add(stack);
    // The batch size is asked for once all stacks are registered with the lock. The same number
    // sizes the buffer and becomes walk.batch, so change the two together.
    long const n = long(lock.GetMaxAdvicedDataBuffer(3, 1));
    M2DSliceLocalBuffer buffer(b, static_cast<unsigned long>(n));
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "Trev2DSlices.M2DSliceStackOperatorSplitSkinfillAreas.Operate", m_input->GetSize(), true);

    auto const offsets = FineRoundedOffsets();
    auto result = [&](M2DSliceAreaInfo const& info, M2DSliceAreaInfo::EContourLayer kind, std::int64_t offset,
                      e2DSliceVectorType type, M2DSliceStack& output) {
        // The info is read-only and Offset2D works in place, so the offset runs on a copy. An
        // offset of 0 skips the call and keeps the contours as the buffer gave them.
        M2DSliceContourLayer area(info.GetContourLayer(kind));
        if (offset != 0)
            M2DSliceUtilities::Offset2D(area, long(offset), &offsets);
        MoveTyped(area, EmptySliceAt(output, info.GetInputSlice()->GetZArea()), type);
    };
    Walk walk;
    walk.input = m_input;
    walk.buffer = &buffer;
    walk.lock = &lock;
    walk.reporter = &reporter;
    // Up-skin depends on the slices above, so the walk needs that many slices beyond the current
    // one: with 3 layers, slice 10 needs slices 11 to 13.
    walk.ahead = long(a.upskinLayers);
    walk.batch = n;
    return Run(walk, [&](M2DSliceAreaInfo const& info) {
        result(info, M2DSliceAreaInfo::Core, a.volumeOffset, e2DSliceVectorTypeBorder, *m_outputVolume);
        result(info, M2DSliceAreaInfo::DownSkinHatchArea, a.downskinOffset, e2DSliceVectorTypeBorderDown,
               *m_outputDownskin);
        result(info, M2DSliceAreaInfo::UpSkinHatchArea, a.upskinOffset, e2DSliceVectorTypeBorderUp,
               *m_outputUpskin);
    });
}
