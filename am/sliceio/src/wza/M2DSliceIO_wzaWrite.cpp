// The wza writer: header, layer records with their part groups, and the digest.

#include "am/sliceio/M2DSliceIO_wza.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/shared/MUnit.h"
#include "fileio/crypto/MD5.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

std::string const M2DSliceIO_wza::PART_ID = "PartId";

M2DSliceIO_wza::M2DSliceIO_wza() = default;
M2DSliceIO_wza::~M2DSliceIO_wza() = default;

// Replaces the values already stored for the same part and index. Once a part is added here,
// _WriteHeader takes the parts from m_parts alone and no longer collects them from the sources.
void M2DSliceIO_wza::SetScanValues(std::int32_t id, long index, ScanValues const& values)
{
    for (WZAPartStructure& part : m_parts)
        if (part.id == id)
        {
            part.scanValues[index] = values;
            return;
        }
    WZAPartStructure part;
    part.id = id;
    part.scanValues[index] = values;
    m_parts.push_back(std::move(part));
}

// True if each vector starts exactly where the one before ends. A block of one vector, or of none,
// counts as joined.
bool M2DSliceIO_wza::_IsJoinedPath(M2DSliceVectorBlock const* block)
{
    for (std::size_t i = 1; i < block->size(); ++i)
        if ((*block)[i].x1 != (*block)[i - 1].x2 || (*block)[i].y1 != (*block)[i - 1].y2)
            return false;
    return true;
}

// Gives the days since the start of 1 January 2000 in local time, with the time of day as the
// fraction: 36 hours after that start is 1.5.
double M2DSliceIO_wza::_DateToDouble(long seconds)
{
    std::tm base{};
    // std::tm counts years from 1900, so 100 is the year 2000.
    base.tm_year = 100;
    base.tm_mon = 0;
    base.tm_mday = 1;
    base.tm_isdst = -1;
    std::time_t const start = std::mktime(&base);
    return std::difftime(std::time_t(seconds), start) / 86400.0;
}

bool M2DSliceIO_wza::_OpenFile(std::string const&, MOpenMode)
{
    // Only the state of a single file is reset; m_parts stays, so values given through
    // SetScanValues before opening are kept.
    m_currentZ = 0;
    m_layerCount = 0;
    m_nextRecord = 0;
    m_recordAt.clear();
    m_fileParts.clear();
    return true;
}

bool M2DSliceIO_wza::_CloseFile()
{
    return true;
}

bool M2DSliceIO_wza::_WriteText(std::string const& text)
{
    // The reader takes the first NUL as the end of a text, so one inside would cut the text and
    // shift all fields after it.
    if (text.find('\0') != std::string::npos)
    {
        _SetWriteError("a header text or part name holds a NUL byte");
        return false;
    }
    // The terminating NUL is written too: "abc" takes 4 bytes.
    return m_file.WRITE(text.c_str(), text.size() + 1) == text.size() + 1;
}

// Overwrites a 4-byte field written earlier and returns to the old position, so that writing can
// go on where it stopped.
bool M2DSliceIO_wza::_Patch(long long at, std::uint32_t value)
{
    long long const back = m_file.TELL();
    return m_file.SEEK(at, 0) && m_file.WriteInt32(&value, 1) == 4 && m_file.SEEK(back, 0);
}

// Writes the header with zeros for the layer count and the data length, whose positions are noted
// for _WriteFooter to fill in.
bool M2DSliceIO_wza::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    // The first source with a positive thickness sets it for the file. It stays 0 if there is
    // none, and _WriteLayer then writes no fillers.
    m_layerThickness = 0;
    for (ISource2DSlices const* s : sources)
        if (s != nullptr && s->GetSliceThickness() > 0)
        {
            m_layerThickness = s->GetSliceThickness();
            break;
        }
    m_fileParts = m_parts;
    if (m_fileParts.empty())
        for (ISource2DSlices const* s : sources)
        {
            PersistentProperties const* p = s != nullptr ? s->GetProperties() : nullptr;
            long const* id = p != nullptr ? p->GetProperty<long>(PART_ID) : nullptr;
            // A source without the property adds no part to the header; its blocks are still
            // written.
            if (id == nullptr)
                continue;
            if (*id < std::numeric_limits<std::int32_t>::min() || *id > std::numeric_limits<std::int32_t>::max())
            {
                _SetWriteError("a \"PartId\" outside 32 bits");
                return false;
            }
            WZAPartStructure part;
            part.id = std::int32_t(*id);
            if (std::string const* name = p->GetProperty<std::string>("PartName"))
                part.name = *name;
            m_fileParts.push_back(std::move(part));
        }
    // The 26 bytes are the fixed fields and the NULs of both texts; each part adds its name, a NUL
    // and a 4-byte id. Texts of 2 and 0 characters and one part named "P1" give 2 + 26 + 7 = 35.
    std::uint64_t length = m_firstText.size() + m_secondText.size() + 26;
    for (WZAPartStructure const& part : m_fileParts)
        length += part.name.size() + 5;
    if (length > std::numeric_limits<std::uint32_t>::max())
    {
        _SetWriteError("a header longer than its 4-byte length can count");
        return false;
    }
    std::uint32_t const version = Version, headerLength = std::uint32_t(length), zero = 0;
    std::uint32_t const partCount = std::uint32_t(m_fileParts.size());
    double const date = _DateToDouble(long(std::time(nullptr)));
    // Kept for _WriteBlock, so that the thickness and all coordinates are divided by the same
    // factor.
    m_writeUnits = float(MUnit::GetIE());
    float const thickness = float(m_layerThickness) / m_writeUnits;
    if (m_file.WRITE(PREAMBLE, 8) != 8 || m_file.WriteInt32(&version, 1) != 4 ||
        m_file.WriteInt32(&headerLength, 1) != 4 || !_WriteText(m_firstText) || m_file.WRITE(&date, 1) != 1 ||
        m_file.WRITE(&thickness, 1) != 1)
        return false;
    m_layerCountPosition = m_file.TELL();
    if (m_file.WriteInt32(&zero, 1) != 4 || m_file.WriteInt32(&partCount, 1) != 4)
        return false;
    for (WZAPartStructure const& part : m_fileParts)
        if (m_file.WriteInt32(&part.id, 1) != 4 || !_WriteText(part.name))
            return false;
    if (!_WriteText(m_secondText))
        return false;
    m_dataLengthPosition = m_file.TELL();
    if (m_file.WriteInt32(&zero, 1) != 4)
        return false;
    // The data length counts from here, and the digest is not part of it.
    m_dataStart = m_file.TELL();
    m_currentZ = 0;
    m_layerCount = 0;
    return true;
}

namespace
{
template <class T> void _Put(std::string& out, T const& v)
{
    out.append(reinterpret_cast<char const*>(&v), sizeof v);
}

// The bytes from at on must already exist in out; they are overwritten and out does not grow.
template <class T> void _PutAt(std::string& out, std::size_t at, T const& v)
{
    std::memcpy(out.data() + at, &v, sizeof v);
}
} // namespace

// Appends one block to m_recordOut as scan values, geometry code and points. The block must not be
// empty, as an empty one would count as joined and leave its single point unset. Without stored
// values for the part and its process parameter index, the defaults of ScanValues are used.
bool M2DSliceIO_wza::_WriteBlock(M2DSliceVectorBlock const& block, std::int64_t part)
{
    ScanValues values;
    std::int64_t const index = block.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexProcessParameters);
    for (WZAPartStructure const& p : m_fileParts)
        if (p.id == part)
        {
            auto const found = p.scanValues.find(long(index));
            if (found != p.scanValues.end())
                values = found->second;
            break;
        }
    std::int32_t geometry = values.geometryType;
    std::int64_t const border = block.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexBorder);
    // The border index is added to the base code: 101 with border 3 becomes 104. The limit of 99
    // keeps the sum within 200 or 300, the ends of the ranges the reader knows.
    if ((geometry == 101 || geometry == 201) && border >= 0 && border <= 99)
        geometry += std::int32_t(border);
    bool const joined = _IsJoinedPath(&block);
    // Joined vectors share their points: 3 of them need 4 points, or 8 floats, while 3 separate
    // ones need 6 points, or 12 floats. The loop below fills exactly this many.
    m_points.resize(joined ? 2 * (block.size() + 1) : 4 * block.size());
    float* point = m_points.data();
    float const units = m_writeUnits;
    bool inRange = true;
    // The coordinates are file floats of 32-bit integers; one outside 32 bits fails the block.
    auto const put = [&](std::int64_t value) {
        inRange = inRange && value >= std::numeric_limits<std::int32_t>::min() &&
                  value <= std::numeric_limits<std::int32_t>::max();
        *point++ = float(static_cast<std::int32_t>(value)) / units;
    };
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        M2DSliceVector const& v = block[i];
        if (i == 0 || !joined)
        {
            put(v.x1);
            put(v.y1);
        }
        put(v.x2);
        put(v.y2);
    }
    // Tested before anything is appended, so a failed block adds nothing to the record.
    if (!inRange)
    {
        _SetWriteError("a coordinate outside 32 bits");
        return false;
    }
    std::string& out = m_recordOut;
    _Put(out, SPEED_CODE);
    _Put(out, values.speed);
    _Put(out, POWER_CODE);
    _Put(out, values.power);
    _Put(out, FOCUS_CODE);
    _Put(out, values.focus);
    _Put(out, GEOMETRY_CODE);
    _Put(out, geometry);
    _Put(out, joined ? CONTINOUSE_LINE_CODE : DISJOINED_LINE_CODE);
    // The count is in points, two floats each, as _LoadEntries expects.
    _Put(out, std::uint32_t(m_points.size() / 2));
    out.append(reinterpret_cast<char const*>(m_points.data()), m_points.size() * sizeof(float));
    return true;
}

// Writes a record even when there are no slices, because the reader works out z by counting
// records.
bool M2DSliceIO_wza::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                 M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    std::uint32_t const zero = 0;
    // The record (and the fillers before it) is made in memory, its lengths filled in there, and written
    // at once.
    std::string& out = m_recordOut;
    out.clear();
    // Filler records for the thickness steps between the last layer and this one.
    if (m_layerThickness > 0)
        for (long n = (z - m_currentZ - m_layerThickness) / m_layerThickness; n > 0; --n, ++m_layerCount)
        {
            out.append(SLICE_MARKER, 3);
            _Put(out, zero);
        }
    m_currentZ = z;
    out.append(SLICE_MARKER, 3);
    std::size_t const contentLengthAt = out.size();
    _Put(out, zero);
    // Starting at -1 lets leading blocks without a model index go out before any group, and the
    // reader takes such entries as belonging to no part.
    std::int64_t previous = -1;
    std::size_t groupLengthAt = 0;
    bool open = false;
    auto closeGroup = [&] {
        if (!open)
            return true;
        // The length leaves out its own 4 bytes.
        std::size_t const length = out.size() - groupLengthAt - 4;
        if (length > std::numeric_limits<std::uint32_t>::max())
            return false;
        _PutAt(out, groupLengthAt, std::uint32_t(length));
        return true;
    };
    for (M2DSlice const* slice : slices)
    {
        if (slice == nullptr)
            continue;
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            std::int64_t const part = b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel);
            // Consecutive blocks of one part share a group, even across slices. A part that comes
            // back after another one gets a new group.
            if (part != previous)
            {
                if (part < std::numeric_limits<std::int32_t>::min() ||
                    part > std::numeric_limits<std::int32_t>::max())
                {
                    _SetWriteError("a model index outside 32 bits");
                    return false;
                }
                // The old group must be closed before the next marker is appended, since its
                // length is measured to the current end of out.
                if (!closeGroup())
                {
                    _SetWriteError("a part group longer than its 4-byte length can count");
                    return false;
                }
                out.append(PART_MARKER, 3);
                _Put(out, std::int32_t(part));
                groupLengthAt = out.size();
                _Put(out, zero);
                open = true;
                previous = part;
            }
            if (!b->empty() && !_WriteBlock(*b, part))
                return false;
        }
    }
    std::size_t const content = out.size() - contentLengthAt - 4;
    if (!closeGroup() || content > std::numeric_limits<std::uint32_t>::max())
    {
        _SetWriteError("a layer longer than its 4-byte length can count");
        return false;
    }
    _PutAt(out, contentLengthAt, std::uint32_t(content));
    ++m_layerCount;
    // The file is touched only here, so a layer that failed earlier leaves no partial record in
    // it.
    return m_file.WRITE(out.data(), out.size()) == out.size();
}

bool M2DSliceIO_wza::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    long long const data = m_file.TELL() - m_dataStart;
    if (data > std::numeric_limits<std::uint32_t>::max() || m_layerCount > std::numeric_limits<std::uint32_t>::max())
    {
        _SetWriteError("layer data longer than its 4-byte length can count");
        return false;
    }
    // The digest comes last because it has to cover the patched fields, and _Patch leaves the
    // position at the end, where it is appended.
    return _Patch(m_dataLengthPosition, std::uint32_t(data)) &&
           _Patch(m_layerCountPosition, std::uint32_t(m_layerCount)) && _WriteDigest();
}

bool M2DSliceIO_wza::_WriteDigest()
{
    // The digest is computed through a second stream on the same path, which would miss bytes
    // still held in the write buffer.
    if (!m_file.FLUSH())
        return false;
    long long const end = m_file.TELL();
    std::ifstream in(_GetFilePath(), std::ios::binary);
    std::string const digest = TrevSDK::FileIO::Crypto::MD5(in);
    // The size test makes sure that the file ends at the write position, so that the digest
    // follows directly on the bytes it covers.
    if (digest.size() != DigestBytes || in.bad() || m_file.SIZE() != end)
        return false;
    return m_file.WRITE(digest.data(), digest.size()) == digest.size();
}
