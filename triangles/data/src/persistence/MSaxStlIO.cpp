/*
 * Supplies the steps the mesh persisters share: small values as text, header checks, blob access,
 * chunked word output and read progress. The plain value readers answer false for malformed text
 * and leave the decision to the caller, while FailRead throws and so ends the read.
 * HandleDataHeader builds on ReadCount and CheckLayout, and its empty answer means the tag belongs
 * to someone else, not that it failed.
 */
#include "persistence/MSaxStlIO.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"

#include "fileio/sax/SAXUtilities.h"

#include "common/progress/ProgressReporters.h"

#include <charconv>
#include <cstdio>

namespace MSaxStlIO
{

void FailRead(std::string const& text)
{
    throw TrevSDK::FileIO::MSAXError::MGenericRead("Mesh: " + text, 0);
}

std::string BlobName(char const* prefix, void const* object)
{
    // The buffer has room to spare: a 64-bit value needs at most 16 digits and the terminator. The
    // name comes from the address, so it is distinct only among objects alive at the same time and
    // changes between runs.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
    return std::string(prefix) + digits;
}

ISAXBlobWrite* RequestBlob(MSAXWriter& writer, std::string const& name)
{
    ISAXBlobWrite* blob = writer.GetBlob(name);
    return blob != nullptr ? blob : writer.GetBlob();
}

bool WriteBool(MSAXWriter& writer, char const* tag, bool value)
{
    return TrevSAXUtilities::WriteFlagElement(writer, tag, value);
}

bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value)
{
    return writer.WriteValue(tag, std::to_string(value));
}

bool WriteSigned(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    return writer.WriteValue(tag, std::to_string(value));
}

std::string Text(MSAXReader& reader) { return TrevSAXUtilities::TrimmedElementText(reader); }

bool ReadBool(MSAXReader& reader, bool& value) { return TrevSAXUtilities::ReadFlagElement(reader, value); }

namespace
{
template <class T> bool ParseWhole(std::string const& text, T& value)
{
    if (text.empty())
        return false;
    T parsed{};
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Both tests are needed. "12x" parses as 12 but stops at the x, and a number too large for T
    // sets the error. "-1" fails for unsigned types. The caller's value is assigned only after
    // both pass.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}
} // namespace

bool ReadUnsigned(MSAXReader& reader, std::uint64_t& value)
{
    return ParseWhole(Text(reader), value);
}

bool ReadSigned(MSAXReader& reader, std::int64_t& value)
{
    return ParseWhole(Text(reader), value);
}

std::optional<bool> CheckLayout(std::string const& tag, MSAXReader& reader, char const* dataType,
                                std::int64_t dim)
{
    if (tag == "DataType")
        return Text(reader) == dataType;
    if (tag == "Dim")
    {
        std::int64_t value = 0;
        // For an expected 3, the text "3" answers true; "4" and "3.0" answer false, the latter
        // because parsing stops at the point.
        return ReadSigned(reader, value) && value == dim;
    }
    return std::nullopt;
}

void ReadCount(MSAXReader& reader, std::uint64_t& count, std::string const& what)
{
    if (!ReadUnsigned(reader, count))
        FailRead(what + ": unreadable \"Count\"");
}

std::optional<bool> HandleDataHeader(std::string const& tag, MSAXReader& reader, char const* dataType,
                                     std::int64_t dim, std::uint64_t& count, std::string const& what)
{
    if (tag == "Count")
    {
        ReadCount(reader, count, what);
        return true;
    }
    return CheckLayout(tag, reader, dataType, dim);
}

std::uint32_t VertexNumber(MStlPoint const* point)
{
    if (point == nullptr || point->GetOwnerKind() != MStlPoint::OWNER_SEQUENCE_NUMBER)
        return 0xFFFFFFFFu;
    // The cast keeps the low 32 bits, so a number must stay below 0xFFFFFFFF to differ from the
    // answer for a point without one.
    return static_cast<std::uint32_t>(point->_GetOwnerValue());
}

MSAXStreamBinaryIn& BlobStream(MSAXReader& reader, char const* what)
{
    ISAXBlobRead* blob = nullptr;
    // The tests run left to right, each guarding the next. The return below relies on FailRead
    // never coming back.
    if (!reader.ReadValue(blob) || blob == nullptr || blob->GetInputStream() == nullptr)
        FailRead(std::string(what) + ": \"Data\" refers to no blob");
    return *blob->GetInputStream();
}

// Call this before IsGood: words still buffered have not been tested, and the destructor's flush
// comes too late to ask about.
void Words32Out::Flush()
{
    if (_used == 0)
        return;
    int const bytes = _used * 4;
    if (_out == nullptr || _out->WriteBuffer(reinterpret_cast<char const*>(_buffer), bytes) != bytes)
        _good = false;
    // Reset even after a short write, so the words are dropped and Put cannot run past the buffer.
    _used = 0;
}

BlobProgress::BlobProgress(MSaxStlBase const* owner, MSAXStreamBinaryIn& in, std::uint64_t count)
    : _owner(owner), _count(count)
{
    if (_owner == nullptr)
        return;
    // The delegate is requested with the blob's size in bytes, while the reporter counts records.
    auto delegate = _owner->_CreateBlobDelegate(static_cast<double>(in.GetBlobSize()));
    if (delegate)
        _reporter = std::make_unique<TrevSDK::Common::IncrementalProgressReporter>(delegate, "", count, true);
}

// Defined here because unique_ptr needs the complete reporter type, which the header only
// declares.
BlobProgress::~BlobProgress() = default;

// As the callback of ReadRecords32 with 10000 records, this sees 0, 4096 and 8192 but not the
// total; Finish sets that.
bool BlobProgress::Cancelled(std::uint64_t done)
{
    if (_reporter)
    {
        if (_reporter->IsCancelled())
            return true;
        *_reporter = done;
    }
    return _owner != nullptr && _owner->IsCancelled();
}

void BlobProgress::Finish()
{
    if (_reporter)
        *_reporter = _count;
}

MStlCompactHybrid* Compact(MStlBase& mesh)
{
    // The state is tested before the compact storage is touched. Null does not imply standard
    // storage, so use IsStandard for that question.
    return mesh.GetHybrid().GetState() == MStlHybrid::Compact ? &mesh.GetHybrid().GetCompact() : nullptr;
}

bool IsStandard(MStlBase const& mesh)
{
    return mesh.GetHybrid().GetState() == MStlHybrid::Standard;
}

} // namespace MSaxStlIO
