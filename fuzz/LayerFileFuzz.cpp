// Reads the input as a layer file. The first byte picks the reader (its value modulo 6), the rest is the
// file: 0 CLI long form (code 0), 1 CLI short form (code 35), 2 SLC (code 4), 3 SLI (code 3), 4 CLF (code
// 49), each read whole through M2DSliceContainerIO::ReadContainer and again layer by layer through the lazy
// M2DSliceContainerIterator; 5 the compressed layer-file container, restored under a 16 MiB cap.
#include "FuzzSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIODecompressor.h"
#include "common/filesystem/MFile.h"
#include "slices/slicedata/M2DSliceStack.h"

namespace
{

FuzzScratch const gScratch;

// The file-type codes of the layer formats, in the order of the reader byte.
unsigned short const kCodes[] = {0, 35, 4, 3, 49};
constexpr std::size_t kReaders = sizeof(kCodes) / sizeof(kCodes[0]) + 1;

void ReadLayerFile(unsigned short code, std::string const& path)
{
    {
        M2DSliceContainerIO io(code);
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        io.ReadContainer(stack, path, true);
    }
    M2DSliceContainerIterator layers(path, code, true, 4096, true);
    for (unsigned long i = layers.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        layers.GetSlice(slice, i);
    }
}

void RestoreContainer(std::string const& path)
{
    MFile container;
    if (!container.OPEN_READ(path.c_str()))
        std::abort();
    M2DRestoredLayerFile restored;
    restored.Restore(container, 16ull << 20);
    container.CLOSE();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t const reader = data[0] % kReaders;
    std::string const path = gScratch.WriteInput(data + 1, size - 1, "input.layers");
    if (reader < kReaders - 1)
        ReadLayerFile(kCodes[reader], path);
    else
        RestoreContainer(path);
    return 0;
}
