// Reads the input as a wza layer file (code 54): whole through M2DSliceContainerIO::ReadContainer and again
// layer by layer, last to first, through the lazy M2DSliceContainerIterator; then once more with its last 32
// bytes replaced by the digest of the bytes before them, so that mutations reach the records.
#include "FuzzSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "fileio/crypto/MD5.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <sstream>

namespace
{
FuzzScratch const gScratch;

void ReadBothWays(std::string const& path)
{
    {
        M2DSliceContainerIO io(54);
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        io.ReadContainer(stack, path, true);
    }
    M2DSliceContainerIterator layers(path, 54, true, 4096, true);
    for (unsigned long i = layers.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        layers.GetSlice(slice, i);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    ReadBothWays(gScratch.WriteInput(data, size, "input.wza"));
    if (size < 32)
        return 0;
    std::string bytes(reinterpret_cast<char const*>(data), size);
    std::istringstream body(bytes.substr(0, size - 32));
    bytes.replace(size - 32, 32, TrevSDK::FileIO::Crypto::MD5(body));
    ReadBothWays(gScratch.WriteInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), size, "digested.wza"));
    return 0;
}
