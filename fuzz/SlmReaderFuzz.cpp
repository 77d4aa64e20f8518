// Reads the input as an SLM layer file (code 47, plain or compressed): whole through
// M2DSliceContainerIO::ReadContainer and again layer by layer, last to first, through the lazy
// M2DSliceContainerIterator. The input is also parsed as the material database of an SLM writer.
#include "FuzzSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_slm.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <boost/property_tree/ptree.hpp>

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.slm");
    {
        M2DSliceContainerIO io(47);
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        io.ReadContainer(stack, path, true);
    }
    M2DSliceContainerIterator layers(path, 47, true, 4096, true);
    for (unsigned long i = layers.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        layers.GetSlice(slice, i);
    }
    boost::property_tree::ptree tree;
    std::string error;
    M2DSliceIO_slm::_ParseMaterialDatabase(std::string(reinterpret_cast<char const*>(data), size), tree,
                                           error);
    return 0;
}
