#pragma once

#include "slices/slicedata/M2DSliceStack.h"

#include <list>

// The slice stacks that the first pass of a two-pass project read queues, in reading order, for the
// second pass to fill. Shared by every reader of one file (see QRXFileContextRead); not locked.
class M2DSliceStackReferenceQueue : public std::list<M2DSliceStackReference>
{
};
