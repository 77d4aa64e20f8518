/*
 * Restores a layer file from a container by reading the plain header and then following the coded
 * section symbols. Section headers are written to the output as soon as they are decoded, and the
 * content follows from bytes or from coordinates rebuilt out of residuals. Every decoded symbol
 * passes a check on model capacity and on bits used beyond the stream, and output is charged
 * against a size limit before it is produced. Predictions, model choice and symbol order mirror
 * the compressor, since both sides must adapt their models identically.
 */
#include "am/sliceio/M2DSliceIODecompressor.h"

#include "ContainerModels.h"
#include "HatchJumps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Pieces in which restored content is produced, so that memory does not follow a size read from the stream.
constexpr long long ChunkBytes = 65536;

// Values outside the float range become infinities, because converting such a double to float is
// undefined in C++.
float _ToFloat(double v)
{
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}
} // namespace

M2DSliceIODecompressor::M2DSliceIODecompressor() = default;

M2DSliceIODecompressor::~M2DSliceIODecompressor() = default;

// Reads section 1 and takes versions and tolerances from it. The identifying text must be the
// first entry; the others may come in any order and unknown ones are skipped. The entries must
// fill the section exactly, and both tolerances must be finite and positive, as the coordinates
// are scaled by them.
bool M2DSliceIODecompressor::_ReadHeader()
{
    long long ignored = 0;
    SectionHeader header;
    if (!_LoadHeaderInfoSection(header, ignored) || header.id != 1 || header.size <= 0)
        return false;
    long long consumed = 0;
    auto remainingOf = [&]() { return header.size - consumed; };
    long long counter = 0;
    SectionHeader sub;
    counter = 0;
    if (!_LoadHeaderInfoSection(sub, counter) || sub.id != 2 || sub.size < 0 || sub.size > 512)
        return false;
    // counter starts at 0 and is lowered by each byte read, so subtracting it adds: a two-byte
    // entry header gives -2 and consumed grows by 2.
    consumed -= counter;
    // One byte longer than the largest text accepted and filled with zeros, so strcmp finds an end
    // even if the stored text has none.
    char text[513] = {};
    if (m_inputFile->READ(text, static_cast<unsigned long>(sub.size)) != static_cast<unsigned long>(sub.size))
        return false;
    consumed += sub.size;
    if (std::strcmp(text, ContainerHeader::FileId) != 0)
        return false;
    while (consumed < header.size)
    {
        counter = 0;
        if (!_LoadHeaderInfoSection(sub, counter))
            return false;
        consumed -= counter;
        // An entry must not reach past the end of section 1.
        if (sub.size < 0 || sub.size > remainingOf())
            return false;
        bool ok = true;
        switch (sub.id)
        {
        case 3:
        case 4: {
            unsigned int v = 0;
            ok = sub.size == 4 && m_inputFile->ReadInt32(&v, 1) == 4;
            (sub.id == 3 ? m_versionMajor : m_versionMinor) = v;
            break;
        }
        case 6:
        case 7: {
            double v = 0;
            ok = sub.size == 8 && m_inputFile->READ(&v, 1) == 1;
            (sub.id == 6 ? m_polygonCompressionTolerance : m_hatchCompressionTolerance) = v;
            break;
        }
        default:
            ok = m_inputFile->SEEK(sub.size, 1);
            break;
        }
        if (!ok)
            return false;
        consumed += sub.size;
    }
    return consumed == header.size && std::isfinite(m_polygonCompressionTolerance) &&
           m_polygonCompressionTolerance > 0 && std::isfinite(m_hatchCompressionTolerance) &&
           m_hatchCompressionTolerance > 0 && m_versionMajor != 0 && m_versionMajor >= m_versionMinor;
}

// Decodes one symbol. The caller may use symbol only when the result is true.
bool M2DSliceIODecompressor::_DecodeSymbol(ModelOrder2& model, unsigned& symbol)
{
    if (!model.HasCapacity(1))
        return false;
    model.DecodeNext(symbol);
    // Running out of coded bits before the end symbol: the stream is truncated or damaged.
    return m_coder.GetBitsPastLimit() <= M2DArithmeticCoder::WindowBits;
}

// Charges bytes against the limit on restored output. The sum is never formed directly, so it
// cannot overflow: with a limit of 100 and 90 already used, a request for 20 fails because 90 >
// 80.
bool M2DSliceIODecompressor::_Reserve(unsigned long long bytes)
{
    if (bytes > m_maxRestoredSize || m_restored > m_maxRestoredSize - bytes)
        return false;
    m_restored += bytes;
    return true;
}

bool M2DSliceIODecompressor::_Write(void const* data, unsigned long bytes)
{
    return m_outputFile->WRITE(static_cast<unsigned char const*>(data), bytes) == bytes;
}

// Decodes an id and a size and at once writes them to the output as a section header. On success
// size lies between 0 and MaxValue, which lets the callers convert it to unsigned.
bool M2DSliceIODecompressor::_DecodeSectionHeader(std::uint64_t& id, long long& size)
{
    unsigned l = 0, m = 0, b = 0;
    // Four bytes are the most an id can have; the bound also keeps the index into idByteModels and
    // the shift below in range.
    if (!_DecodeSymbol(m_models->idLengthModel, l) || l > 4)
        return false;
    id = 0;
    for (unsigned i = 0; i < l; ++i)
    {
        if (!_DecodeSymbol(m_models->idByteModels[i], b) || b > 255)
            return false;
        id |= std::uint64_t(b) << (8 * i);
    }
    if (!_DecodeSymbol(m_models->sizeLengthModel, m) || m > 8)
        return false;
    std::uint64_t w = 0;
    for (unsigned i = 0; i < m; ++i)
    {
        if (!_DecodeSymbol(m_models->sizeByteModels[i], b) || b > 255)
            return false;
        w |= std::uint64_t(b) << (8 * i);
    }
    // The lowest bit tells whether the size had the eight-byte form. For w = 401 the size is 200
    // and forced is set, so the output gets 0xE0, six zero bytes and 0xC8 rather than 0x20 0xC8.
    std::uint64_t const s = w >> 1;
    bool const forced = (w & 1) != 0;
    if (s > MaxValue)
        return false;
    size = static_cast<long long>(s);
    int const idLength = _GetEncodedSize(static_cast<long long>(id));
    int const sizeLength = forced ? 8 : _GetEncodedSize(size);
    // The header's own bytes count towards the limit, so a stream of many empty sections is
    // bounded as well.
    if (!_Reserve(static_cast<unsigned long long>(idLength + sizeLength)))
        return false;
    long long count = 0;
    return _WriteSectionID(static_cast<long long>(id), idLength, count, false) &&
           _WriteSectionSize(size, sizeLength, count, forced);
}

// Decodes size bytes through one model. The full size is checked against the limit and the model's
// capacity before the first byte, then the work goes in pieces: 100000 bytes are written as 65536
// and 34464.
bool M2DSliceIODecompressor::_DecodeBytes(ModelOrder2& model, long long size)
{
    if (!_Reserve(static_cast<unsigned long long>(size)) ||
        !model.HasCapacity(static_cast<unsigned long long>(size)))
        return false;
    long long left = size;
    while (left > 0)
    {
        long long const n = std::min(left, ChunkBytes);
        if (m_dataBuffer.size() < static_cast<std::size_t>(n))
            m_dataBuffer.resize(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i)
        {
            unsigned b = 0;
            // A model may deliver symbols that are not byte values, and these must not be cut down
            // to a byte.
            if (!_DecodeSymbol(model, b) || b > 255)
                return false;
            m_dataBuffer[static_cast<std::size_t>(i)] = static_cast<unsigned char>(b);
        }
        if (!_Write(m_dataBuffer.data(), static_cast<unsigned long>(n)))
            return false;
        left -= n;
    }
    return true;
}

// The inverse of _EncodeCoordinate: symbol 5 with the bytes 0x2C and 0x01 gives -300. More than
// eight magnitude bytes are refused.
bool M2DSliceIODecompressor::_DecodeCoordinate(long long& value, int group)
{
    ContainerModels::CoordinateGroup* groups[] = {&m_models->firstPolyModels,   &m_models->secondPolyModels,
                                                  &m_models->polyModels,        &m_models->firstHatchModels,
                                                  &m_models->secondHatchModels, &m_models->hatchModels};
    ContainerModels::CoordinateGroup& g = *groups[group];
    unsigned symbol = 0, b = 0;
    if (!_DecodeSymbol(g.length, symbol) || symbol / 2 > 8)
        return false;
    std::uint64_t magnitude = 0;
    for (unsigned i = 0; i < symbol / 2; ++i)
    {
        if (!_DecodeSymbol(g.bytes[i], b) || b > 255)
            return false;
        magnitude |= std::uint64_t(b) << (8 * i);
    }
    // Keeps the conversion to signed and the negation below from overflowing.
    if (magnitude > std::uint64_t(INT64_MAX))
        return false;
    value = (symbol & 1) != 0 ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

// Rebuilds points from their residuals. Residuals 10, 10, 0 give 10, then 10 + 10 = 20, then 0 + 2
// * 20 - 10 = 30.
bool M2DSliceIODecompressor::_DecodePolygonData()
{
    std::uint64_t id = 0;
    long long size = 0;
    if (!_DecodeSectionHeader(id, size) || size % 8 != 0 || size < 8)
        return false;
    long long const n = size / 8;
    // Two coordinates per point; nearly all of them go through polyModels, so its capacity is
    // checked for the whole section in advance.
    if (!_Reserve(static_cast<unsigned long long>(size)) ||
        !m_models->polyModels.HasCapacity(2 * static_cast<unsigned long long>(n)))
        return false;
    // Sums run in unsigned arithmetic: a damaged stream may give any residuals.
    std::uint64_t px = 0, py = 0, ppx = 0, ppy = 0;
    long long const chunkPoints = ChunkBytes / 8;
    long long k = 0;
    while (k < n)
    {
        long long const m = std::min(n - k, chunkPoints);
        m_pointBuffer.assign(static_cast<std::size_t>(2 * m), 0.0f);
        // k runs on across the pieces, and the previous two points are kept outside the loop, so a
        // new piece continues the prediction instead of starting afresh.
        for (long long i = 0; i < m; ++i, ++k)
        {
            long long rx = 0, ry = 0;
            int const group = k == 0 ? 0 : (k == 1 ? 1 : 2);
            if (!_DecodeCoordinate(rx, group) || !_DecodeCoordinate(ry, group))
                return false;
            std::uint64_t x = std::uint64_t(rx), y = std::uint64_t(ry);
            if (k == 1)
            {
                x += px;
                y += py;
            }
            else if (k >= 2)
            {
                x += 2 * px - ppx;
                y += 2 * py - ppy;
            }
            ppx = px;
            ppy = py;
            px = x;
            py = y;
            // A negative coordinate is held as a large unsigned number, so it must go back to
            // signed before it is scaled: -5 is stored as 2^64 - 5.
            m_pointBuffer[static_cast<std::size_t>(2 * i)] =
                _ToFloat(double(static_cast<long long>(x)) * m_polygonCompressionTolerance);
            m_pointBuffer[static_cast<std::size_t>(2 * i + 1)] =
                _ToFloat(double(static_cast<long long>(y)) * m_polygonCompressionTolerance);
        }
        if (m_outputFile->WRITE(m_pointBuffer.data(), static_cast<unsigned long>(2 * m)) !=
            static_cast<unsigned long>(2 * m))
            return false;
    }
    return true;
}

// Rebuilds hatches in pieces of up to 4096. It inverts the two predictions of the compressor: a
// start follows from the previous end, an end from the previous start, each corrected by an
// earlier jump.
bool M2DSliceIODecompressor::_DecodeHatchDataAlternate()
{
    std::uint64_t id = 0;
    long long size = 0;
    if (!_DecodeSectionHeader(id, size) || id != 20 || size % 16 != 0 || size < 16)
        return false;
    long long const n = size / 16;
    if (!_Reserve(static_cast<unsigned long long>(size)) ||
        !m_models->hatchModels.HasCapacity(4 * static_cast<unsigned long long>(n)))
        return false;
    std::uint64_t s[2] = {0, 0}, e[2] = {0, 0}; // the previous hatch
    HatchJumps<std::uint64_t> jumps;
    long long const chunkHatches = ChunkBytes / 16;
    long long k = 0;
    while (k < n)
    {
        long long const m = std::min(n - k, chunkHatches);
        m_pointBuffer.assign(static_cast<std::size_t>(4 * m), 0.0f);
        for (long long i = 0; i < m; ++i, ++k)
        {
            // Separate from s and e because both old ends of the previous hatch are still needed
            // while the new ones are computed.
            std::uint64_t ns[2], ne[2];
            if (k == 0)
            {
                long long v[4];
                if (!_DecodeCoordinate(v[0], 3) || !_DecodeCoordinate(v[1], 3) ||
                    !_DecodeCoordinate(v[2], 4) || !_DecodeCoordinate(v[3], 4))
                    return false;
                for (int a = 0; a < 2; ++a)
                {
                    ns[a] = std::uint64_t(v[a]);
                    ne[a] = ns[a] + std::uint64_t(v[2 + a]);
                }
            }
            else
            {
                long long r1[2], r2[2];
                // Both start residuals come before both end residuals, as they were coded.
                if (!_DecodeCoordinate(r1[0], 5) || !_DecodeCoordinate(r1[1], 5) ||
                    !_DecodeCoordinate(r2[0], 5) || !_DecodeCoordinate(r2[1], 5))
                    return false;
                for (int a = 0; a < 2; ++a)
                {
                    ns[a] = e[a] + jumps.TwoBack(k, a) + std::uint64_t(r1[a]);
                    ne[a] = s[a] + jumps.Previous(k, a) + std::uint64_t(r2[a]);
                    // ns - e is the same jump the compressor recorded, and it is stored after both
                    // predictions there too.
                    jumps.Record(k, a, ns[a] - e[a]);
                }
            }
            for (int a = 0; a < 2; ++a)
            {
                s[a] = ns[a];
                e[a] = ne[a];
            }
            float* out = &m_pointBuffer[static_cast<std::size_t>(4 * i)];
            double const t = m_hatchCompressionTolerance;
            out[0] = _ToFloat(double(static_cast<long long>(s[0])) * t);
            out[1] = _ToFloat(double(static_cast<long long>(s[1])) * t);
            out[2] = _ToFloat(double(static_cast<long long>(e[0])) * t);
            out[3] = _ToFloat(double(static_cast<long long>(e[1])) * t);
        }
        if (m_outputFile->WRITE(m_pointBuffer.data(), static_cast<unsigned long>(4 * m)) !=
            static_cast<unsigned long>(4 * m))
            return false;
    }
    return true;
}

// Handles symbols until the current container closes or the end symbol arrives. Each opened
// container is a recursive call, limited by MaxDepth so that nesting in the stream cannot exhaust
// the stack. finished is shared by all levels, so one end symbol stops every loop.
bool M2DSliceIODecompressor::_DecodeNextSection(bool& finished, int depth)
{
    if (depth > MaxDepth)
        return false;
    while (!finished)
    {
        unsigned symbol = 0;
        if (!_DecodeSymbol(m_models->sectionModel, symbol))
            return false;
        std::uint64_t id = 0;
        long long size = 0;
        switch (symbol)
        {
        case SymbolOpen:
            // A container's size is only passed on to the output; where its children end is
            // decided by SymbolClose.
            if (!_DecodeSectionHeader(id, size) || !_DecodeNextSection(finished, depth + 1))
                return false;
            break;
        case SymbolClose:
            // At depth 0 this returns true with finished still false, which StartDecompress treats
            // as a failure.
            return true;
        case SymbolRaw:
            if (!_DecodeSectionHeader(id, size) ||
                !_DecodeBytes(m_models->RawModel(static_cast<long long>(id)), size))
                return false;
            break;
        case SymbolText:
            if (!_DecodeSectionHeader(id, size) || !_DecodeBytes(m_models->charModel, size))
                return false;
            break;
        case SymbolFloat: {
            if (!_DecodeSectionHeader(id, size) || !_Reserve(4))
                return false;
            // FloatModels can yield no set for an id, hence the null test before the models are
            // used.
            auto* models = id <= 17 ? m_models->FloatModels(static_cast<long long>(id)) : nullptr;
            unsigned char bytes[4] = {0, 0, 0, 0};
            if (models == nullptr)
            {
                _Write(bytes, 4);
                return false;
            }
            for (int k = 0; k < 4; ++k)
            {
                unsigned b = 0;
                if (!_DecodeSymbol((*models)[k], b) || b > 255)
                    return false;
                bytes[k] = static_cast<unsigned char>(b);
            }
            if (!_Write(bytes, 4))
                return false;
            break;
        }
        case SymbolPolygon:
            if (!_DecodePolygonData())
                return false;
            break;
        case SymbolHatch:
            if (!_DecodeHatchDataAlternate())
                return false;
            break;
        case SymbolEnd:
            finished = true;
            return true;
        default:
            return false;
        }
    }
    return true;
}

// Restores the whole container from the input's current position, which must be its first byte.
// Returning before the coded stream is reached leaves the output open; from there on it is closed
// here, whatever the outcome.
bool M2DSliceIODecompressor::StartDecompress()
{
    if (m_inputFile == nullptr || m_outputFile == nullptr)
        return false;
    SetSectionFiles(m_inputFile, m_outputFile);
    if (!_ReadHeader())
        return false;
    // The coded stream runs from here to the 4-byte trailer; the decoder reads no further.
    long long const streamBytes = m_inputFile->SIZE() - m_inputFile->TELL() - 4;
    bool ok = streamBytes > 0;
    if (ok)
    {
        m_coder.SetInFile(m_inputFile);
        // The limit is given in bits; _DecodeSymbol measures against it to notice a stream that
        // ends too soon.
        m_coder.SetMaxBitsToRead(static_cast<unsigned long long>(streamBytes) * 8);
        bool finished = false;
        // Both are needed: decoding must run without error and must have met the end symbol.
        ok = _DecodeNextSection(finished, 0) && finished;
    }
    // Closed before the result is formed, so that data failing to reach the file at this point
    // also makes the call fail.
    bool const closed = m_outputFile->CLOSE();
    return ok && closed;
}
