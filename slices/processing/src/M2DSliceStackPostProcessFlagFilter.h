#pragma once
// Vector blocks of a finished layer kept or dropped by one flag of their type info; the post-processing
// operator uses it to swap a layer's skin-border blocks for separately made ones.

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

namespace M2DSliceStackPostProcess
{
// Deletes, through the slice's vector update (access and change hooks), every vector block whose type
// info's `flag` differs from `value`; the blocks whose flag equals `value` stay in their order.
void FilterSliceByFlag(M2DSlice& slice, e2DSliceVectorTypeFlag flag, bool value);
} // namespace M2DSliceStackPostProcess
