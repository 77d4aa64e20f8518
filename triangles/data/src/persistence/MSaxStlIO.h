#pragma once

// Shared steps of the mesh persisters: blob names, element values, bounded record reads and the storage
// the persisters read from and write to.

#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MStlBase;
class MStlCompactHybrid;
class MStlPoint;
class MSaxStlBase;

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
} // namespace TrevSDK::Common

namespace MSaxStlIO
{

// A read error of the mesh subtree (corrupt or hostile content).
[[noreturn]] void FailRead(std::string const& text);

// The prefix followed by the object's identifier as "0x" and lowercase hexadecimal digits after the
// prefix's own letters, e.g. BlobName("surfaces_0x", mesh).
std::string BlobName(char const* prefix, void const* object);

// A named blob; when the container refuses the name (a zip archive refuses a name used before), a blob
// with a name the writer makes. Null when the writer gives none at all. Owned by the writer.
ISAXBlobWrite* RequestBlob(MSAXWriter& writer, std::string const& name);

// Whole elements holding a flag ("true"/"false"), an unsigned number or a signed number in decimal.
bool WriteBool(MSAXWriter& writer, char const* tag, bool value);
bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value);
bool WriteSigned(MSAXWriter& writer, char const* tag, std::int64_t value);

// The current element's text without surrounding blanks.
std::string Text(MSAXReader& reader);
// Parses "true"/"1" or "false"/"0"; false (value unchanged) for anything else.
bool ReadBool(MSAXReader& reader, bool& value);
// Parses a whole decimal number; false (value unchanged) for an empty or malformed text.
bool ReadUnsigned(MSAXReader& reader, std::uint64_t& value);
bool ReadSigned(MSAXReader& reader, std::int64_t& value);
// The layout elements of a data element: for "DataType" whether its text is `dataType`, for "Dim" whether
// it is the number `dim`; empty for any other tag.
std::optional<bool> CheckLayout(std::string const& tag, MSAXReader& reader, char const* dataType,
                                std::int64_t dim);
// Reads the current "Count" element into `count`; an unreadable one is a read error
// ("<what>: unreadable "Count"").
void ReadCount(MSAXReader& reader, std::uint64_t& count, std::string const& what);
// CheckLayout, and for "Count" ReadCount answering true; empty for any other tag.
std::optional<bool> HandleDataHeader(std::string const& tag, MSAXReader& reader, char const* dataType,
                                     std::int64_t dim, std::uint64_t& count, std::string const& what);

// The blob stream of the current element ("Data"); a read error when the element refers to no blob.
MSAXStreamBinaryIn& BlobStream(MSAXReader& reader, char const* what);

// Reads `count` records of `perRecord` (1 to 3) 32-bit words in chunks and calls `onRecord(words)` for
// each; a false answer ends the reading early without error. The byte count the records need is checked
// against the blob's size before anything is read, and a blob that ends early is a read error: a corrupt
// count never allocates or loops beyond what the blob holds. `cancelled(done)` is asked before each chunk;
// the result is false exactly when it answered true.
template <class OnRecord, class Cancelled>
bool ReadRecords32(MSAXStreamBinaryIn& in, std::uint64_t count, int perRecord, char const* what,
                   OnRecord&& onRecord, Cancelled&& cancelled);

// A sink that writes 32-bit words to a blob stream in chunks and remembers short writes.
class Words32Out
{
public:
    explicit Words32Out(MSAXStreamBinaryOut* out) : _out(out) {}
    ~Words32Out() { Flush(); }
    Words32Out(Words32Out const&) = delete;
    Words32Out& operator=(Words32Out const&) = delete;

    void Put(std::uint32_t word)
    {
        _buffer[_used++] = word;
        if (_used == kChunk)
            Flush();
    }
    void Flush();
    // True while no write came up short (and a stream was given).
    bool IsGood() const { return _good; }

private:
    static constexpr int kChunk = 3 * 1024;
    MSAXStreamBinaryOut* _out;
    std::uint32_t _buffer[kChunk];
    int _used = 0;
    bool _good = true;
};

// The progress of one blob read: a reporter on a nested delegate of the owner (none without an owner
// or without a reporter there). Cancellation is asked through the owner.
class BlobProgress
{
public:
    BlobProgress(MSaxStlBase const* owner, MSAXStreamBinaryIn& in, std::uint64_t count);
    ~BlobProgress();
    BlobProgress(BlobProgress const&) = delete;
    BlobProgress& operator=(BlobProgress const&) = delete;
    // Publishes the records done so far; true when the read was cancelled.
    bool Cancelled(std::uint64_t done);
    // The counter at its end.
    void Finish();

private:
    MSaxStlBase const* _owner;
    std::unique_ptr<TrevSDK::Common::IncrementalProgressReporter> _reporter;
    std::uint64_t _count;
};

// The record number the mesh persister's point numbering gave the point; 0xFFFFFFFF for null and for a
// point without one.
std::uint32_t VertexNumber(MStlPoint const* point);

// The compact storage of the mesh when the mesh is in compact state, else null.
MStlCompactHybrid* Compact(MStlBase& mesh);
// Whether the mesh is in standard storage (else its geometry is reached through MStlHybrid).
bool IsStandard(MStlBase const& mesh);

// ---------------------------------------------------------------------------------------------------------

template <class OnRecord, class Cancelled>
bool ReadRecords32(MSAXStreamBinaryIn& in, std::uint64_t count, int perRecord, char const* what,
                   OnRecord&& onRecord, Cancelled&& cancelled)
{
    if (perRecord < 1 || perRecord > 3)
        FailRead(std::string(what) + ": unsupported record size");
    std::uint64_t const recordBytes = 4u * static_cast<std::uint64_t>(perRecord);
    std::int64_t const available = in.GetBlobSize();
    if (count > 0 && (available < 0 || count > static_cast<std::uint64_t>(available) / recordBytes))
        FailRead(std::string(what) + ": \"Count\" " + std::to_string(count) + " exceeds the " +
                 std::to_string(available) + " bytes of its data");
    constexpr std::uint64_t kChunkRecords = 4096;
    std::uint32_t words[kChunkRecords * 3];
    std::uint64_t done = 0;
    while (done < count)
    {
        if (cancelled(done))
            return false;
        std::uint64_t const n = std::min<std::uint64_t>(kChunkRecords, count - done);
        int const bytes = static_cast<int>(n * recordBytes);
        if (in.ReadBuffer(reinterpret_cast<char*>(words), bytes) != bytes)
            FailRead(std::string(what) + ": the data ends before record " + std::to_string(count));
        for (std::uint64_t r = 0; r < n; ++r)
            if (!onRecord(words + r * static_cast<std::uint64_t>(perRecord)))
                return true;
        done += n;
    }
    return true;
}

} // namespace MSaxStlIO
