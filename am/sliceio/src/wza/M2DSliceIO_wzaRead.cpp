// The wza reader: digest and header checks, then the layer records with their part groups.

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_wza.h"

#include "LayerFileSupport.h"

#include "common/shared/MUnit.h"
#include "fileio/crypto/MD5.h"

#include <cmath>
#include <cstring>

// Codes 101, 201 and 400 are singled out first; the rest of 101 to 300 are additional borders, so
// 104 gives e2DSliceVectorTypeBorderAdditional. The ranges match _WriteBlock, which adds a border
// index of 0 to 99 to 101 or 201. Other codes, including the 0 that holds before any geometry
// entry, count as hatching.
e2DSliceVectorType M2DSliceIO_wza::_WZAGeometryTypeToInternalVectorType(unsigned int code)
{
    if (code == 101 || code == 201 || code == 400)
        return e2DSliceVectorTypeHatchingBorder;
    if ((code >= 102 && code <= 200) || (code >= 202 && code <= 300))
        return e2DSliceVectorTypeBorderAdditional;
    return e2DSliceVectorTypeHatching;
}

// Hashes all bytes before the last DigestBytes and compares the result, as hex text, with those
// last bytes. The file position is moved, so the caller has to seek before it reads on.
bool M2DSliceIO_wza::_CheckDigest(long long size)
{
    long long const end = size - static_cast<long long>(DigestBytes);
    TrevSDK::FileIO::Crypto::MD5Digest digest;
    // Pieces larger than the file's read buffer go straight into this one, without a copy through it.
    std::vector<unsigned char> buffer(1 << 20);
    if (!m_file.SEEK(0, 0))
        return false;
    for (long long at = 0; at < end;)
    {
        unsigned long const n = static_cast<unsigned long>(std::min<long long>(end - at, buffer.size()));
        if (m_file.READ(buffer.data(), n) != n)
            return false;
        digest.Update(buffer.data(), n);
        at += n;
    }
    // The loop stopped exactly where the stored digest begins, so no seek is needed.
    char stored[DigestBytes];
    return m_file.READ(stored, DigestBytes) == DigestBytes &&
           digest.FinalHex() == std::string(stored, DigestBytes);
}

// Checks the fixed fields first, then the digest of the whole file, and only then the header's
// contents. On success the position is m_dataStart, where _FetchRecord finds the first record.
bool M2DSliceIO_wza::_ReadHeader(ITarget2DSlices*)
{
    long long const size = m_file.SIZE();
    char magic[8] = {};
    std::uint32_t version = 0, headerLength = 0;
    if (!m_file.SEEK(0, 0) || m_file.READ(magic, 8) != 8 || std::memcmp(magic, PREAMBLE, 8) != 0)
        return _FailRead("no \"SiAMODeL\" magic");
    if (m_file.ReadInt32(&version, 1) != 4 || version != Version)
        return _FailRead("version " + std::to_string(version) + " instead of 1000");
    if (m_file.ReadInt32(&headerLength, 1) != 4)
        return _FailRead("cut in the header");
    long long const after = m_file.TELL();
    // The header length counts from here, after the magic, the version and the length field
    // itself.
    m_dataStart = after + headerLength;
    m_dataEnd = size - static_cast<long long>(DigestBytes);
    // The smallest header: two empty texts, no parts.
    if (headerLength < 26 || m_dataStart > m_dataEnd)
        return _FailRead("a header length of " + std::to_string(headerLength) + " that the file cannot hold");
    if (!_CheckDigest(size))
        return _FailRead("the digest is not the MD5 of the bytes before it");
    if (!m_file.SEEK(after, 0))
        return false;
    // The first text ends with a NUL inside the header.
    char c = 1;
    long long left = headerLength;
    // Ends at the NUL, at the header's end or at a failed read; c differs from NUL afterwards if
    // no terminator was found.
    while (left > 0 && m_file.READ(&c, 1) == 1 && c != '\0')
        --left;
    double date = 0;
    float thickness = 0;
    std::uint32_t dataLength = 0;
    if (c != '\0' || left < 22 || m_file.READ(&date, 1) != 1 || m_file.READ(&thickness, 1) != 1)
        return _FailRead("the first text does not end inside the header");
    // The upper limit keeps the rounded thickness inside a 32-bit long.
    if (!std::isfinite(thickness) || thickness < 0 || thickness * float(MUnit::GetIE()) > 2.0e9f)
        return _FailRead("a layer thickness that is not a finite positive number");
    m_layerThickness = long(std::lround(double(thickness) * double(MUnit::GetIE())));
    m_properties.layerThickness = m_layerThickness;
    // The data length is the header's last field and is reached from its end; the layer count, the
    // parts and the second text are passed over.
    if (!m_file.SEEK(m_dataStart - 4, 0) || m_file.ReadInt32(&dataLength, 1) != 4)
        return false;
    if (dataLength != static_cast<std::uint64_t>(m_dataEnd - m_dataStart))
        return _FailRead("a data length of " + std::to_string(dataLength) + " where " +
                         std::to_string(m_dataEnd - m_dataStart) + " bytes of layers are");
    // Record numbers start again from 0, since each layer's z follows from them.
    m_currentZ = 0;
    m_nextRecord = 0;
    m_recordAt.clear();
    return true;
}

bool M2DSliceIO_wza::_ReadFooter(ITarget2DSlices*)
{
    // Nothing is left to read: _ReadHeader has already checked the digest that ends the file.
    return true;
}

// A cursor over one layer record's content in memory.
struct M2DSliceIO_wza::RecordCursor
{
    // Not owned: it points into m_record, which must not be resized while a cursor is in use.
    char const* data;
    // Offsets from data, so the cursor of a part group shares the pointer and narrows only the
    // range.
    std::size_t at;
    std::size_t end;

    std::size_t Left() const { return end - at; }
    // Makes no bounds check; the caller first has to see that Left() covers T. The value is copied
    // out because a record does not align its values.
    template <class T> T Take()
    {
        T v;
        std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

// Reads entries up to the cursor's end or, when not grouped, up to the next part marker. A part of
// -1 leaves the model index of the blocks unset.
bool M2DSliceIO_wza::_LoadEntries(MLayerInput& input, RecordCursor& c, std::int32_t part, bool grouped)
{
    // Applies to the line entries that follow, until another geometry entry replaces it.
    std::int32_t geometry = 0;
    std::int64_t x1 = 0, y1 = 0;
    double const scale = double(MUnit::GetIE());
    auto point = [&](std::int64_t& x, std::int64_t& y) {
        float const fx = c.Take<float>(), fy = c.Take<float>();
        return LayerFileSupport::ToInternal(fx, scale, x) && LayerFileSupport::ToInternal(fy, scale, y);
    };
    // Three bytes are needed, so that two remain after the code for the marker comparison below.
    while (c.Left() > 2)
    {
        char const code = c.Take<char>();
        if (code == PART_MARKER[0] && !grouped)
        {
            // The entries of no part end where the first group begins.
            if (std::memcmp(c.data + c.at, PART_MARKER + 1, 2) == 0)
            {
                // Steps back onto the marker's first byte, so that _LoadRecord finds the marker
                // whole.
                --c.at;
                return true;
            }
        }
        else if (code == SPEED_CODE || code == POWER_CODE || code == FOCUS_CODE || code == GEOMETRY_CODE)
        {
            if (c.Left() < 4)
                return _FailRead("a scan value or geometry code cut by its group");
            // Speed, power and focus values are read just to step over them.
            std::int32_t const v = c.Take<std::int32_t>();
            if (code == GEOMETRY_CODE)
                geometry = v;
        }
        else if (code == CONTINOUSE_LINE_CODE || code == DISJOINED_LINE_CODE)
        {
            if (c.Left() < 4)
                return _FailRead("a point count cut by its group");
            std::uint32_t const count = c.Take<std::uint32_t>();
            bool const joined = code == CONTINOUSE_LINE_CODE;
            if ((joined && count == 0) || (!joined && count % 2 != 0))
                return _FailRead("a point count of " + std::to_string(count) + " for a \"" + code + "\" entry");
            // A point takes 8 bytes. Dividing the rest avoids an overflow of count * 8: with 20
            // bytes left, 2 points pass and 3 fail.
            if (count > c.Left() / 8)
                return _FailRead("a point count of " + std::to_string(count) + " past its group");
            M2DSliceVectorTypeInfo info(_WZAGeometryTypeToInternalVectorType(static_cast<unsigned int>(geometry)));
            if (part != -1)
                info.SetIndex(e2DSliceVectorTypeIndexModel, std::int16_t(part & 0xFFFF));
            input.AddNewVectorBlock(info);
            // The points are copied out of the record (which does not align them) and converted at once:
            // a line's points chain into count - 1 vectors, a disjoined entry pairs them.
            m_coordinates.resize(std::size_t(count) * 2);
            if (count > 0)
                std::memcpy(m_coordinates.data(), c.data + c.at, std::size_t(count) * 8);
            // Five joined points give 4 vectors, six disjoined ones give 3. The next vector starts
            // 2 floats on when it shares a point with the one before, otherwise 4.
            std::size_t const vectors = joined ? count - 1 : count / 2;
            M2DSliceVector* const placed = input.PlaceVectors(vectors);
            std::int64_t extent[4];
            bool ok = LayerFileSupport::ToInternalVectors(m_coordinates.data(), vectors, joined ? 2 : 4, scale,
                                                          placed, extent);
            // point() moves the cursor over its two floats itself, so only the other branch has to
            // advance it.
            if (joined && count == 1)
                ok = point(x1, y1); // a single point is only checked
            else
                c.at += std::size_t(count) * 8;
            // On failure none of the placed vectors is kept.
            input.KeepPlacedVectors(ok ? vectors : 0, extent);
            if (!ok)
                return _FailRead("a coordinate that is not a finite number in range");
        }
    }
    // Drops the last one or two bytes, if any, so that the loop in _LoadRecord comes to its end.
    c.at = c.end;
    return true;
}

bool M2DSliceIO_wza::_LoadRecord(MLayerInput& input, RecordCursor& c)
{
    std::size_t const end = c.end;
    while (end - c.at >= 4)
    {
        if (std::memcmp(c.data + c.at, PART_MARKER, 3) != 0)
        {
            // Entries at the start of a layer that belong to no part stand before any group.
            if (!_LoadEntries(input, c, -1, false))
                return false;
            continue;
        }
        c.at += 3;
        if (c.Left() < 8)
            return _FailRead("a part group cut by its layer");
        std::int32_t const part = c.Take<std::int32_t>();
        std::uint32_t const length = c.Take<std::uint32_t>();
        if (length > c.Left())
            return _FailRead("a part group of " + std::to_string(length) + " bytes past its layer");
        // The group's own end keeps its entries from running into the next group.
        RecordCursor group{c.data, c.at, c.at + length};
        if (!_LoadEntries(input, group, part, true))
            return false;
        c.at += length;
    }
    return true;
}

// Reads the record at the current file position, for scanning and loading alike. A record stores
// no z, so z is worked out from its number. At the end of the layer data it returns false without
// setting an error.
bool M2DSliceIO_wza::_FetchRecord(MLayerInput& input, std::int64_t& z)
{
    long long const at = m_file.TELL();
    if (at >= m_dataEnd)
        return false;
    auto const known = m_recordAt.find(at);
    // A position met before keeps its number, so a layer read again gets the same z. A new
    // position takes the number after the record fetched last, so records have to be reached in
    // file order the first time.
    std::int64_t const index = known != m_recordAt.end() ? known->second : m_nextRecord;
    char marker[3] = {};
    std::uint32_t length = 0;
    if (m_dataEnd - at < 7 || m_file.READ(marker, 3) != 3 || std::memcmp(marker, SLICE_MARKER, 3) != 0 ||
        m_file.ReadInt32(&length, 1) != 4)
        return _FailRead("no \"SLC\" layer record");
    long long const end = m_file.TELL() + length;
    // Tested before the resize, so a wrong length cannot ask for up to 4 GiB of memory.
    if (end > m_dataEnd)
        return _FailRead("a layer record of " + std::to_string(length) + " bytes past the layer data");
    m_record.resize(length);
    if (length > 0 && m_file.READ(m_record.data(), length) != length)
        return _FailRead("cut in a layer record");
    RecordCursor c{m_record.data(), 0, length};
    // A record of length 0, such as the fillers that _WriteLayer makes, still counts as a layer
    // and takes a number.
    if (length >= 4 && !_LoadRecord(input, c))
        return false;
    input.RemoveLastVectorBlockIfEmpty(true);
    input.Finalize();
    // The first record lies one thickness above 0: with a thickness of 50, index 2 gives z 150.
    z = (index + 1) * std::int64_t(m_layerThickness);
    input.GetScanInfo().z = z;
    input.GetScanInfo().position = at;
    input.GetScanInfo().positionGiven = true;
    m_recordAt[at] = index;
    m_nextRecord = index + 1;
    return true;
}

bool M2DSliceIO_wza::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool)
{
    std::int64_t z = 0;
    bool const ok =
        LayerFileSupport::ScanLayerInto(info, _GetScanSlice(), _LayerVectorRoom(),
                                        [&](MLayerInput& input) { return _FetchRecord(input, z); });
    _SetScanBuilt(ok);
    return ok;
}

bool M2DSliceIO_wza::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    // Uses the same _FetchRecord as the scan, so a layer already scanned finds its number in
    // m_recordAt.
    return LayerFileSupport::ReadLayerInto(
        slice, _LayerVectorRoom(),
        [&](MLayerInput& input, std::int64_t& z) { return _FetchRecord(input, z); });
}
