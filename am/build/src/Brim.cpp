// The brim: concentric clockwise loops around the footprint in the first layer.

#include "am/build/OperatorProcessing.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <stdexcept>

namespace FDMProcessing
{
namespace
{
/// Twice the signed area of a closed loop by the trapezoid rule: negative when it runs counter-clockwise.
double LoopArea(M2DSliceContour const& contour)
{
    double s = 0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    // The sum relies on the last point's `next` leading back to the first, so the contour must be
    // closed. The clockwise square (0,0), (0,2), (2,2), (2,0) gives 0 + 4 + 0 + 0 = 4; run the
    // other way it gives -4. The caller uses only the sign.
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        s += double(p->next->x - p->x) * double(p->y + p->next->y) * 0.5;
    return s;
}

bool RunsCounterClockwise(M2DSliceVectorBlock const& block)
{
    M2DSliceContourLayer contours;
    M2DSliceUtilities::ConvertVectorsToContours(block, contours);
    M2DSliceContour const* first = contours.GetFirstContour();
    // An empty block, an open path or a block with several loops has no single direction. It
    // counts as not counter-clockwise and so stays in the brim.
    if (first == nullptr || first->GetNextContour() != nullptr || !contours.GetIsClosed())
        return false;
    return LoopArea(*first) < 0;
}
} // namespace

// Needs `m_lowestSlice` to be set, since it is dereferenced unchecked. Besides filling
// `m_brimSlice` it widens the border of the lowest slice by the rings, so a step that reads that
// slice afterwards sees the footprint with its brim. When the brim does not run, both stay as they
// were.
void OperatorProcessing::_ProcessBrim()
{
    auto& strategy = m_project->m_strategy;
    M2DSlice& lowest = *m_project->m_lowestSlice;
    std::uint64_t const n = strategy.SupportAndRaft.Brim.Contours;
    if (!BrimRuns(strategy) || lowest.GetBorder().GetFirstContour() == nullptr || n < 1)
        return;

    GenericBuildParameters::ParametersHatching parameters;
    GenericBuildParametersFDM::CreateHatchParametersForBrim(parameters, strategy);
    std::int64_t const d = parameters.Borders.BorderOffset;
    std::int64_t const z = lowest.GetZArea().z;
    M2DSliceContourLayer working;
    // The offsets below change their layer in place, so they work on a copy of the footprint.
    working.Add(lowest.GetBorder());
    boost::shared_ptr<M2DSlice> rings(new M2DSlice(z));

    M2DSliceUtilities::M2dOffsetParameters const sharp =
        M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
    std::vector<std::vector<boost::shared_ptr<M2DSliceContourLayer>>> made(n);
    for (std::uint64_t k = 0; k < n; ++k)
    {
        // `working` keeps its offset from pass to pass: with d = 400 the passes start from the
        // footprint offset by 400, 800 and 1200.
        M2DSliceUtilities::Offset2D(working, long(-d), &sharp);
        M2DSliceUtilities::AdditionalBordersParameters borders;
        borders.count = 1;
        borders.spacing = d;
        std::vector<long> offsets;
        M2DSliceUtilities::MakeAdditionalBorders(working, borders, made[k], offsets);
        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorderAdditional);
        // Border indices count down from the inside out. With n = 3 the passes k = 0, 1, 2 get 2,
        // 1, 0, so the outermost ring has index 0.
        info.SetIndex(e2DSliceVectorTypeIndexBorder, std::int64_t(n - 1 - k));
        for (auto const& layer : made[k])
            M2DSliceUtilities::MergeTypeInfo(*layer, info, true, true);
    }
    {
        auto update = rings->GetBorderUpdate();
        // Walks the passes backwards, which puts the outermost ring first; the toolpath loop
        // further down keeps the same order.
        for (std::uint64_t k = n; k-- > 0;)
            for (auto const& layer : made[k])
                update->Add(*layer);
    }
    lowest.Add(*rings);
    {
        // Adding the rings leaves them overlapping the footprint, so the border is united into one
        // outline.
        auto update = lowest.GetBorderUpdate();
        M2DSliceUtilities::BooleanUnify(*update, 0, nullptr);
    }

    // Each ring gets its loop on its own: the border maker unites overlapping contours of one layer,
    // which would leave only the outermost ring.
    M2DSliceStack loops;
    M2DSlice* combined = loops.AddSlicePosition(long(z));
    for (std::uint64_t k = n; k-- > 0;)
        for (auto const& layer : made[k])
        {
            boost::shared_ptr<M2DSlice> ring(new M2DSlice(z));
            ring->GetBorderUpdate()->Add(*layer);
            Source2DSlicesVectorOfSlices source;
            source.GetVector().push_back(ring);
            M2DSliceStack one;
            M2DSliceStackPostProcess::Operator postProcess;
            postProcess.SetInput(&source);
            postProcess.SetOutputs({&one});
            postProcess.SetParameters(parameters);
            // A false result without an error text is not taken as a failure; the ring then
            // contributes whatever layer it produced, or none.
            if (!postProcess.Operate(nullptr) && !postProcess.GetLastError().empty())
                throw std::invalid_argument("brim toolpath: " + postProcess.GetLastError());
            if (one.GetNumSlices() > 0)
                combined->Add(*one.GetSlice(0), true);
        }

    boost::shared_ptr<M2DSlice> brim(new M2DSlice(z));
    if (loops.GetNumSlices() > 0)
    {
        M2DSlice* layer = loops.GetSlice(0);
        {
            auto update = layer->GetVectorsUpdate();
            M2DSliceVectorLayer& vectors = *update;
            for (M2DSliceVectorBlock* block = vectors.GetFirstBlock(); block != nullptr;)
            {
                // The successor is read before the block may be deleted. Unlinking comes before
                // the delete so that the layer's list never points to freed memory.
                M2DSliceVectorBlock* next = block->next;
                if (RunsCounterClockwise(*block))
                {
                    vectors.UnlinkBlock(block);
                    delete block;
                }
                block = next;
            }
        }
        brim->Add(*layer);
    }
    M2DSliceVectorTypeInfo head;
    // Strategy nozzles count from 1 and print heads from 0, so nozzle 2 becomes print head 1.
    head.SetIndex(e2DSliceVectorTypeIndexPrintHead,
                  PrintHead(strategy.SupportAndRaft.Brim.Extrusion.NozzleIndex));
    M2DSliceUtilities::MergeTypeInfo(*brim, head, true, true);
    m_project->m_brimSlice = brim;
}

} // namespace FDMProcessing
