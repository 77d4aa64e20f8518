// Reads the input as a BLT layer program (code 53, plain or encrypted): whole through
// M2DSliceContainerIO::ReadContainer and again layer by layer, last to first, through the lazy
// M2DSliceContainerIterator. A first byte of 1 enciphers the rest as chunks behind the marker first, so that
// mutations of the text reach the reader of the encrypted form too.
#include "FuzzSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "fileio/crypto/AES128ECB.h"
#include "slices/slicedata/M2DSliceStack.h"

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<char const*>(data + 1), size - 1);
    if (data[0] == 1)
    {
        bytes.resize((bytes.size() + 255) / 256 * 256, ' ');
        TrevSDK::FileIO::Crypto::AES128ECB const cipher(M2DSliceIO_bltlc().GetKey());
        cipher.Encrypt(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
        bytes.insert(0, M2DSliceIO_bltlc::ENCRYPTED_GUID);
    }
    std::string const path =
        gScratch.WriteInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size(), "input.blt");
    {
        M2DSliceContainerIO io(53);
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        io.ReadContainer(stack, path, true);
    }
    M2DSliceContainerIterator layers(path, 53, true, 4096, true);
    for (unsigned long i = layers.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        layers.GetSlice(slice, i);
    }
    return 0;
}
