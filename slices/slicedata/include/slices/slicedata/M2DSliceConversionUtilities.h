#pragma once

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStartingPoints.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

// Vectors into contours, contours tidied and restarted, vector blocks split into continuous runs, and the
// runs of a closed contour lengthened past (or stopped short of) their closing point.
namespace M2DSliceUtilities
{
// Options of SplitInPolylineVectorBlocks.
struct OptionsPolylineToVectorBlocks
{
    // The largest distance (internal units) from the end of one vector to the start of the next at which
    // both stay in one block.
    long maxGap = 0;
};

// Appends to the layer one contour per chain of the block's vectors (a vector whose start differs from
// the end of the one before starts a new chain). Each contour gets a copy of the block's type info; a
// chain that returns to its start becomes a closed contour without the repeated point, any other chain
// an open one. An empty block adds nothing. Throws std::bad_alloc.
void ConvertVectorsToContours(M2DSliceVectorBlock const& block, M2DSliceContourLayer& layer);
// The same for every block of the vector layer, first to last; chains never run across blocks.
void ConvertVectorsToContours(M2DSliceVectorLayer const& vectors, M2DSliceContourLayer& layer);

// Lengthens (overlap > 0) or shortens (overlap < 0) the run of the block's vectors from index `first` on,
// which belongs to the closed `contour`, by |overlap| internal units (at most 20000, 2 mm): a positive
// overlap appends copies of the run's first vectors (the last one cut to length), a negative one removes
// or cuts vectors from the end. An open contour or overlap 0 leaves the block unchanged.
void AdjustVectorsForContourOverlap(M2DSliceContour const& contour, M2DSliceVectorBlock& block,
                                    unsigned long first, long overlap);

// Removes every point that equals its predecessor in the ring, so that afterwards no point equals its
// predecessor; a contour whose points all coincide (also one of a single point) ends up empty.
void RemoveEqualPoints(M2DSliceContour& contour);
// The same for every contour of the layer.
void RemoveEqualPoints(M2DSliceContourLayer& layer);

// Makes the point the calculator chooses the contour's first point (open contours too); the ring and its
// direction stay. A calculator that answers null (an empty contour) changes nothing.
void SetContourOptimalStartingPoint(M2DSliceContour& contour,
                                    boost::shared_ptr<IContourStartingPointCalculator> calculator);
// The same for every closed contour of the layer, first to last; open contours keep their first point.
void SetContourOptimalStartingPoints(M2DSliceContourLayer& layer,
                                     boost::shared_ptr<IContourStartingPointCalculator> calculator);

// Splits every block of the layer at every gap wider than options.maxGap: the pieces after the first go
// into new blocks (copies of the block's type info) linked right after it, in order.
// Throws std::bad_alloc.
void SplitInPolylineVectorBlocks(M2DSliceVectorLayer& layer, OptionsPolylineToVectorBlocks const& options);
} // namespace M2DSliceUtilities
