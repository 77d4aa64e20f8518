#include "SaxSupport.h"

#include "common/logging/Logging.h"
#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXUtilities.h"

#include <limits>

namespace SliceSax
{
void FormatError(std::string const& what) { throw TrevSDK::FileIO::MSAXError::MGenericRead("Slice data: " + what, 0); }

void LogWriteFailure(std::string const& what)
{
    TrevSDK::Common::Logging::GetLogger("slices.slicedata")
        .Warning(TrevSDK::Common::Logging::LogMessage("slice data not stored: ") << what);
}

std::string Text(MSAXReader& reader) { return TrevSAXUtilities::TrimmedElementText(reader); }

bool ReadBool(MSAXReader& reader, bool& value) { return TrevSAXUtilities::ReadFlagElement(reader, value); }

bool WriteNumber(MSAXWriter& writer, char const* tag, long long value)
{
    return writer.WriteValue(tag, std::to_string(value));
}
bool WriteBool(MSAXWriter& writer, char const* tag, bool value)
{
    return TrevSAXUtilities::WriteFlagElement(writer, tag, value);
}

char const* NameOrNull(std::string const& name) { return name.empty() ? nullptr : name.c_str(); }

bool WriteCoordinates(MSAXWriter& writer, char const* tag, int dim, int perEntry, std::vector<std::int64_t> const& values,
                      std::string const& blobName)
{
    std::string bytes;
    bytes.reserve(values.size() * 4);
    for (std::int64_t v : values)
    {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        {
            LogWriteFailure("coordinate " + std::to_string(v) + " does not fit the stored 32-bit form");
            return false;
        }
        auto const u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
    }
    MSAXTagWriter element(writer, tag);
    ISAXBlobWrite* blob = nullptr;
    if (!blobName.empty())
        blob = writer.GetBlob(blobName);
    if (blob == nullptr)
        blob = writer.GetBlob();
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    bool ok = bytes.empty() ||
              blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size())) ==
                  static_cast<int>(bytes.size());
    ok = writer.WriteValue("Dim", std::to_string(dim)) && ok;
    ok = writer.WriteValue("DataType", std::string("long")) && ok;
    ok = writer.WriteValue("Count", std::to_string(values.size() / static_cast<std::size_t>(perEntry))) && ok;
    ok = writer.WriteValue("Data", blob) && ok;
    return ok;
}

std::optional<bool> HandleCoordinates(std::string const& tag, MSAXReader& reader, char const* coordTag, int dim,
                                      int perEntry, M2DSliceSaxCoordinates& coords,
                                      std::function<void(std::vector<std::int64_t> const&)> const& store)
{
    if (tag == coordTag)
        return true;
    if (reader.GetParentTag(1) != coordTag)
        return std::nullopt;
    if (tag == "DataType")
        return Text(reader) == "long";
    if (tag == "Dim")
    {
        int d = 0;
        return ReadNumber(reader, d) && d == dim;
    }
    if (tag == "Count")
    {
        std::uint64_t n = 0;
        if (!ReadNumber(reader, n))
            return false;
        coords.count = n;
        coords.countRead = true;
        return true;
    }
    if (tag == "Data")
    {
        ISAXBlobRead* blob = nullptr;
        if (!reader.ReadValue(blob) || blob == nullptr || blob->GetInputStream() == nullptr)
            return false;
        if (!coords.countRead)
            return true; // without a count nothing is read
        MSAXStreamBinaryIn& in = *blob->GetInputStream();
        std::uint64_t const entryBytes = 4u * static_cast<std::uint64_t>(perEntry);
        std::uint64_t const size = in.GetBlobSize() < 0 ? 0 : static_cast<std::uint64_t>(in.GetBlobSize());
        if (coords.count > size / entryBytes || coords.count * entryBytes != size)
            FormatError("\"Count\" " + std::to_string(coords.count) + " does not match the " + std::to_string(size) +
                        " bytes of its \"Data\"");
        std::string bytes(size, '\0');
        if (size > 0 && in.ReadBuffer(bytes.data(), static_cast<int>(size)) != static_cast<int>(size))
            FormatError("the coordinate data end early");
        std::vector<std::int64_t> values(size / 4);
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            std::uint32_t u = 0;
            for (int b = 0; b < 4; ++b)
                u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i * 4 + b])) << (8 * b);
            values[i] = static_cast<std::int32_t>(u);
        }
        store(values);
        return true;
    }
    return false;
}
} // namespace SliceSax
