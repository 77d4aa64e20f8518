/*
 * Turns the point chains of slice contours into runs of vectors, one per contour edge, and gathers
 * the runs in vector blocks. For a whole layer, a block takes in further contours as long as
 * merging is on and the type info stays equal. The context is shared state: the layer function
 * sets its start point anew for each contour, and the single conversion then reads it together
 * with the options.
 */
#include "slices/slicedata/M2DSliceContoursToVectors.h"

#include "slices/slicedata/M2DSliceConversionUtilities.h"

namespace M2DSliceUtilities
{
void ConvertContourToVectors(M2DSliceContour const& contour, M2DSliceVectorBlock& block,
                             ContextContoursToVectors& context)
{
    std::uint64_t const points = contour.GetNumPoints();
    if (points == 0)
        return;
    block.SetTypeInfo(contour.GetTypeInfo());
    if (context.options.innerContour && !contour.IsOuter())
        block.GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsInnerContour, true);

    std::size_t const firstVector = block.size();
    // A closed contour also gets the edge from its last point back to the start: four points give
    // four vectors when closed, three when open.
    std::uint64_t const count = contour.IsClosed() ? points : points - 1;
    block.resize(firstVector + count);

    NextPointFunctor successors;
    INextPointFunctor* walker = &successors;
    // Open contours stay with the local functor even if the context brings its own.
    if (context.nextPoint && contour.IsClosed())
        walker = context.nextPoint.get();
    walker->OnNewContour(&contour);

    M2DSliceContourPoint const* p = context.startPoint != nullptr ? context.startPoint : contour.GetFirstPoint();
    if (!contour.IsClosed())
        p = walker->CorrectStartPointOpenContour(p, contour.IsOuter());
    for (std::uint64_t i = 0; i < count; ++i)
    {
        M2DSliceContourPoint const* q = walker->GetNextPoint(p);
        block[firstVector + i] = M2DSliceVector(p->x, p->y, q->x, q->y);
        p = q;
    }
    AdjustVectorsForContourOverlap(contour, block, firstVector, context.options.overlap);
}

void AddContoursToVectorLayer(M2DSliceContourLayer const& layer, M2DSliceVectorLayer& vectors,
                              ContextContoursToVectors& context)
{
    M2DSliceVectorBlock* current = nullptr;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceVectorTypeInfo info = c->GetTypeInfo();
        // ConvertContourToVectors puts this flag on the block too, so the comparison below needs
        // it; otherwise inner contours would not match each other's blocks.
        if (context.options.innerContour && !c->IsOuter())
            info.SetFlag(e2DSliceVectorTypeFlagIsInnerContour, true);
        if (current == nullptr || !context.options.mergeBlocks || info != current->GetTypeInfo())
        {
            current = vectors.AddNewBlock();
            current->SetTypeInfo(c->GetTypeInfo());
        }
        context.startPoint = (c->IsClosed() && context.startPoints) ? context.startPoints->FindOptimalStartingPoint(*c)
                                                                    : c->GetFirstPoint();
        ConvertContourToVectors(*c, *current, context);
        // True for a contour without points, a lone open point or a run used up by a negative
        // overlap. The reset makes the next contour open a new block instead of writing to the
        // deleted one.
        if (current->empty())
        {
            vectors.UnlinkBlock(current);
            delete current;
            current = nullptr;
        }
    }
}

void ConvertContourToVectors(M2DSliceContour const& contour, M2DSliceVectorBlock& block)
{
    ContextContoursToVectors context;
    ConvertContourToVectors(contour, block, context);
}

void AddContoursToVectorLayer(M2DSliceContourLayer const& layer, M2DSliceVectorLayer& vectors)
{
    ContextContoursToVectors context;
    AddContoursToVectorLayer(layer, vectors, context);
}
} // namespace M2DSliceUtilities
