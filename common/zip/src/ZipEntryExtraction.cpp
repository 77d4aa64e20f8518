/*
 * Extracts one planned entry into the staging area. Folders are only created; for a file, Stage
 * moves minizip to the entry, reads its stored bytes raw and feeds them to a ZipEntryDecoder,
 * whose sink charges the shared budget and writes to the staged file. Decoder faults are turned
 * into archive errors that carry the entry's name.
 */
#include "ZipEntryExtraction.h"

#include "ExtractTarget.h"
#include "ZipEntryDecoder.h"
#include "common/zip/MZipArchiveError.h"

#include <vector>

namespace ZipEntryExtraction
{
namespace
{

// Stored bytes moved per read.
constexpr unsigned kCopyChunk = 64 * 1024;

// Closes minizip's current entry when dropped.
class _OpenEntry
{
public:
    explicit _OpenEntry(unzFile file) : _file(file) {}
    ~_OpenEntry() { unzCloseCurrentFile(_file); }
    _OpenEntry(_OpenEntry const&) = delete;
    _OpenEntry& operator=(_OpenEntry const&) = delete;

private:
    unzFile _file;
};

} // namespace

bool Stage(unzFile file, ExtractPlan::Entry const& entry, ExtractStaging& staging, std::uint64_t& budget)
{
    if (entry.folder)
        return staging.MakeFolder(entry.target);
    staging.MakeParentFolders(entry.target);

    unz64_file_pos position = entry.position;
    int method = 0;
    int level = 0;
    // The last argument asks for raw reading: minizip hands over the bytes as stored, and
    // inflating and the CRC check are left to the decoder.
    if (unzGoToFilePos64(file, &position) != UNZ_OK ||
        unzOpenCurrentFile2(file, &method, &level, 1) != UNZ_OK)
        throw MZipArchiveError::MFileNotFound(entry.name);
    // Created only after the open succeeded, so the entry is closed on every later way out,
    // exceptions included.
    _OpenEntry const open(file);
    ExtractTarget::PendingFile* target = staging.Stage(entry.target, entry.name);
    if (target == nullptr)
        throw MZipArchiveError::MDeflate(entry.name);

    ZipEntryDecoder::Sink const sink = [&](unsigned char const* data, std::size_t n) {
        // Checked before subtracting, since the unsigned budget would wrap. With 100 left, a piece
        // of 60 leaves 40 and a second piece of 60 is refused unwritten.
        if (n > budget)
            throw MZipArchiveError::MRefused(ExtractPlan::kOverLimit, entry.name);
        budget -= n;
        return target->Write(data, n);
    };
    try
    {
        ZipEntryDecoder decoder(method, entry.uncompressedSize, entry.crc);
        std::vector<unsigned char> chunk(kCopyChunk);
        std::uint64_t left = entry.compressedSize;
        while (left > 0)
        {
            int const got = unzReadCurrentFile(file, chunk.data(), kCopyChunk);
            if (got <= 0)
                throw ZipEntryDecoder::Fault{false, "Error while decompressing"}; // the archive ends early
            // Never feeds more than the planned compressed size: of 70000 bytes, a full first read
            // takes 65536 and leaves at most 4464 for the next.
            std::size_t const n = std::min<std::uint64_t>(static_cast<std::uint64_t>(got), left);
            decoder.Feed(chunk.data(), n, sink);
            left -= n;
        }
        decoder.Finish();
    }
    catch (ZipEntryDecoder::Fault const& fault)
    {
        if (fault.refused)
            throw MZipArchiveError::MRefused(fault.rule, entry.name);
        throw MZipArchiveError::MDeflate(entry.name);
    }
    if (!target->Close())
        throw MZipArchiveError::MDeflate(entry.name);
    return true;
}

} // namespace ZipEntryExtraction
