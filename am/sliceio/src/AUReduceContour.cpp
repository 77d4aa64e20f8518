/*
 * Specializes AU::ReduceContour for M2DSliceContour by handing both arguments straight to
 * ReduceContourWalk.
 */
#include "am/sliceio/AUReduceContour.h"

#include "slices/boolean/ReduceContourWalk.h"

template <> bool AU::ReduceContour<M2DSliceContour>(M2DSliceContour& contour, long maxLength)
{
    return ReduceContourWalk(contour, maxLength);
}
