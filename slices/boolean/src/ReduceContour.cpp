/*
 * Passes the contour and length limit on to ReduceContourWalk unchanged.
 */
#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/ReduceContourWalk.h"

bool AU::ReduceContour(MLongBorderContour& c, long maxLength)
{
    return ReduceContourWalk(c, maxLength);
}
