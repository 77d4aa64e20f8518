// Reads the input as an MTT layer file (code 51, plain or compressed): whole through
// M2DSliceContainerIO::ReadContainer and again layer by layer, last to first, through the lazy
// M2DSliceContainerIterator.
#include "FuzzSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "slices/slicedata/M2DSliceStack.h"

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.mtt");
    {
        M2DSliceContainerIO io(51);
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        io.ReadContainer(stack, path, true);
    }
    M2DSliceContainerIterator layers(path, 51, true, 4096, true);
    for (unsigned long i = layers.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        layers.GetSlice(slice, i);
    }
    return 0;
}
