/*
 * Compresses a sectioned layer file into a container: a plain header, an arithmetic-coded stream
 * and a four-byte trailer. The input is walked section by section, and a section's id together
 * with its parent decides how its content is coded. Containers recurse, coordinates are quantised
 * and coded as residuals against a prediction, and everything else is coded byte by byte. Each
 * section starts with a symbol from sectionModel, which tells the decompressor what to expect.
 * Models adapt as they code, so the order of symbols and the model chosen for each must match the
 * decompressor exactly.
 */
#include "am/sliceio/M2DSliceIOCompressor.h"

#include "ContainerModels.h"
#include "HatchJumps.h"

#include <cmath>
#include <cstring>

// The rows of the section-ID table (the RowId values below).
enum class M2DSliceIOCompressor::Rows : int
{
};

namespace
{
// The coding chosen for a section's content; _EncodeChild maps each value to a method.
enum class Kind
{
    Container,
    Text,
    Float,
    PolygonCoordinates,
    HatchCoordinates,
    Raw,
    Crc
};

struct Child
{
    Kind kind = Kind::Raw;
    int rows = 0; // the rows of a container child
};

// Names the parent a section is found in, because the same id is treated differently by place: id
// 7 is text under RModelInfo but plain bytes under RHeader.
enum RowId : int
{
    RTop,
    RHeader,
    RModelInfo,
    RBuildStyle,
    RShadow,
    RSeekTable,
    RSeekEntry,
    RLayer,
    RPolygon,
    RHatch,
    RPointSeq,
    RBuildParams
};

// Looks up how a section with this id is coded inside the given parent. A pair that is not listed
// comes out as Raw, so an unknown section is still carried over byte for byte.
Child _Classify(int rows, std::int64_t id)
{
    auto container = [](int r) { return Child{Kind::Container, r}; };
    switch (rows)
    {
    case RTop:
        if (id == 1)
            return container(RHeader);
        if (id == 8)
            return container(RSeekTable);
        if (id == 10)
            return container(RLayer);
        if (id == 21)
            return Child{Kind::Crc, 0};
        break;
    case RHeader:
        if (id == 2)
            return Child{Kind::Text, 0};
        if (id == 5)
            return container(RModelInfo);
        break;
    case RModelInfo:
        if (id == 7)
            return Child{Kind::Text, 0};
        if (id == 13)
            return container(RBuildStyle);
        if (id == 30)
            return container(RShadow);
        break;
    case RBuildStyle:
    case RBuildParams:
        if (id == 15 || id == 16 || id == 17)
            return Child{Kind::Float, 0};
        break;
    case RShadow:
        if (id == 31)
            return Child{Kind::PolygonCoordinates, 0};
        break;
    case RSeekTable:
        if (id == 9)
            return container(RSeekEntry);
        break;
    case RLayer:
        if (id == 11)
            return container(RPolygon);
        if (id == 12)
            return container(RHatch);
        if (id == 28)
            return container(RPointSeq);
        break;
    case RPolygon:
    case RHatch:
    case RPointSeq:
        // All three parents share this child; the coordinate ids below are each tied to one
        // parent.
        if (id == 32)
            return container(RBuildParams);
        if ((rows == RPolygon && id == 19) || (rows == RPointSeq && id == 29))
            return Child{Kind::PolygonCoordinates, 0};
        if (rows == RHatch && id == 20)
            return Child{Kind::HatchCoordinates, 0};
        break;
    default:
        break;
    }
    return Child{Kind::Raw, 0};
}

// The number of little-endian bytes of v: 0 for 0, else the smallest L with v < 256^L.
int _ByteLength(unsigned long long v)
{
    int n = 0;
    for (; v != 0; v >>= 8)
        ++n;
    return n;
}

// Largest quantised magnitude kept: residuals of three such values still fit 64 bits.
constexpr double QuantLimit = 1152921504606846976.0; // 2^60
} // namespace

M2DSliceIOCompressor::M2DSliceIOCompressor() = default;

M2DSliceIOCompressor::~M2DSliceIOCompressor() = default;

// Turns v into a whole number of steps of t. With t = 0.5, 0.9 is 1.8 steps and gives 2, 0.75 is
// 1.5 steps and gives 1, and -0.9 gives -2. Fails when the result would be too large.
bool M2DSliceIOCompressor::_Quantise(double v, double t, long long& q)
{
    double const u = v / t;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well; the cast below needs a finite value in range.
    if (!(std::fabs(u) < QuantLimit))
        return false;
    double const whole = std::trunc(u);
    q = static_cast<long long>(whole);
    // Nearest grid step, halves towards zero, on both sides of 0: a coordinate on the grid comes back as it
    // was, also when its float lies a hair closer to 0 than the grid value.
    if (u - whole > 0.5)
        q += 1;
    else if (u - whole < -0.5)
        q -= 1;
    return true;
}

// Replaces v by its magnitude and packs byte count and sign into one symbol: 0 gives 0, 5 gives 2,
// -5 gives 3, and -300 gives 5 (two bytes, negative).
void M2DSliceIOCompressor::_PrepareEncodeCoordinate(long long& v, unsigned& symbol)
{
    bool const negative = v < 0;
    if (negative)
        v = -v;
    symbol =
        2u * static_cast<unsigned>(_ByteLength(static_cast<unsigned long long>(v))) + (negative ? 1u : 0u);
}

bool M2DSliceIOCompressor::_Encode(ModelOrder2& model, unsigned symbol)
{
    // A model past the coder's total would make a stream nobody can decode.
    if (!model.HasCapacity(1))
        return false;
    model._Encode(symbol);
    return true;
}

bool M2DSliceIOCompressor::_WriteHeader()
{
    long long count = 0;
    // 200 takes two bytes, as does any size from 32 to 8191. The four numeric entries alone need 6
    // + 6 + 10 + 10 = 32 bytes, so the real size never fits one byte; above 8191 the length check
    // in the patch fails.
    bool ok = _WriteSectionID(1, 1, count, false) && _WriteSectionSize(200, 2, count, false);
    long long const contentStart = count;
    // Once a write has failed, ok stays false and the later calls do nothing, so a single test
    // after the last entry is enough.
    auto writeSub = [&](long long id, void const* data, long long size) {
        if (!ok)
            return;
        ok = _WriteSectionHeader(static_cast<unsigned long>(id), size, count);
        if (ok)
        {
            unsigned long const n = m_outputFile->WRITE(static_cast<unsigned char const*>(data),
                                                        static_cast<unsigned long>(size));
            count += static_cast<long long>(n);
            ok = n == static_cast<unsigned long>(size);
        }
    };
    std::uint32_t const major = ContainerHeader::VersionMajor, minor = ContainerHeader::VersionMinor;
    unsigned char majorBytes[4], minorBytes[4], polygon[8], hatch[8];
    for (int i = 0; i < 4; ++i)
    {
        majorBytes[i] = static_cast<unsigned char>(major >> (8 * i));
        minorBytes[i] = static_cast<unsigned char>(minor >> (8 * i));
    }
    std::memcpy(polygon, &m_polygonCompressionTolerance, 8);
    std::memcpy(hatch, &m_hatchCompressionTolerance, 8);
    // The decompressor expects id 2 as the first entry and accepts the others in any order. The +
    // 1 writes the text's terminating zero too.
    writeSub(2, ContainerHeader::FileId, static_cast<long long>(std::strlen(ContainerHeader::FileId)) + 1);
    writeSub(3, majorBytes, 4);
    writeSub(4, minorBytes, 4);
    writeSub(5, ContainerHeader::Creator, static_cast<long long>(std::strlen(ContainerHeader::Creator)) + 1);
    writeSub(6, polygon, 8);
    writeSub(7, hatch, 8);
    if (!ok)
        return false;
    long long const content = count - contentStart;
    long long const end = m_outputFile->TELL();
    // A separate counter, because the patched bytes are already part of count.
    long long patch = 0;
    ok = m_outputFile->SEEK(0, 0) && _WriteSectionID(1, 1, patch, false) &&
         _WriteSectionSize(content, 2, patch, false) && m_outputFile->SEEK(end, 0);
    return ok;
}

// Codes the id and then the size, each as a byte count followed by that many bytes, lowest first.
// An id of 0 has a count of 0 and no bytes. The id is held to 32 bits because the decompressor
// accepts at most four id bytes.
bool M2DSliceIOCompressor::_EncodeSectionHeader(std::int64_t id, long long size, bool forced)
{
    if (id < 0 || static_cast<unsigned long long>(id) > 0xFFFFFFFFull || size < 0 ||
        static_cast<unsigned long long>(size) > (MaxValue >> 1))
        return false;
    auto const uid = static_cast<unsigned long long>(id);
    int const l = _ByteLength(uid);
    if (!_Encode(m_models->idLengthModel, static_cast<unsigned>(l)))
        return false;
    for (int i = 0; i < l; ++i)
        if (!_Encode(m_models->idByteModels[i], static_cast<unsigned>((uid >> (8 * i)) & 0xFF)))
            return false;
    // The forced flag travels as the lowest bit of the size. Size 200 with forced set gives 401,
    // or 0x191, coded as length 2 and the bytes 0x91 and 0x01. The limit of MaxValue >> 1 above
    // leaves room for that bit.
    unsigned long long const w = 2ull * static_cast<unsigned long long>(size) + (forced ? 1u : 0u);
    int const m = _ByteLength(w);
    if (!_Encode(m_models->sizeLengthModel, static_cast<unsigned>(m)))
        return false;
    for (int i = 0; i < m; ++i)
        if (!_Encode(m_models->sizeByteModels[i], static_cast<unsigned>((w >> (8 * i)) & 0xFF)))
            return false;
    return true;
}

// Reads one section header from the input. remaining drops by the header's bytes only; the content
// is left for the caller to subtract.
bool M2DSliceIOCompressor::_ReadChild(SectionHeader& header, bool& forced, long long& remaining)
{
    long long id = 0, size = 0;
    if (!_LoadLFNumber(id, remaining))
        return false;
    // Taken between the two numbers, so that the difference below is the width of the size alone.
    long long const before = remaining;
    if (!_LoadLFNumber(size, remaining))
        return false;
    // A size given in 8 bytes that would fit fewer was written as a placeholder: restore that form.
    forced = before - remaining == 8 && _GetEncodedSize(size) < 8;
    header.id = id;
    header.size = size;
    return true;
}

bool M2DSliceIOCompressor::_EncodeChild(Rows rows, SectionHeader const& header, bool forced)
{
    Child const child = _Classify(static_cast<int>(rows), header.id);
    switch (child.kind)
    {
    case Kind::Container:
        return _EncodeContainer(static_cast<Rows>(child.rows), header, forced);
    case Kind::Text:
        return _EncodeRawSection(SymbolText, m_models->charModel, header, forced);
    case Kind::Float:
        // A laser value is 4 bytes; any other size is kept as plain bytes so that nothing is lost.
        if (header.size == 4)
            return _EncodeFloatSection(header);
        return _EncodeRawSection(SymbolRaw, m_models->RawModel(header.id), header, forced);
    case Kind::PolygonCoordinates:
        return _EncodePolygonCoordinatesData(header);
    case Kind::HatchCoordinates:
        return _EncodeHatchCoordinateSection(header);
    case Kind::Crc:
        return _EncodeCRCSection();
    case Kind::Raw:
    default:
        return _EncodeRawSection(SymbolRaw, m_models->RawModel(header.id), header, forced);
    }
}

// Codes an opening symbol, the header, the children and a closing symbol. remaining reaches 0
// through both parts of a child: in a container of 12 bytes, a child with a 2-byte header and 10
// bytes of content leaves 12 - 2 - 10 = 0. This relies on each child's coder reading exactly its
// content from the input.
bool M2DSliceIOCompressor::_EncodeContainer(Rows rows, SectionHeader const& header, bool forced)
{
    if (!_Encode(m_models->sectionModel, SymbolOpen) || !_EncodeSectionHeader(header.id, header.size, forced))
        return false;
    bool ok = true;
    long long remaining = header.size;
    while (ok && remaining > 0)
    {
        SectionHeader child;
        bool childForced = false;
        if (!_ReadChild(child, childForced, remaining))
        {
            ok = false;
            break;
        }
        ok = _EncodeChild(rows, child, childForced);
        if (ok)
            remaining -= child.size;
    }
    // Coded after a failed child too; the failure itself is still returned through ok.
    bool const closed = _Encode(m_models->sectionModel, SymbolClose);
    return ok && closed;
}

// Codes the content as single bytes through one model, in pieces of up to 4096. A section of size
// 0 consists of its symbol and header alone.
bool M2DSliceIOCompressor::_EncodeRawSection(unsigned symbol, ModelOrder2& model, SectionHeader const& header,
                                             bool forced)
{
    // Capacity for the whole content is checked before anything is coded, which is why the loop
    // below can call the model directly instead of going through _Encode.
    if (!model.HasCapacity(static_cast<unsigned long long>(header.size)))
        return false;
    if (!_Encode(m_models->sectionModel, symbol) || !_EncodeSectionHeader(header.id, header.size, forced))
        return false;
    unsigned char chunk[4096];
    long long left = header.size;
    while (left > 0)
    {
        unsigned long const want = static_cast<unsigned long>(
            left < static_cast<long long>(sizeof chunk) ? left : static_cast<long long>(sizeof chunk));
        unsigned long const got = m_inputFile->READ(chunk, want);
        for (unsigned long i = 0; i < got; ++i)
            model._Encode(chunk[i]);
        if (got != want)
            return false;
        left -= static_cast<long long>(got);
    }
    return true;
}

// Each of the four byte positions has its own model, in a set picked by section id, so the bytes
// are not mixed in one statistic.
bool M2DSliceIOCompressor::_EncodeFloatSection(SectionHeader const& header)
{
    auto* models = m_models->FloatModels(header.id);
    if (models == nullptr || !_Encode(m_models->sectionModel, SymbolFloat) ||
        !_EncodeSectionHeader(header.id, header.size, false))
        return false;
    unsigned char bytes[4];
    if (m_inputFile->READ(bytes, 4) != 4)
        return false;
    for (int k = 0; k < 4; ++k)
        if (!_Encode((*models)[k], bytes[k]))
            return false;
    return true;
}

// Copies the four checksum bytes as they are. The decompressor has no case of its own for them: it
// sees SymbolRaw with id 21 and takes RawModel(21), so that call must yield the same byteModel
// used here.
bool M2DSliceIOCompressor::_EncodeCRCSection()
{
    if (!_Encode(m_models->sectionModel, SymbolRaw) || !_EncodeSectionHeader(21, 4, false))
        return false;
    unsigned char bytes[4];
    if (m_inputFile->READ(bytes, 4) != 4)
        return false;
    for (unsigned char b : bytes)
        if (!_Encode(m_models->byteModel, b))
            return false;
    return true;
}

// Codes one residual: the length-and-sign symbol, then the magnitude bytes, lowest first. -300
// becomes symbol 5 followed by 0x2C and 0x01; 0 is just symbol 0 with no bytes.
bool M2DSliceIOCompressor::_EncodeCoordinate(long long r, int group)
{
    // Indexed by group: 0 to 2 for the first, second and later polygon points, 3 to 5 for the
    // first hatch's start, its extent and the later hatches. _DecodeCoordinate must list them in
    // the same order.
    ContainerModels::CoordinateGroup* groups[] = {&m_models->firstPolyModels,   &m_models->secondPolyModels,
                                                  &m_models->polyModels,        &m_models->firstHatchModels,
                                                  &m_models->secondHatchModels, &m_models->hatchModels};
    ContainerModels::CoordinateGroup& g = *groups[group];
    unsigned symbol = 0;
    _PrepareEncodeCoordinate(r, symbol);
    if (!_Encode(g.length, symbol))
        return false;
    // r holds the magnitude by now; _PrepareEncodeCoordinate changed it in place.
    auto const magnitude = static_cast<unsigned long long>(r);
    for (unsigned i = 0; i < symbol / 2; ++i)
        if (!_Encode(g.bytes[i], static_cast<unsigned>((magnitude >> (8 * i)) & 0xFF)))
            return false;
    return true;
}

// Codes points of two floats each. The first point is coded as it is, the second as a difference,
// and later ones against the straight continuation of the last two. Grid values 10, 20, 30 become
// 10, 10 and 30 - 40 + 10 = 0, so evenly spaced points on a line cost one symbol per axis.
bool M2DSliceIOCompressor::_EncodePolygonCoordinatesData(SectionHeader const& header)
{
    if (!_Encode(m_models->sectionModel, SymbolPolygon) ||
        !_EncodeSectionHeader(header.id, header.size, false))
        return false;
    if (header.size % 8 != 0)
        return false;
    long long const n = header.size / 8;
    long long px = 0, py = 0, ppx = 0, ppy = 0; // the previous point and the one before it
    for (long long k = 0; k < n; ++k)
    {
        float xy[2];
        // With a float buffer READ counts floats, so 2 means the full eight bytes.
        if (m_inputFile->READ(xy, 2) != 2)
            return false;
        long long x = 0, y = 0;
        if (!_Quantise(xy[0], m_polygonCompressionTolerance, x) ||
            !_Quantise(xy[1], m_polygonCompressionTolerance, y))
            return false;
        bool ok = false;
        if (k == 0)
            ok = _EncodeCoordinate(x, 0) && _EncodeCoordinate(y, 0);
        else if (k == 1)
            ok = _EncodeCoordinate(x - px, 1) && _EncodeCoordinate(y - py, 1);
        else
            ok = _EncodeCoordinate(x - 2 * px + ppx, 2) && _EncodeCoordinate(y - 2 * py + ppy, 2);
        if (!ok)
            return false;
        // The older point must be saved before px and py are overwritten.
        ppx = px;
        ppy = py;
        px = x;
        py = y;
    }
    return true;
}

// Codes hatches of four floats: start x, start y, end x, end y. The content is read before any
// symbol is coded, so a bad size or a short read leaves the stream untouched.
bool M2DSliceIOCompressor::_EncodeHatchCoordinateSection(SectionHeader const& header)
{
    if (header.size % 16 != 0)
        return false;
    // The whole section is read at once: its size must lie within what the input still holds.
    long long const left = m_inputFile->SIZE() - m_inputFile->TELL();
    if (header.size > left)
        return false;
    std::size_t const floats = static_cast<std::size_t>(header.size / 4);
    m_hatchBuffer.assign(floats, 0.0f);
    if (floats > 0 && m_inputFile->READ(m_hatchBuffer.data(), static_cast<unsigned long>(floats)) != floats)
        return false;
    if (!_Encode(m_models->sectionModel, SymbolHatch) || !_EncodeSectionHeader(header.id, header.size, false))
        return false;
    std::size_t const n = floats / 4;
    std::vector<long long> q(floats);
    for (std::size_t i = 0; i < floats; ++i)
        if (!_Quantise(m_hatchBuffer[i], m_hatchCompressionTolerance, q[i]))
            return false;
    // Per axis a = 0 (x) and 1 (y): S = q[4k + a], E = q[4k + 2 + a].
    HatchJumps<long long> jumps;
    for (std::size_t k = 0; k < n; ++k)
    {
        long long const* h = &q[4 * k];
        if (k == 0)
        {
            // The first hatch has no predecessor: its start is coded as it is and its end relative
            // to that start.
            if (!_EncodeCoordinate(h[0], 3) || !_EncodeCoordinate(h[1], 3) ||
                !_EncodeCoordinate(h[2] - h[0], 4) || !_EncodeCoordinate(h[3] - h[1], 4))
                return false;
            continue;
        }
        long long const* prev = &q[4 * (k - 1)];
        long long r1[2], r2[2];
        for (int a = 0; a < 2; ++a)
        {
            // A start is compared with the previous hatch's end, and an end with the previous
            // hatch's start, which suits lines drawn back and forth. After a hatch from x = 0 to
            // 100, one from 100 to 0 has both differences at 0 before the earlier jumps are
            // subtracted.
            long long const jump = h[a] - prev[2 + a];
            auto const hatch = static_cast<long long>(k);
            r1[a] = jump - jumps.TwoBack(hatch, a);
            r2[a] = h[2 + a] - prev[a] - jumps.Previous(hatch, a);
            // Stored only after both predictions were taken; the decompressor keeps this order, so
            // both sides predict from the same jumps.
            jumps.Record(hatch, a, jump);
        }
        if (!_EncodeCoordinate(r1[0], 5) || !_EncodeCoordinate(r1[1], 5) || !_EncodeCoordinate(r2[0], 5) ||
            !_EncodeCoordinate(r2[1], 5))
            return false;
    }
    return true;
}

// Runs the whole compression. It succeeds only if the header was written, a top-level section 21
// was reached and coded, and the stream was completed; input that ends without that section makes
// _ReadChild fail and the result is false.
bool M2DSliceIOCompressor::StartCompression()
{
    if (m_inputFile == nullptr || m_outputFile == nullptr)
        return false;
    // Every coordinate is divided by the tolerances, and the decompressor refuses any that is not positive.
    if (!(std::isfinite(m_polygonCompressionTolerance) && m_polygonCompressionTolerance > 0) ||
        !(std::isfinite(m_hatchCompressionTolerance) && m_hatchCompressionTolerance > 0))
        return false;
    SetSectionFiles(m_inputFile, m_outputFile);
    bool const header = _WriteHeader();
    // The coder gets the file only after the plain header is in place, as its output follows
    // directly behind.
    m_coder.SetOutFile(m_outputFile);
    bool crcCoded = false;
    if (header)
    {
        for (;;)
        {
            SectionHeader section;
            bool forced = false;
            // There is no enclosing size at the top level; the value merely serves _ReadChild for
            // measuring the size field.
            long long remaining = 0;
            if (!_ReadChild(section, forced, remaining))
                break;
            if (!_EncodeChild(static_cast<Rows>(RTop), section, forced))
                break;
            if (section.id == 21)
            {
                crcCoded = true;
                break;
            }
        }
    }
    // The end symbol, the coder's flush and the trailer are issued in this order even after a
    // failure, and each result is kept for the final test.
    bool const ended = _Encode(m_models->sectionModel, SymbolEnd);
    bool const finished = m_coder.EncodeFinish();
    unsigned char const trailer[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    bool const trailed = m_outputFile->WRITE(trailer, 4) == 4;
    // A block of the coded stream that failed to reach the file is recorded by the file layer.
    bool const written = m_outputFile->GET_RESULT() == 0;
    return header && crcCoded && ended && finished && trailed && written;
}
