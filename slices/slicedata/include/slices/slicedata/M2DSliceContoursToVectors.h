#pragma once

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStartingPoints.h"

#include <boost/shared_ptr.hpp>

// Contours as runs of vectors, one per edge, for machines that scan vectors: started at a chosen point,
// walked in a chosen direction, with an overlap or a gap at the closing point.
namespace M2DSliceUtilities
{
// How contours become vectors. Set up by the caller and lent to the calls, which change only the start
// point.
struct ContextContoursToVectors
{
    struct Options
    {
        long overlap = 0;          // internal units the vectors of a closed contour run past (>0) or stop
                                   // short of (<0) the closing point
        bool mergeBlocks = true;   // consecutive contours with equal type info share one vector block
        bool innerContour = false; // the vectors of a contour that is not outer get the flag IsInnerContour
    };

    Options options;
    boost::shared_ptr<INextPointFunctor> nextPoint;                 // walk along closed contours; empty:
                                                                    // successor order
    boost::shared_ptr<IContourStartingPointCalculator> startPoints; // first point of closed contours;
                                                                    // empty: the contour's first point
    M2DSliceContourPoint const* startPoint = nullptr;               // where the current contour is entered
};

// Appends the vectors of one contour to the block (N for a closed contour of N points, N - 1 for an open
// one) and gives the block the contour's type info (with IsInnerContour where the context asks). The
// context's start point must be null or a point of the contour. A contour without points adds nothing.
// Throws std::bad_alloc.
void ConvertContourToVectors(M2DSliceContour const& contour, M2DSliceVectorBlock& block,
                             ContextContoursToVectors& context);
// Appends the vectors of every contour of the layer to the vector layer, in new blocks or (mergeBlocks)
// in the block of the contour before when the type infos are equal; a block left without vectors is
// removed again. Closed contours start where the context's calculator says. Throws std::bad_alloc.
void AddContoursToVectorLayer(M2DSliceContourLayer const& layer, M2DSliceVectorLayer& vectors,
                              ContextContoursToVectors& context);
// The two conversions with a default context (no overlap, successor order, first points).
void ConvertContourToVectors(M2DSliceContour const& contour, M2DSliceVectorBlock& block);
void AddContoursToVectorLayer(M2DSliceContourLayer const& layer, M2DSliceVectorLayer& vectors);
} // namespace M2DSliceUtilities
