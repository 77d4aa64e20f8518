/*
 * Saves the edge thickness and edge tolerance of a mesh: default values as decimal text, values
 * per edge as blobs of 32-bit integers. The blobs hold no edge numbers; Write and HandleTag both
 * ask ElementInfoEdges::PersistedOrder for the sequence, and record i belongs to entry i of it.
 * The mesh must therefore have its edges in place before such a blob is read. Malformed text or a
 * short blob ends the reading with an exception.
 */
#include "triangles/data/attributes/MStlBaseElementInfo.h"

#include "attributes/ElementInfoEdges.h"

#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using TrevSDK::FileIO::MSAXError::MGenericRead;

namespace
{
bool FitsInt32(long v)
{
    // Matters where long has 64 bits: 2147483648 is refused there instead of turning negative in
    // PutInt32.
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

void PutInt32(std::vector<char>& out, long v)
{
    auto const u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    // Lowest byte first, whatever the machine: 258 becomes 02 01 00 00 and -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(u >> (8 * i)));
}

long GetInt32(char const* at)
{
    std::uint32_t u = 0;
    // Going through unsigned char keeps a byte such as FE from being sign-extended, which would
    // set all higher bits of the result.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return static_cast<long>(static_cast<std::int32_t>(u));
}

// The decimal integer of the current element; a malformed one is a read error.
long ReadDecimal(MSAXReader& reader, char const* what)
{
    std::string text;
    reader.ReadValue(text);
    auto const first = text.find_first_not_of(" \t\r\n");
    auto const last = text.find_last_not_of(" \t\r\n");
    long value = 0;
    if (first != std::string::npos)
    {
        char const* begin = text.data() + first;
        char const* end = text.data() + last + 1;
        auto const result = std::from_chars(begin, end, value);
        // The whole trimmed text must be consumed: " 42 " gives 42, while "4 2", "+5", blank text
        // and values too large for long all end in the exception below.
        if (result.ec == std::errc() && result.ptr == end)
            return value;
    }
    throw MGenericRead(std::string("ElementInfo: malformed ") + what + " \"" + text + "\"", 0);
}

// Writes the bytes as a new unnamed blob referred to by the element `tag`; false when anything failed.
bool WriteBlob(MSAXWriter& writer, char const* tag, std::vector<char> const& bytes)
{
    ISAXBlobWrite* blob = writer.GetBlob();
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    bool ok = true;
    // For an empty mask no bytes are written, but the element still appears, which tells HandleTag
    // that the mask exists.
    if (!bytes.empty())
        ok = blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size())) ==
             static_cast<int>(bytes.size());
    return writer.WriteValue(tag, blob) && ok;
}

// The whole content of the blob the current element refers to: `count` records of `size` bytes. A blob
// that cannot be had or holds fewer bytes is a read error.
std::vector<char> ReadBlob(MSAXReader& reader, char const* tag, std::size_t count, std::size_t size)
{
    std::vector<char> bytes(count * size);
    if (bytes.empty())
        return bytes;
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || blob == nullptr || blob->GetInputStream() == nullptr)
        throw MGenericRead(std::string("ElementInfo: the blob of ") + tag + " cannot be read", 0);
    MSAXStreamBinaryIn& in = *blob->GetInputStream();
    std::size_t done = 0;
    // ReadBuffer may deliver less than asked for, so it is called until every byte is there. Each
    // request is capped at 2^30 bytes, which fits in an int. Bytes beyond the needed ones are not
    // looked at.
    while (done < bytes.size())
    {
        int const chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        int const got = in.ReadBuffer(bytes.data() + done, chunk);
        if (got <= 0)
            throw MGenericRead(std::string("ElementInfo: the blob of ") + tag +
                                   " holds fewer values than the mesh has graph edges",
                               0);
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}
} // namespace

MStlBaseElementInfoSax::MStlBaseElementInfoSax(MStlBaseElementInfo* info) : _target(info), _source(info) {}

// An object made from a const info has no _target, so it can write while HandleTag refuses every
// tag.
MStlBaseElementInfoSax::MStlBaseElementInfoSax(MStlBaseElementInfo const* info)
    : _target(nullptr), _source(info)
{
}

bool MStlBaseElementInfoSax::Write(MSAXWriter& writer) const
{
    if (_source == nullptr)
        return false;
    MStlBaseElementInfo const& info = *_source;
    std::vector<unsigned long> order;
    ElementInfoEdges::PersistedOrder(*info.GetStl(), order);

    // Every value goes into 32 bits: check them all before anything of the blobs is written.
    std::vector<char> thickness, tolerance;
    if (info.IsEdgeThicknessMaskDefined())
    {
        thickness.reserve(order.size() * 8);
        for (unsigned long index : order)
        {
            MStlGraphEdgeThickness const& t = info.GetEdgeThickness(index);
            if (!FitsInt32(t.m_diameter1) || !FitsInt32(t.m_diameter2))
                return false;
            PutInt32(thickness, t.m_diameter1);
            PutInt32(thickness, t.m_diameter2);
        }
    }
    if (info.IsEdgeToleranceMaskDefined())
    {
        tolerance.reserve(order.size() * 4);
        for (unsigned long index : order)
        {
            long const t = info.GetEdgeTolerance(index);
            if (!FitsInt32(t))
                return false;
            PutInt32(tolerance, t);
        }
    }

    bool ok = writer.WriteStartTag("DefaultEdgeThickness");
    ok = writer.WriteValue("Diameter1", std::to_string(info.GetDefaultEdgeThickness().m_diameter1)) && ok;
    ok = writer.WriteValue("Diameter2", std::to_string(info.GetDefaultEdgeThickness().m_diameter2)) && ok;
    ok = writer.WriteEndTag("DefaultEdgeThickness") && ok;
    ok = writer.WriteValue("Tolerance", std::to_string(info.GetDefaultEdgeTolerance())) && ok;
    // The element is present only if the mask is defined, so reading does not create a mask that
    // the source did not have.
    if (info.IsEdgeThicknessMaskDefined())
        ok = WriteBlob(writer, "EdgesThickness", thickness) && ok;
    if (info.IsEdgeToleranceMaskDefined())
        ok = WriteBlob(writer, "EdgesTolerance", tolerance) && ok;
    return ok;
}

bool MStlBaseElementInfoSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (_target == nullptr)
        return false;
    MStlBaseElementInfo& info = *_target;
    if (tag == "DefaultEdgeThickness")
        return true;
    if ((tag == "Diameter1" || tag == "Diameter2") && reader.GetParentTag(1) == "DefaultEdgeThickness")
    {
        // Each diameter arrives in its own tag, so the current pair is fetched, one half replaced
        // and the pair set again; the other half keeps its value.
        MStlGraphEdgeThickness value = info.GetDefaultEdgeThickness();
        (tag == "Diameter1" ? value.m_diameter1 : value.m_diameter2) = ReadDecimal(reader, tag.c_str());
        info.SetDefaultEdgeThickness(value);
        return true;
    }
    if (tag == "Tolerance")
    {
        info.SetDefaultEdgeTolerance(ReadDecimal(reader, "Tolerance"));
        return true;
    }
    if (tag == "EdgesThickness" || tag == "EdgesTolerance")
    {
        bool const isThickness = tag == "EdgesThickness";
        std::vector<unsigned long> order;
        ElementInfoEdges::PersistedOrder(*info.GetStl(), order);
        // Thickness takes two integers, 8 bytes, and tolerance one, 4 bytes. With three edges the
        // thickness blob needs 24 bytes, and the entry with i = 2 has its diameters at bytes 16
        // and 20.
        std::vector<char> const bytes = ReadBlob(reader, tag.c_str(), order.size(), isThickness ? 8 : 4);
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            if (isThickness)
                info.SetEdgeThickness(order[i], MStlGraphEdgeThickness(GetInt32(bytes.data() + 8 * i),
                                                                       GetInt32(bytes.data() + 8 * i + 4)));
            else
                info.SetEdgeTolerance(order[i], GetInt32(bytes.data() + 4 * i));
        }
        // Without edges the loop above sets nothing, so the mask is made explicitly; otherwise a
        // mask that is defined but empty would be lost on reading.
        if (order.empty())
        {
            if (isThickness)
                info._MakeEdgeThicknessMask();
            else
                info._MakeEdgeToleranceMask();
        }
        return true;
    }
    return false;
}
