#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ISource2DSlices;
class M2DSliceStack;

namespace FDMProcessing
{
// The layers of `source` in a new stack, as M2DSliceStackUtilities::ConvertSourceToSliceStack gives them:
// the same parameters, properties and slices. While the layers' vectors and contour points together take
// at most `budget` bytes, they all stay in memory, so that the writer reading them right after does not
// read back what a moment before went to temporary files; a stack whose layers take more is one of the
// default caching, which writes the older layers out.
boost::shared_ptr<M2DSliceStack> ConvertLayersForWriting(ISource2DSlices const& source, std::uint64_t budget);
} // namespace FDMProcessing
