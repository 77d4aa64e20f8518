// The stack of the layers handed to the G-code writer.

#include "GcodeLayerStack.h"

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackSettings.h"

namespace FDMProcessing
{
namespace
{
// A stack without layers that takes over source's parameters and properties.
boost::shared_ptr<M2DSliceStack> EmptyStack(ISource2DSlices const& source, e2DSliceStackCachingType caching)
{
    boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack(caching));
    M2DSliceStackUtilities::CopySourceSettings(source, *stack);
    return stack;
}

std::uint64_t DataBytes(M2DSlice const& slice)
{
    return slice.GetVectorsComponent().GetData().GetNumVectorsTotal() * sizeof(M2DSliceVector) +
           slice.GetBorderComponent().GetData().GetNumPointsTotal() * sizeof(M2DSliceContourPoint);
}
} // namespace

boost::shared_ptr<M2DSliceStack> ConvertLayersForWriting(ISource2DSlices const& source, std::uint64_t budget)
{
    boost::shared_ptr<M2DSliceStack> stack = EmptyStack(source, e2DSliceStackCachingNoTempFiles);
    bool inMemory = true;
    std::uint64_t bytes = 0;
    source.StartGettingSlices();
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        M2DSlice s;
        source.GetSlice(s, i);
        if (inMemory && (bytes += DataBytes(s)) > budget)
        {
            // Too large to keep: the layers so far move to a stack of the default caching.
            boost::shared_ptr<M2DSliceStack> cached =
                EmptyStack(source, M2DSliceStack::GetDefaultCachingStrategy());
            for (unsigned long j = 0; j < stack->GetNumSlices(); ++j)
            {
                M2DSlice* kept = stack->GetSlice(j);
                cached->AddSlicePosition(kept->GetZArea())->Add(*kept, true);
            }
            stack = cached;
            inMemory = false;
        }
        stack->AddSlicePosition(s.GetZArea())->Add(s, true);
    }
    source.StopGettingSlices();
    return stack;
}
} // namespace FDMProcessing
