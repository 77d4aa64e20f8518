#pragma once
// Small operations on contour layers that the Concept Laser slice processor runs on every layer.
// Coordinates are internal units.

#include "slices/slicedata/M2DSliceLayers.h"

class M2dBoolean;
class MMTransformMatrix;

// Removes, in one walk of as many steps as the contour has points, every point that lies within
// 0.0005 mm of the line through its neighbours and between them; a contour keeps at least 3 points.
void _ReduceBorderContour(M2DSliceContour& contour);
// _ReduceBorderContour on every contour of the layer.
void _ReduceBorder(M2DSliceContourLayer& layer);
// Replaces every point by its image under the matrix (or its inverse), translation applied, truncated
// toward zero.
void _TransformBorder(M2DSliceContourLayer& layer, MMTransformMatrix const& matrix, bool inverse);
// Feeds the closed edges of every contour of 3 or more points to the engine (and the one segment of a
// 2-point contour, flagged); false when the layer has no contours.
bool _AddToBoolean(M2DSliceContourLayer const& layer, M2dBoolean& engine);
// Appends a closed copy of every contour of from to to; with reverse the points run backwards and the
// outer flag is inverted.
void _Add(M2DSliceContourLayer const& from, M2DSliceContourLayer& to, bool reverse);
// The closed perimeter; 0 without points.
double _GetLengthOfContour(M2DSliceContour const& contour);
// Destroys every contour whose closed perimeter is less than minLength.
void _FilterOnLength(M2DSliceContourLayer& layer, double minLength);
