/*
 * Separates the skin regions of a slice stack, up-facing and down-facing together, from the rest
 * and writes the two parts to separate stacks. A local buffer classifies the areas, Run walks the
 * input, and the callback cleans the contours and combines them with boolean operations. Slices
 * close to z 0 are treated differently: there the down-skin counts as part of the rest. An
 * incomplete walk ends in an exception instead of a false result.
 */
#include "slices/processing/M2DSliceStackOperatorSplitTransitionArea.h"

#include "M2DSliceStackSkinWalk.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"

#include <limits>
#include <stdexcept>

namespace
{
constexpr char const* kName = "M2DSliceStackOperatorSplitTransitionArea";

// A cleaned copy of a layer: overlaps unified, points reduced, degenerate contours dropped.
void Cleaned(M2DSliceContourLayer const& in, M2DSliceContourLayer& out)
{
    M2DSliceUtilities::Offset2D(in, out, 0, nullptr);
}

// a x b, saturated to the 64-bit range.
std::int64_t SaturatedProduct(std::int64_t a, std::uint64_t b)
{
    constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    std::int64_t out = 0;
    // The range test comes first because a b above the signed maximum can't be converted for the
    // multiplication. On overflow the sign of a picks the limit: 2^62 x 4 gives the maximum, while
    // 50 x 4 is simply 200.
    if (b > std::uint64_t(maximum) || __builtin_mul_overflow(a, std::int64_t(b), &out))
        return a < 0 ? minimum : maximum;
    return out;
}
} // namespace

bool M2DSliceStackOperatorSplitTransitionArea::Operate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    using namespace M2DSliceStackSkinWalk;
    if (m_input == nullptr || m_outputRemaining == nullptr || m_outputTransition == nullptr)
        throw std::invalid_argument(std::string(kName) + ": the input and both output stacks must be set");
    Parameters const& a = m_parameters;
    CheckLayerCount(kName, "transitionLayers", a.transitionLayers);

    M2DSliceLocalBuffer::Parameters b;
    b.downSkinLayers = a.transitionLayers;
    b.upSkinLayers = a.transitionLayers;
    // Both tolerances are fixed at 100 internal units here and can't be set through the
    // parameters.
    b.downSkinTolerance = 100;
    b.upSkinTolerance = 100;

    M2DSliceStackCachingLock lock;
    lock.Add(m_outputRemaining);
    lock.Add(m_outputTransition);
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
        lock.Add(stack);
    long const n = long(lock.GetMaxAdvicedDataBuffer(3, 1));
    M2DSliceLocalBuffer buffer(b, static_cast<unsigned long>(n));
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "Trev2DSlices.M2DSliceStackOperatorSplitTransitionArea.Operate", m_input->GetSize(), true);

    // Height up to which down-skin is not split off, measured from z 0 and not from the first
    // slice. With a thickness of 50 and 4 layers it is 200: a slice at 200 still counts as bottom,
    // one at 250 does not.
    std::int64_t const bottom = SaturatedProduct(a.layerThickness, a.transitionLayers);
    Walk walk;
    walk.input = m_input;
    walk.buffer = &buffer;
    walk.lock = &lock;
    walk.reporter = &reporter;
    walk.ahead = long(a.transitionLayers);
    walk.batch = n;
    bool const complete = Run(walk, [&](M2DSliceAreaInfo const& info) {
        M2DSliceZArea const& area = info.GetInputSlice()->GetZArea();
        // down stays empty for a bottom slice, so the later union then yields the up-skin alone.
        M2DSliceContourLayer up, down, remaining;
        Cleaned(info.GetContourLayer(M2DSliceAreaInfo::UpSkinHatchArea), up);
        if (area.z > bottom)
        {
            Cleaned(info.GetContourLayer(M2DSliceAreaInfo::Core), remaining);
            Cleaned(info.GetContourLayer(M2DSliceAreaInfo::DownSkinHatchArea), down);
        }
        else
        {
            // Near the bottom the down-skin is no transition: it stays with the rest.
            M2DSliceContourLayer core, downSkin;
            Cleaned(info.GetContourLayer(M2DSliceAreaInfo::Core), core);
            Cleaned(info.GetContourLayer(M2DSliceAreaInfo::DownSkinHatchArea), downSkin);
            M2DSliceUtilities::BooleanUnite(core, downSkin, remaining);
            // An area can be down-skin and up-skin at once. Taking the up-skin out after the union
            // keeps such an area in the transition only, so the two outputs don't share it.
            M2DSliceUtilities::BooleanSubtract(remaining, up, remaining);
        }
        M2DSliceUtilities::BooleanUnify(remaining, 0, nullptr);
        M2DSliceUtilities::BooleanUnify(up, 0, nullptr);
        M2DSliceUtilities::BooleanUnify(down, 0, nullptr);
        M2DSliceContourLayer transition;
        M2DSliceUtilities::BooleanUnite(up, down, transition);
        MoveTyped(remaining, EmptySliceAt(*m_outputRemaining, area), e2DSliceVectorTypeBorder);
        MoveTyped(transition, EmptySliceAt(*m_outputTransition, area), e2DSliceVectorTypeBorder);
    });
    if (!complete)
        throw std::runtime_error("Transition area creation aborted");
    return true;
}
