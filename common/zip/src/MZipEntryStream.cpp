#include "common/zip/MZipEntryStream.h"

#include "ExtractPlan.h"
#include "MZipArchiveImpl.h"
#include "ZipEntryDecoder.h"
#include "ZipReadAhead.h"
#include "common/string/StringConversion.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Stored bytes read per piece.
constexpr std::size_t kReadChunk = 64 * 1024;
// Entries with at least this much stored data are decompressed on a thread of their own, ahead of
// the sink; smaller ones are not worth the thread.
constexpr std::uint64_t kReadAheadSize = 1024 * 1024;

} // namespace

struct MZipEntryStream::_Impl
{
    ExtractPlan::Entry entry;
    ZipReadView view; // what minizip is shown of the archive, applied to the bytes read here too
    int file;         // the archive file, a descriptor of its own for this stream
    bool used = false;

    explicit _Impl(int fd) : file(fd) {}
    ~_Impl() { ::close(file); }
    _Impl(_Impl const&) = delete;
    _Impl& operator=(_Impl const&) = delete;
};

MZipEntryStream::MZipEntryStream(MZipArchive& archive, char const* name)
{
    std::string const detail = name == nullptr ? std::string() : StringConversion::ConvertUTF8ToTrevString(name);
    if (!archive._MakeFileCurrent(name))
        throw MZipArchiveError::MFileNotFound(detail);
    ExtractPlan::Entry entry;
    entry.name = detail;
    if (!ExtractPlan::ReadCurrent(archive._impl->read, entry))
        throw MZipArchiveError::MFileNotFound(detail);
    ExtractPlan::CheckSizes({entry}, MZipArchive::GetExtractionLimit());
    // The file minizip has open, so that the stream reads the same archive however its path changes.
    int const fd = ::fcntl(archive._impl->readContext.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw MZipArchiveError::MDeflate(detail);
    _impl = std::make_unique<_Impl>(fd);
    _impl->entry = std::move(entry);
    _impl->view = archive._impl->readContext.view;
}

MZipEntryStream::~MZipEntryStream() = default;

std::uint64_t MZipEntryStream::GetDeclaredSize() const
{
    return _impl->entry.uncompressedSize;
}

void MZipEntryStream::ReadAll(Sink const& sink)
{
    ExtractPlan::Entry const& entry = _impl->entry;
    if (_impl->used)
        throw MZipArchiveError::MDeflate(entry.name);
    _impl->used = true;
    try
    {
        bool taken = true;
        if (entry.compressedSize >= kReadAheadSize && std::thread::hardware_concurrency() > 1)
            taken = ZipReadAhead::Run([&](ZipReadAhead::Sink const& emit) { _Decode(emit); }, sink);
        else
            _Decode(sink);
        if (!taken)
            throw ZipEntryDecoder::Fault{false, "Error while decompressing"};
    }
    catch (ZipEntryDecoder::Fault const& fault)
    {
        if (fault.refused)
            throw MZipArchiveError::MRefused(fault.rule, entry.name);
        throw MZipArchiveError::MDeflate(entry.name);
    }
}

void MZipEntryStream::_Decode(Sink const& sink)
{
    ExtractPlan::Entry const& entry = _impl->entry;
    std::uint64_t budget = MZipArchive::GetExtractionLimit();
    ZipEntryDecoder::Sink const limited = [&](unsigned char const* data, std::size_t n) {
        if (n > budget)
            throw MZipArchiveError::MRefused(ExtractPlan::kOverLimit, entry.name);
        budget -= n;
        return sink(data, n);
    };
    ZipEntryDecoder decoder(entry.method, entry.uncompressedSize, entry.crc);
    std::vector<unsigned char> chunk(kReadChunk);
    std::uint64_t at = entry.dataStart;
    std::uint64_t left = entry.compressedSize;
    while (left > 0)
    {
        std::size_t const want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        ssize_t got = 0;
        do
            got = ::pread(_impl->file, chunk.data(), want, static_cast<off_t>(at));
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            throw ZipEntryDecoder::Fault{false, "Error while decompressing"}; // the archive ends early
        std::size_t const n = static_cast<std::size_t>(got);
        _impl->view.Apply(at, chunk.data(), n);
        decoder.Feed(chunk.data(), n, limited);
        at += n;
        left -= n;
    }
    decoder.Finish();
}
