#include "am/jobfile/buildjob/DataBlock.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Coordinates go out in runs, so the file sees few large writes instead of one per value.
class CoordinateWriter
{
public:
    CoordinateWriter(BinaryFile* file, DataBlock const* block)
        : m_file(file), m_block(block), m_unitsPerMm(UnitsPerMm())
    {
    }
    ~CoordinateWriter() { Flush(); }

    void Add(std::int64_t value)
    {
        if (!m_ok)
            return;
        if (!Fits(value)) [[unlikely]]
            return Refuse(value);
        m_buffer[m_fill++] = Encode(value);
        if (m_fill == kCapacity)
            Flush();
    }
    // The two coordinates of a point, as Add for each, with one check of the state for both. The buffer
    // is handed on whenever it fills, as Add does: the file sees the same writes.
    void AddPoint(std::int64_t x, std::int64_t y)
    {
        if (!m_ok)
            return;
        if (!Fits(x) || !Fits(y)) [[unlikely]]
            return AddRefused(x, y);
        if (m_fill + 2 < kCapacity) [[likely]]
        {
            // Short of full after both: nothing to hand on.
            m_buffer[m_fill] = Encode(x);
            m_buffer[m_fill + 1] = Encode(y);
            m_fill += 2;
            return;
        }
        m_buffer[m_fill++] = Encode(x);
        if (m_fill == kCapacity)
            Flush();
        m_buffer[m_fill++] = Encode(y);
        if (m_fill == kCapacity)
            Flush();
    }
    void AddCount(std::uint32_t count)
    {
        m_buffer[m_fill++] = CountWord(count);
        if (m_fill == kCapacity)
            Flush();
    }
    // One chain of `count` vectors starting at `v`, each starting where the previous one ended: the
    // number of its points, its first point, then the end of each vector. When the buffer takes it whole
    // without filling up, it goes in with no check of the room between the values; otherwise as AddCount
    // and AddPoint. Either way the file sees the same writes.
    void AddChain(M2DSliceVector const* v, std::size_t count)
    {
        std::size_t const values = 3 + 2 * count;
        if (!m_ok || m_fill + values >= kCapacity)
            return AddChainByPoint(v, count);
        float* out = m_buffer + m_fill;
        *out++ = CountWord(static_cast<std::uint32_t>(count + 1));
        if (!Fits(v[0].x1) || !Fits(v[0].y1)) [[unlikely]]
            return Refuse(Fits(v[0].x1) ? v[0].y1 : v[0].x1);
        *out++ = Encode(v[0].x1);
        *out++ = Encode(v[0].y1);
        for (std::size_t i = 0; i < count; ++i)
        {
            if (!Fits(v[i].x2) || !Fits(v[i].y2)) [[unlikely]]
                return Refuse(Fits(v[i].x2) ? v[i].y2 : v[i].x2);
            *out++ = Encode(v[i].x2);
            *out++ = Encode(v[i].y2);
        }
        m_fill += values;
    }
    void Flush()
    {
        if (m_fill > 0 && m_ok)
            m_ok = m_file->_Write(m_buffer, m_fill * sizeof(float));
        m_fill = 0;
    }

private:
    static bool Fits(std::int64_t value)
    {
        // One unsigned comparison for both bounds.
        return static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(kInt32Min) <=
               static_cast<std::uint64_t>(kInt32Max - kInt32Min);
    }
    float Encode(std::int64_t value) const
    {
        return static_cast<float>(static_cast<double>(value) / m_unitsPerMm);
    }
    static float CountWord(std::uint32_t count)
    {
        float stored;
        static_assert(sizeof stored == sizeof count);
        std::memcpy(&stored, &count, 4);
        return stored;
    }
    void AddChainByPoint(M2DSliceVector const* v, std::size_t count)
    {
        AddCount(static_cast<std::uint32_t>(count + 1));
        AddPoint(v[0].x1, v[0].y1);
        for (std::size_t i = 0; i < count; ++i)
            AddPoint(v[i].x2, v[i].y2);
    }
    // What Add(x) and Add(y) do when one of them does not fit.
    [[gnu::noinline, gnu::cold]] void AddRefused(std::int64_t x, std::int64_t y)
    {
        Add(x);
        Add(y);
    }
    // Out of line, so the per-value path above stays small enough to inline.
    [[gnu::noinline, gnu::cold]] void Refuse(std::int64_t value)
    {
        m_ok = false;
        m_file->SetFailed("a coordinate of block " + std::to_string(m_block->ID) + " (" + std::to_string(value) +
                          " units) does not fit the 32-bit form");
    }

    static constexpr std::size_t kCapacity = 4096;
    BinaryFile* m_file;
    DataBlock const* m_block;
    double const m_unitsPerMm;
    float m_buffer[kCapacity];
    std::size_t m_fill = 0;
    bool m_ok = true;
};

bool WriteTagHeader(BinaryFile* file, std::uint32_t id, std::uint64_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
    {
        file->SetFailed("tag " + std::to_string(id) + " outgrows its 32-bit size");
        return false;
    }
    std::uint32_t const header[2] = {id, static_cast<std::uint32_t>(size)};
    return file->_Write(header, 8);
}

// The chains of a vector block: runs of vectors each starting where the previous one ended.
template <class F> void ForEachChain(M2DSliceVectorBlock const& vectors, F&& chain)
{
    std::size_t first = 0;
    while (first < vectors.size())
    {
        std::size_t last = first;
        while (last + 1 < vectors.size() && vectors[last + 1].x1 == vectors[last].x2 &&
               vectors[last + 1].y1 == vectors[last].y2)
            ++last;
        chain(first, last);
        first = last + 1;
    }
}

// The number of chains ForEachChain hands out, counted in one pass over the vectors.
std::size_t CountChains(M2DSliceVectorBlock const& vectors)
{
    std::size_t const count = vectors.size();
    if (count == 0)
        return 0;
    M2DSliceVector const* const v = vectors.data();
    std::size_t breaks = 0;
    for (std::size_t i = 1; i < count; ++i)
        breaks += static_cast<std::size_t>(v[i].x1 != v[i - 1].x2 || v[i].y1 != v[i - 1].y2);
    return breaks + 1;
}

std::uint64_t GeometrySize(DataBlock const& block, EBinaryType type)
{
    switch (type)
    {
    case eBinaryPolygon:
        return block.GetContour() != nullptr ? block.GetContour()->GetNumPoints() * 8 : 0;
    case eBinaryPoints:
        return block.GetPointBlock() != nullptr ? block.GetPointBlock()->size() * 8ull : 0;
    case eBinaryVectors:
        return block.GetVectorBlock() != nullptr ? block.GetVectorBlock()->size() * 16ull : 0;
    case eBinaryChains: {
        // Each chain takes its count and one point more than it has vectors (4 + 8 * (vectors + 1)
        // bytes), then the end mark: 4 + 12 * chains + 8 * vectors.
        M2DSliceVectorBlock const* vectors = block.GetVectorBlock();
        if (vectors == nullptr)
            return 4;
        return 4 + 12ull * CountChains(*vectors) + 8ull * vectors->size();
    }
    default:
        return 0;
    }
}
} // namespace

// The content of one geometry tag, read in pieces so that large blocks need no buffer of their size.
class TagStream
{
public:
    TagStream(BinaryFile* file, std::uint32_t size)
        : m_file(file), m_remaining(size), m_unitsPerMm(UnitsPerMm())
    {
    }

    std::uint64_t Remaining() const { return m_remaining + (m_fill - m_next) * 4; }
    bool ReadWord(std::uint32_t& word)
    {
        if (m_next == m_fill && !_Refill())
            return false;
        word = m_words[m_next++];
        return true;
    }
    // 0: read; 1: the tag ended; 2: the value is not finite or beyond the 32-bit form.
    int ReadCoordinate(std::int64_t& value)
    {
        std::uint32_t word = 0;
        if (!ReadWord(word))
            return 1;
        return DecodeWord(word, value) ? 0 : 2;
    }
    // A word already taken from the stream as a coordinate; false when it is not finite or beyond the
    // 32-bit form.
    bool DecodeWord(std::uint32_t word, std::int64_t& value) const
    {
        float stored;
        std::memcpy(&stored, &word, 4);
        double const product = static_cast<double>(stored) * m_unitsPerMm;
        double const rounded = product >= 0 ? product + 0.5 : product - 0.5;
        if (!(rounded > static_cast<double>(kInt32Min) - 1.0 &&
              rounded < static_cast<double>(kInt32Max) + 1.0))
            return false;
        value = static_cast<std::int32_t>(rounded);
        return true;
    }
    // The words read from the file and not yet taken.
    std::size_t Buffered() const { return m_fill - m_next; }
    // The next `count` words, taken from the stream, when the buffer holds them all; null (nothing taken)
    // when they reach past it.
    std::uint32_t const* TakeBuffered(std::size_t count)
    {
        if (m_fill - m_next < count)
            return nullptr;
        std::uint32_t const* const words = m_words + m_next;
        m_next += count;
        return words;
    }

private:
    bool _Refill()
    {
        std::size_t const bytes = std::min<std::uint64_t>(m_remaining, sizeof m_words) & ~std::uint64_t(3);
        if (bytes == 0 || !m_file->_Read(m_words, bytes))
            return false;
        m_remaining -= bytes;
        m_next = 0;
        m_fill = bytes / 4;
        return true;
    }

    BinaryFile* m_file;
    std::uint64_t m_remaining;
    double const m_unitsPerMm;
    std::uint32_t m_words[4096];
    std::size_t m_next = 0;
    std::size_t m_fill = 0;
};

bool EncodeCoordinate(std::int64_t value, float& stored)
{
    if (value < kInt32Min || value > kInt32Max)
        return false;
    stored = static_cast<float>(static_cast<double>(value) / UnitsPerMm());
    return true;
}

bool DecodeCoordinate(float stored, std::int64_t& value)
{
    double const product = static_cast<double>(stored) * UnitsPerMm();
    if (!std::isfinite(product))
        return false;
    double const rounded = product >= 0 ? product + 0.5 : product - 0.5;
    if (rounded <= static_cast<double>(kInt32Min) - 1.0 || rounded >= static_cast<double>(kInt32Max) + 1.0)
        return false;
    value = static_cast<std::int32_t>(rounded);
    return true;
}

void DataBlock::CalculateSummary()
{
    BlockSummary.XMin = std::numeric_limits<std::int64_t>::max();
    BlockSummary.YMin = std::numeric_limits<std::int64_t>::max();
    BlockSummary.XMax = std::numeric_limits<std::int64_t>::min();
    BlockSummary.YMax = std::numeric_limits<std::int64_t>::min();
    M2DSliceVectorBlock const* vectors = GetVectorBlock();
    if (vectors == nullptr)
        return;
    BlockSummary.NumMarkSegments = vectors->size();
    // Summed in locals: the summary's integers could alias the vectors' coordinates, which would keep
    // every running value in memory through the loop.
    auto xMin = BlockSummary.XMin, xMax = BlockSummary.XMax, yMin = BlockSummary.YMin, yMax = BlockSummary.YMax;
    auto jumps = BlockSummary.NumJumpSegments;
    double mark = BlockSummary.MarkDistance, jump = BlockSummary.JumpDistance;
    for (std::size_t i = 0; i < vectors->size(); ++i)
    {
        M2DSliceVector const& v = (*vectors)[i];
        double const dx = double(v.x1) - double(v.x2);
        double const dy = double(v.y1) - double(v.y2);
        mark += std::sqrt(dx * dx + dy * dy);
        xMin = std::min({xMin, v.x1, v.x2});
        xMax = std::max({xMax, v.x1, v.x2});
        yMin = std::min({yMin, v.y1, v.y2});
        yMax = std::max({yMax, v.y1, v.y2});
        if (i > 0)
        {
            M2DSliceVector const& p = (*vectors)[i - 1];
            if (v.x1 != p.x2 || v.y1 != p.y2)
            {
                double const jx = double(v.x1) - double(p.x2);
                double const jy = double(v.y1) - double(p.y2);
                ++jumps;
                jump += std::sqrt(jx * jx + jy * jy);
            }
        }
    }
    BlockSummary.XMin = xMin;
    BlockSummary.XMax = xMax;
    BlockSummary.YMin = yMin;
    BlockSummary.YMax = yMax;
    BlockSummary.NumJumpSegments = jumps;
    BlockSummary.MarkDistance = mark;
    BlockSummary.JumpDistance = jump;
}

EBinaryType DataBlock::GetBinaryType() const
{
    switch (GetKind())
    {
    case eContour:
        return eBinaryPolygon;
    case eVectorBlock:
        return VectorMode == 1 ? eBinaryChains : eBinaryVectors;
    case ePointBlock:
        return eBinaryPoints;
    default:
        return eBinaryOther;
    }
}

bool DataBlockBinaryWrite::WriteBinary(BinaryFile* file)
{
    if (!file->IsOpenForWriting() && !file->OpenWrite())
        return false;
    std::int64_t const position = _WriteBinaryBlock(file);
    if (file->HasFailed())
        return false;
    m_block->BinaryRef.Pos = position;
    return true;
}

std::int64_t DataBlockBinaryWrite::_WriteBinaryBlock(BinaryFile* file)
{
    std::int64_t const position = file->_Tell();
    EBinaryType const type = _GetBinaryType();
    std::uint64_t const geometry = type != eBinaryOther ? GeometrySize(*m_block, type) : 0;
    std::uint64_t content = 9 + 3 * 12;
    if (type != eBinaryOther)
        content += 8 + geometry;
    if (!WriteTagHeader(file, eTagDataBlock, content))
        return position;
    // The tags before the geometry (the binary type, part, component and process, and the geometry's
    // header) go to the file in one write. The geometry fits its 32-bit size as the record's content,
    // which holds it, does.
    unsigned char header[9 + 3 * 12 + 8];
    unsigned char* at = header;
    auto const put = [&at](std::uint32_t word) {
        std::memcpy(at, &word, 4);
        at += 4;
    };
    put(eTagBinaryType);
    put(1);
    *at++ = static_cast<unsigned char>(static_cast<std::int8_t>(type));
    for (std::uint32_t const id :
         {std::uint32_t(eTagPart), std::uint32_t(eTagComponent), std::uint32_t(eTagProcess)})
    {
        std::int64_t const value = id == eTagPart        ? m_block->Refs.Part
                                   : id == eTagComponent ? m_block->Refs.Component
                                                         : m_block->Refs.Process;
        put(id);
        put(4);
        put(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
    if (type != eBinaryOther)
    {
        put(eTagGeometry);
        put(static_cast<std::uint32_t>(geometry));
    }
    if (!file->_Write(header, static_cast<std::size_t>(at - header)) || type == eBinaryOther)
        return position;
    switch (type)
    {
    case eBinaryPolygon:
        _WriteBinaryPolygon(file);
        break;
    case eBinaryChains:
        _WriteBinaryChains(file);
        break;
    case eBinaryVectors:
        _WriteBinaryVectors(file);
        break;
    case eBinaryPoints:
        _WriteBinaryPoints(file);
        break;
    default:
        break;
    }
    return position;
}

void DataBlockBinaryWrite::_WriteBinaryPolygon(BinaryFile* file)
{
    M2DSliceContour const* contour = m_block->GetContour();
    if (contour == nullptr)
        return;
    CoordinateWriter out(file, m_block);
    M2DSliceContourPoint const* p = contour->GetFirstPoint();
    for (std::uint64_t i = 0; i < contour->GetNumPoints(); ++i, p = p->next)
    {
        out.Add(p->x);
        out.Add(p->y);
    }
}

void DataBlockBinaryWrite::_WriteBinaryChains(BinaryFile* file)
{
    CoordinateWriter out(file, m_block);
    if (M2DSliceVectorBlock const* vectors = m_block->GetVectorBlock())
    {
        M2DSliceVector const* const v = vectors->data();
        ForEachChain(*vectors,
                     [&](std::size_t first, std::size_t last) { out.AddChain(v + first, last - first + 1); });
    }
    out.AddCount(0);
}

void DataBlockBinaryWrite::_WriteBinaryVectors(BinaryFile* file)
{
    M2DSliceVectorBlock const* vectors = m_block->GetVectorBlock();
    if (vectors == nullptr)
        return;
    CoordinateWriter out(file, m_block);
    for (M2DSliceVector const& v : *vectors)
    {
        out.Add(v.x1);
        out.Add(v.y1);
        out.Add(v.x2);
        out.Add(v.y2);
    }
}

void DataBlockBinaryWrite::_WriteBinaryPoints(BinaryFile* file)
{
    M2DSlicePointBlock const* points = m_block->GetPointBlock();
    if (points == nullptr)
        return;
    CoordinateWriter out(file, m_block);
    for (unsigned long i = 0; i < points->size(); ++i)
    {
        out.Add((*points)[i].x);
        out.Add((*points)[i].y);
    }
}

bool DataBlockBinaryRead::_Fail(std::string const& reason)
{
    if (m_error.empty())
        m_error = "block " + std::to_string(m_block->ID) + " at " + std::to_string(m_block->BinaryRef.Pos) +
                  " of " + m_file->Name + ": " + reason;
    return false;
}

bool DataBlockBinaryRead::ReadBinaryBlock()
{
    long long const size = m_file->_Size();
    long long const pos = m_block->BinaryRef.Pos;
    if (size < 0)
        return _Fail("the binary file is not open");
    if (pos < 0 || pos > size - 8)
        return _Fail("the position lies outside the file");
    if (!m_file->_Seek(pos))
        return _Fail("cannot seek to the position");
    BinaryFileTagRead tag(m_file.get(), size);
    if (!tag.IsValid())
        return _Fail("the record does not fit into the file");
    if (tag.GetID() != eTagDataBlock)
        return _Fail("no data block record at the position");
    if (!tag.ParseData(this, {}))
        return _Fail("a tag of the record does not fit into its parent");
    return true;
}

bool DataBlockBinaryRead::HandleTag(BinaryFileTagRead const& tag, std::vector<unsigned int> const&)
{
    if (tag.GetID() != eTagGeometry)
        return true;
    switch (m_block->GetKind())
    {
    case DataBlock::eContour:
        return _HandlePolygon(tag);
    case DataBlock::eVectorBlock:
        if (m_block->VectorMode == 1)
            return _HandleChains(tag);
        if (m_block->VectorMode == 0)
            return _HandleVectors(tag);
        return true;
    case DataBlock::ePointBlock:
        return _HandlePoints(tag);
    default:
        return true;
    }
}

// Inlined into the geometry loops of this file; the reasons are built out of line.
[[gnu::always_inline]] inline bool DataBlockBinaryRead::_ReadPoint(TagStream& in, std::int64_t& x, std::int64_t& y)
{
    int const first = in.ReadCoordinate(x);
    int const second = first == 0 ? in.ReadCoordinate(y) : first;
    if (second != 0) [[unlikely]]
        return _FailPoint(second);
    return true;
}

[[gnu::always_inline]] inline bool DataBlockBinaryRead::_DecodePoint(TagStream const& in,
                                                                     std::uint32_t const* words,
                                                                     std::int64_t& x, std::int64_t& y)
{
    if (!in.DecodeWord(words[0], x) || !in.DecodeWord(words[1], y)) [[unlikely]]
        return _FailPoint(2);
    return true;
}

[[gnu::noinline, gnu::cold]] bool DataBlockBinaryRead::_FailPoint(int status)
{
    return _Fail(status == 1 ? "the geometry ends early" : "a coordinate is not finite or out of range");
}

bool DataBlockBinaryRead::_HandlePolygon(BinaryFileTagRead const& tag)
{
    if (tag.GetSize() % 8 != 0)
        return _Fail("the polygon's size is not a whole number of points");
    auto border = m_slice.GetBorderUpdate();
    M2DSliceContour* contour = border->AddNewContour();
    m_block->SetContour(contour);
    TagStream in(m_file.get(), tag.GetSize());
    for (std::uint32_t i = 0; i < tag.GetSize() / 8; ++i)
    {
        std::int64_t x = 0, y = 0;
        if (!_ReadPoint(in, x, y))
            return false;
        contour->AppendPoint(x, y);
    }
    return true;
}

bool DataBlockBinaryRead::_HandlePoints(BinaryFileTagRead const& tag)
{
    if (tag.GetSize() % 8 != 0)
        return _Fail("the point block's size is not a whole number of points");
    auto points = m_slice.GetPointsUpdate();
    M2DSlicePointBlock* block = points->AddNewBlock();
    m_block->SetPointBlock(block);
    TagStream in(m_file.get(), tag.GetSize());
    for (std::uint32_t i = 0; i < tag.GetSize() / 8; ++i)
    {
        M2DSlicePoint p;
        if (!_ReadPoint(in, p.x, p.y))
            return false;
        block->Append(p);
    }
    return true;
}

bool DataBlockBinaryRead::_HandleVectors(BinaryFileTagRead const& tag)
{
    if (tag.GetSize() % 16 != 0)
        return _Fail("the vector block's size is not a whole number of vectors");
    auto vectors = m_slice.GetVectorsUpdate();
    M2DSliceVectorBlock* block = vectors->AddNewBlock();
    m_block->SetVectorBlock(block);
    block->reserve(tag.GetSize() / 16);
    TagStream in(m_file.get(), tag.GetSize());
    std::uint32_t const count = tag.GetSize() / 16;
    std::uint32_t i = 0;
    while (i < count)
    {
        // The vectors the buffer holds whole are decoded straight from it; a vector that reaches past it
        // is read word by word, which refills the buffer.
        std::size_t const whole = std::min<std::size_t>(in.Buffered() / 4, count - i);
        if (whole == 0)
        {
            std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!_ReadPoint(in, x1, y1) || !_ReadPoint(in, x2, y2))
                return false;
            block->emplace_back(x1, y1, x2, y2);
            ++i;
            continue;
        }
        std::uint32_t const* const words = in.TakeBuffered(4 * whole);
        for (std::size_t k = 0; k < whole; ++k)
        {
            std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!_DecodePoint(in, words + 4 * k, x1, y1) || !_DecodePoint(in, words + 4 * k + 2, x2, y2))
                return false;
            block->emplace_back(x1, y1, x2, y2);
        }
        i += static_cast<std::uint32_t>(whole);
    }
    return true;
}

bool DataBlockBinaryRead::_HandleChains(BinaryFileTagRead const& tag)
{
    auto vectors = m_slice.GetVectorsUpdate();
    M2DSliceVectorBlock* block = vectors->AddNewBlock();
    m_block->SetVectorBlock(block);
    if (tag.GetSize() % 4 != 0)
        return _Fail("the chains' size is not a whole number of words");
    // A chain of n points takes 4 + 8n bytes for its n - 1 vectors: at least one vector per 20 bytes
    // unless chains of one point occur, and single vectors are the common case (hatches).
    block->reserve(tag.GetSize() / 20);
    TagStream in(m_file.get(), tag.GetSize());
    for (;;)
    {
        std::uint32_t count = 0;
        if (!in.ReadWord(count))
            return _Fail("the chains end without their end mark");
        if (count == 0)
            return true;
        if (static_cast<std::uint64_t>(count) > in.Remaining() / 8)
            return _Fail("a chain count of " + std::to_string(count) + " exceeds its tag");
        std::int64_t px = 0, py = 0;
        if (std::uint32_t const* const words = in.TakeBuffered(2 * std::size_t(count)))
        {
            // The whole chain is in the buffer: no end of the tag to look out for on each point.
            if (!_DecodePoint(in, words, px, py))
                return false;
            for (std::uint32_t i = 1; i < count; ++i)
            {
                std::int64_t x = 0, y = 0;
                if (!_DecodePoint(in, words + 2 * std::size_t(i), x, y))
                    return false;
                block->push_back(M2DSliceVector(px, py, x, y));
                px = x;
                py = y;
            }
            continue;
        }
        if (!_ReadPoint(in, px, py))
            return false;
        for (std::uint32_t i = 1; i < count; ++i)
        {
            std::int64_t x = 0, y = 0;
            if (!_ReadPoint(in, x, y))
                return false;
            block->emplace_back(px, py, x, y);
            px = x;
            py = y;
        }
    }
}

} // namespace BuildJob
} // namespace TrevAM
