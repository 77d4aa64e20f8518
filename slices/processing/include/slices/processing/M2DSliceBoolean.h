#pragma once
// Booleans of slice layers: union, intersection and difference of contour layers, normalisation of one
// layer, trimming of contours, vectors and points by a contour layer, and point-in-area tests of many
// points at once. Outer contours run clockwise with y up; results are written in that orientation, and
// every point keeps the data pointer of the input point its segment started at.

#include "math/mathcore/MMPoint2d.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <vector>

namespace M2DSliceUtilities
{
// Options of the contour-layer booleans. A null pointer means the defaults.
struct M2DBooleanOptions
{
    bool keepMirrorLines = false; // areas touching along an edge stay apart instead of merging
    bool reduceResult = true;     // reduce the result with the default tolerance (drops degenerate contours)
};

// Replaces the layer by the outline of the area covered more than `level` times (0: the union of all its
// contours). The mirror option is not applied. True.
bool BooleanUnify(M2DSliceContourLayer& layer, long level, M2DBooleanOptions* options = nullptr);
// Replaces the layer by its union outline with every vertex on integer coordinates; no reduction. True.
bool BooleanRemoveSelfIntersections(M2DSliceContourLayer& layer);
// With keepMirrorLines the graph keeps the lines that connect the areas, laid in full in pieces of 5 mm
// across the layers' extent; when they would need more than 2^20 pieces (two areas some 2.6e10 units
// apart, nearer with many areas at different heights) the two-layer booleans below refuse: an error
// naming the span is logged and they return false with the result untouched.
//
// result = a ∪ b. result may be a or b. True unless refused.
bool BooleanUnite(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b, M2DSliceContourLayer& result,
                  M2DBooleanOptions* options = nullptr);
// result = a ∩ b; emptied when a or b has no points. Inputs are expected unified. True unless refused.
bool BooleanIntersect(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                      M2DSliceContourLayer& result, M2DBooleanOptions* options = nullptr);
// result = a \ b; emptied when a has no points. True unless refused.
bool BooleanSubtract(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b,
                     M2DSliceContourLayer& result, M2DBooleanOptions* options = nullptr);
// result = the pieces of a's contours inside (or outside) the area of b, open or closed. Unchanged when a
// has no points. True.
bool BooleanTrim(M2DSliceContourLayer const& a, M2DSliceContourLayer const& b, M2DSliceContourLayer& result,
                 bool inside);
// result = the pieces of the vectors inside (or outside) b, block by block (blocks keep their order and
// type; a block may end empty). result may be the input. All blocks of result go when there are no
// vectors. True.
bool BooleanTrim(M2DSliceVectorLayer const& vectors, M2DSliceContourLayer const& b,
                 M2DSliceVectorLayer& result, bool inside);
// result = the points strictly inside b, block by block; `removed` += the points dropped (on a line of b
// or outside; it starts at 0). Nothing happens without points; without points in b, result loses all its
// blocks and `removed` is not touched. True.
bool BooleanTrim(M2DSlicePointLayer const& points, M2DSliceContourLayer const& b, M2DSlicePointLayer& result,
                 int& removed);
// inside[i] = point i lies inside the area of the layer (a point on its outline counts as inside, as a
// ray from it keeps the outline's lines); true when all do. False with `inside`
// untouched when the layer has no points; an empty point list gives an empty `inside` and true.
bool DeterminePointPositions(M2DSliceContourLayer const& layer, std::vector<MMPoint2d<long>> const& points,
                             std::vector<bool>& inside);
} // namespace M2DSliceUtilities
