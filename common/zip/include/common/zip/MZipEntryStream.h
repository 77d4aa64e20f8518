#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MZipArchive;

/// The data of one entry of an archive open for reading, decompressed piece by
/// piece as it is handed on, without landing in a file. It keeps the rules of
/// MZipArchive::ExtractFile: an entry past 1 MiB that expands to more than 100
/// times its stored size, or one larger than GetExtractionLimit(), is refused
/// before any data; the data must end exactly at its declared size with its
/// declared CRC-32. Large entries are decompressed on a thread of their own a
/// few pieces ahead of the sink, which is always called on the reading thread.
/// The stream reads the archive file through a descriptor of its own (of the
/// file the archive has open), so the archive may open, read and extract other
/// entries while the stream is in use (from the reading thread). The archive must stay open while the stream is
/// used.
class MZipEntryStream
{
public:
    /// Takes each piece of data in order; answers false to stop the reading.
    using Sink = std::function<bool(unsigned char const*, std::size_t)>;

    /// Opens the entry `name` of `archive` (compared as MZipArchive::FileOpenRead
    /// does). Throws MZipArchiveError::MFileNotFound when it is missing, cannot be
    /// opened or is encrypted, MZipArchiveError::MDeflate when its compression
    /// method is not stored or deflated or the archive file cannot be reached,
    /// MZipArchiveError::MRefused when it breaks a size rule. Each names the entry.
    MZipEntryStream(MZipArchive& archive, char const* name);
    ~MZipEntryStream();
    MZipEntryStream(MZipEntryStream const&) = delete;
    MZipEntryStream& operator=(MZipEntryStream const&) = delete;

    /// The size the directory declares for the entry's data.
    std::uint64_t GetDeclaredSize() const;

    /// Hands all data of the entry to `sink`, once. Throws MZipArchiveError::MDeflate
    /// when the stored data is damaged or cut short, its CRC-32 does not match (found
    /// after the last piece was handed on) or the sink answers false;
    /// MZipArchiveError::MRefused when the data runs past or ends before its
    /// declared size. What the sink throws is passed on. A second call throws MDeflate.
    void ReadAll(Sink const& sink);

private:
    void _Decode(Sink const& sink);

    struct _Impl;
    std::unique_ptr<_Impl> _impl;
};
