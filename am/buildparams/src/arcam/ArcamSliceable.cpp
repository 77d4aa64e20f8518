/*
 * Wraps another slice source and spreads each slice it makes over four targets, separating part
 * from support and borders from vectors and points. The constructor fixes the expected number of
 * targets, and both callbacks rely on the same order: four consecutive entries belong to one
 * wrapped slice. Errors of the wrapped source are passed on to the caller's context.
 */
#include "am/buildparams/arcam/ArcamSliceable.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceSplit.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ArcamBuildParameters
{

namespace
{
constexpr unsigned long kPositions = 4;
}

ArcamSliceable::ArcamSliceable(std::shared_ptr<ISliceable const> wrapped) : m_wrapped(std::move(wrapped))
{
    if (!m_wrapped)
        throw std::invalid_argument("The Arcam slice source needs a source to wrap");
    unsigned long const inner = m_wrapped->GetNumPreferredTargets();
    // Dividing the limit first detects an overflow before it happens; the unsigned product would
    // silently wrap to a small count.
    if (inner > std::numeric_limits<unsigned long>::max() / kPositions)
        throw std::overflow_error("The wrapped slice source asks for too many targets");
    m_numPreferredTargets = kPositions * inner;
}

void ArcamSliceable::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    // A wrong count is recorded but does not stop the setup; the loop conditions below keep the
    // index within the given targets.
    if (context.targets.size() != m_numPreferredTargets)
        context.errors.push_back("Arcam slice source: " + std::to_string(context.targets.size()) +
                                 " target stacks given, " + std::to_string(m_numPreferredTargets) + " expected");
    for (unsigned long k = 0; k < kPositions; ++k)
    {
        ContextSliceStack inner;
        inner.zAreaTypeInfo = context.zAreaTypeInfo;
        inner.zAreas = context.zAreas;
        // The wrapped source is set up once per position. If it wants 2 targets, 8 are expected,
        // and k = 1 passes on targets 1 and 5.
        for (std::size_t j = k; j < context.targets.size() && j < m_numPreferredTargets; j += kPositions)
            inner.targets.push_back(context.targets[j]);
        m_wrapped->CreateSliceStackBegin(inner);
        context.AppendErrors(inner);
    }
}

bool ArcamSliceable::_OnSliceContext(ContextSlice& context) const
{
    std::size_t const n = context.targets.size();
    // A single target receives the wrapped slice undivided.
    if (n <= 1)
        return m_wrapped->SliceContext(context);
    if (n != m_numPreferredTargets)
        return false;
    std::size_t const m = n / kPositions;
    std::vector<M2DSlice> temporary;
    // The vector is filled completely before addresses are taken from it, since growing it later
    // could move the slices and leave the pointers dangling.
    temporary.reserve(m);
    for (std::size_t i = 0; i < m; ++i)
        temporary.emplace_back(context.zArea);
    ContextSlice inner;
    inner.zArea = context.zArea;
    for (M2DSlice& slice : temporary)
        inner.targets.push_back(&slice);
    // The result is returned only at the end, so whatever was sliced before a failure is still
    // distributed.
    bool const result = m_wrapped->SliceContext(inner);
    context.AppendErrors(inner);

    M2DSliceUtilities::VectorTypeFilterBySupportFlag const bySupport;
    for (std::size_t i = 0; i < m; ++i)
    {
        std::vector<M2DSlice> split; // 0: support, 1: part
        M2DSliceUtilities::Split(temporary[i], split, bySupport, true);
        // Guarantees that both entries exist, so a missing side is copied as an empty slice.
        split.resize(2);
        M2DSlice& support = split[0];
        M2DSlice& part = split[1];
        {
            // For i = 1 the targets are 4 for part borders, 5 for support borders, 6 for support
            // vectors and 7 for part points. Part vectors and support points are not passed on.
            auto contours = part.GetBorderUpdate();
            context.targets[kPositions * i]->CopyBorderFrom(*contours, true);
        }
        {
            auto contours = support.GetBorderUpdate();
            context.targets[kPositions * i + 1]->CopyBorderFrom(*contours, true);
        }
        {
            auto vectors = support.GetVectorsUpdate();
            context.targets[kPositions * i + 2]->CopyVectorsFrom(*vectors, true);
        }
        {
            auto points = part.GetPointsUpdate();
            context.targets[kPositions * i + 3]->CopyPointsFrom(*points, true);
        }
    }
    return result;
}

} // namespace ArcamBuildParameters
