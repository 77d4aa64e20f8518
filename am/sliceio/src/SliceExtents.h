#pragma once

#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace LayerFileSupport
{
// Whether measuring the slice's extent only reads the slice and fills its own cache: a slice of a stack that
// keeps everything in memory, with all its data at hand (none to be read from a temporary file or an
// initial source, which are not for several threads). Such a slice stays in memory while it is held.
bool CanMeasureApart(M2DSlice const& slice);

// Fills the extent cache of each slice (each one CanMeasureApart) on worker threads, as many as the thread
// settings allow; a slice given twice is measured once.
void MeasureExtents(std::vector<boost::shared_ptr<M2DSlice const>> const& slices);
} // namespace LayerFileSupport
