#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMTransformMatrix.h"

class ISource2DSlices;
class ISliceContainer;

/// Heights and boxes of slice stacks, in internal units. Slice i of a source spans from its height z(i)
/// to the next slice's height; the last slice is as thick as the one below it, and a source with a single
/// slice has thickness 0.
namespace SliceStackUtils
{
/// Thickness of slice i (i < number of slices).
unsigned long GetSliceThickness(ISource2DSlices const& source, unsigned long i);
/// low = z(i), high = z(i) + thickness(i).
void GetSliceZRanges(long& low, long& high, ISource2DSlices const& source, unsigned long i);
/// The largest slice thickness of the container; 0 without slices.
unsigned long GetMaximalSliceThickness(ISliceContainer const& container);
/// Grows `box` by every contour point, vector end and free point of every slice, transformed, each
/// spanning its slice's height range. A container without slices adds nothing.
void GetSliceStackBoxTransformed(M3DBoundingBox<long>& box, ISliceContainer const& container, MMTransformMatrix const& transform);
} // namespace SliceStackUtils
