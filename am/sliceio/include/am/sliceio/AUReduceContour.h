#pragma once

#include "slices/slicedata/M2DSliceContour.h"

namespace AU
{
// Removes needless points of one contour in place: repeated points and points closer than 0.0005 mm to
// their chord (the walk of the boolean library's contour reduction). maxLength -1: no length limit.
// Removed points go back to the contour's pool. Always true.
template <class Contour> bool ReduceContour(Contour& contour, long maxLength);
template <> bool ReduceContour<M2DSliceContour>(M2DSliceContour& contour, long maxLength);
} // namespace AU
