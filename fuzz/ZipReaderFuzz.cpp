// Opens the input as a zip archive (either signature form): lists it, opens and reads every entry (at
// most 1 MiB each) and extracts the whole archive under a low extraction limit.
#include "FuzzSupport.h"
#include "common/zip/MZipArchive.h"

#include <vector>

namespace
{

// Checked before each read, not after: sixteen full chunks of 65536 bytes land exactly on 1048576,
// while short reads can carry the total past it by less than one chunk.
constexpr unsigned long kReadCap = 1 << 20;

FuzzScratch const gScratch;

void ReadEveryEntry(MZipArchive& archive)
{
    std::vector<unsigned char> chunk(64 * 1024);
    std::vector<MZipArchive::MZipFileInfo> const directory = archive.GetDirectory();
    for (unsigned long index = 0; index < directory.size(); ++index)
    {
        MZipArchive::MZipFileInfo info;
        archive.GetFileInfo(index, info);
        // The try sits inside the loop, so an entry refused with MGeneric costs only itself and
        // the next index is still read; another exception type ends the run.
        try
        {
            MZipFile file = archive.FileOpenRead(directory[index].name.c_str());
            unsigned long total = 0;
            while (total < kReadCap)
            {
                unsigned long const got = archive.FileExtractBuffer(file, chunk.data(), chunk.size());
                if (got == 0)
                    break;
                total += got;
            }
            // Reached after a zero-length read or at the cap, so the query also meets entries with
            // data left.
            archive.FileIsEndOfFile(file);
            archive.FileCloseRead(file);
        }
        catch (MZipArchiveError::MGeneric const&)
        {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // A static initialiser runs once per process, so the 4 MiB limit is set before the first
    // archive opens and not again for later inputs.
    static bool const limited = [] {
        MZipArchive::SetExtractionLimit(4 << 20);
        return true;
    }();
    (void)limited;
    std::string const path = gScratch.WriteInput(data, size, "input.zip");
    std::string const out = gScratch.Path("out");
    MZipArchive archive(false);
    if (!archive.OpenArchiveRead(path.c_str()))
        return 0;
    ReadEveryEntry(archive);
    try
    {
        std::vector<std::string> extracted;
        archive.ExtractFiles(extracted, out.c_str(), false);
    }
    catch (MZipArchiveError::MGeneric const&)
    {
    }
    // Runs after a refused extraction too, so partial output does not reach the next input; the
    // error_code overload reports failure without throwing.
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    return 0;
}
