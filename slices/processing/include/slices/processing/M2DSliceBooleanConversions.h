#pragma once
// Slice layers into the boolean graph and back: contours and vectors become graph lines carrying their
// per-point data or block index, and the classified lines are walked back out as contours or vectors.

#include "slices/boolean/M2dBoolean.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

namespace M2DSliceBooleanConversions
{
// How contours are added to a graph.
struct AddContourLayerOptions
{
    bool reverse = false;    // lines run against the contour's point order
    bool secondKind = false; // lines of the second kind: classified, but no boundary for the count
    bool asShell = true;     // register the contour's y range as a shell of the graph
    std::int64_t value = 0;  // value of every line; 0: the data pointer of the segment's start point
};

// The value of the connecting lines between vectors (not -1: a 32-bit all-ones word).
constexpr std::int64_t ConnectingLineValue = 4294967295LL;

// Adds one contour's lines: one per pair of consecutive distinct points (with the closing line of a
// closed contour). A contour without points adds nothing.
void AddContourLines(M2dBoolean& graph, M2DSliceContour const& contour, AddContourLayerOptions const& options);
// Adds every contour of the layer in list order.
void AddContourLayerLines(M2dBoolean& graph, M2DSliceContourLayer const& layer,
                          AddContourLayerOptions const& options);
// The same with line value 0.
void AddContourLayerLines(M2dBoolean& graph, M2DSliceContourLayer const& layer, bool reverse, bool secondKind,
                          bool asShell);

// Walks the graph's lines of the level of its first line into contours appended to `target` (emptied
// first with clearTarget). Open chains are kept with keepOpen; sameValue makes a chain follow lines of the
// same value. Each point takes its line's value as data pointer; the last point of an open chain has
// none. Outer flags follow the signed area (clockwise with y up is outer).
void MakeContourLayer(M2dBoolean& graph, M2DSliceContourLayer& target, bool keepOpen, bool sameValue,
                      bool clearTarget);
// Orders the lines around every point with three or more, then walks turning as far left as possible and
// never straight back while another way exists. The target is always emptied first; the last two
// switches have no effect.
void MakeContourLayerPreferLeft(M2dBoolean& graph, M2DSliceContourLayer& target, bool keepOpen, bool sameValue,
                                bool clearTarget);

// Adds every vector of every block as a second-kind line with its block's index as value, and joins each
// vector's start to the previous vector's end by a second-kind line of ConnectingLineValue.
void AddVectorLayerToBoolean(M2dBoolean* graph, M2DSliceVectorLayer const& layer);
// Refills the layer's blocks from the graph's lines (all but the connecting ones), block by block index,
// in the order of the line list.
void ExtractVectorLayerFromBoolean(M2dBoolean* graph, M2DSliceVectorLayer& layer);
} // namespace M2DSliceBooleanConversions
