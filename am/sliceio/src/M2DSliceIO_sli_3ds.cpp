/*
 * Writes and reads slices as a text header followed by binary layers: a zero byte, a 16-bit z and
 * typed records of 16-bit coordinates, four to a segment. Coordinates are counted in steps whose
 * size comes from the header properties, so the header must be handled before the layers in both
 * directions. Writing leaves the layer thickness as zeros and fills it in when the file is closed.
 * Reading and scanning share one layer parser, which feeds an MLayerInput that builds the slice or
 * only measures it. Contours are stored as loose segments, which the parser chains back into point
 * lists.
 */
#include "am/sliceio/M2DSliceIO_sli_3ds.h"

#include "LayerFileSupport.h"

#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceVectorTypes.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr char HeaderEnd[] = "\x01\x02\x01\x02\x03\x04\x7f";
// The last seven bytes equal HeaderEnd, which _ReadHeader searches for to find where the layers
// begin, so the two constants must change together.
constexpr unsigned char HeaderTail[] = {13, 10, 26, 1, 2, 1, 2, 3, 4, 127};

// The record type of an SLI vector type code, and back (0: not a record type of a code).
unsigned char _RecordOfCode(unsigned short code)
{
    switch (code)
    {
    case 2: return 2;
    case 7: return 3;
    case 8: return 5;
    case 9: return 6;
    case 10: return 7;
    case 11: return 8;
    case 5: return 9;
    case 6: return 11;
    case 3: return 12;
    case 4: return 14;
    // Code 1 lands here, and so does a code without a case; _FetchLayer reads record type 1 as
    // contour segments.
    default: return 1;
    }
}

// Inverse of _RecordOfCode: code 7 is written as record 3, and record 3 gives code 7 again. A new
// pair must go into both switches, or what is written cannot be read back.
unsigned short _CodeOfRecord(unsigned char record)
{
    switch (record)
    {
    case 1: return 1;
    case 2: return 2;
    case 3: return 7;
    case 5: return 8;
    case 6: return 9;
    case 7: return 10;
    case 8: return 11;
    case 9: return 5;
    case 11: return 6;
    case 12: return 3;
    case 14: return 4;
    default: return 0;
    }
}

// Tells whether _ToFile can store the value, using the same rounding. With a step of 10, 655354
// gives 65535.9 and fits as 65535, while 655355 gives 65536.0 and is refused.
bool _Fits(double internal, double step)
{
    double const v = internal / step + 0.5;
    return v >= 0 && v < 65536.0;
}

// Rounds to the nearest step: 126 at a step of 10 gives 13.1 and so 13. The cast is only defined
// for values that pass _Fits, so the check has to come first.
unsigned short _ToFile(double internal, double step)
{
    return static_cast<unsigned short>(internal / step + 0.5);
}

// The segments of one record group (a contour or a vector block), written in records of its type.
void _WriteRecords(MFile& f, unsigned char type, std::vector<M2DSliceVector> const& segments, double step)
{
    std::size_t done = 0;
    while (done < segments.size())
    {
        std::size_t const remaining = segments.size() - done;
        // The count field has 16 bits, so at most 16383 segments go into one record. A longer
        // group sheds records of three segments until the rest fits: 16385 segments become one
        // record of 3 and one of 16382.
        std::size_t const n = 4 * remaining < 65535 ? remaining : 3;
        unsigned short const values = static_cast<unsigned short>(4 * n);
        f.WRITE(&type, 1);
        f.WriteInt16(&values, 1);
        std::vector<unsigned short> data;
        data.reserve(4 * n);
        for (std::size_t i = done; i < done + n; ++i)
        {
            data.push_back(_ToFile(double(segments[i].x1), step));
            data.push_back(_ToFile(double(segments[i].y1), step));
            data.push_back(_ToFile(double(segments[i].x2), step));
            data.push_back(_ToFile(double(segments[i].y2), step));
        }
        f.WriteInt16(data.data(), (unsigned long)data.size());
        done += n;
    }
}

// Turns n points into n - 1 segments, plus one back to the first point when the contour is closed:
// a closed square of four points gives four segments, an open one three. Fewer than two points
// give none.
void _ContourSegments(M2DSliceContour const& c, std::vector<M2DSliceVector>& segments)
{
    segments.clear();
    std::uint64_t const n = c.GetNumPoints();
    if (n < 2)
        return;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i + 1 < n; ++i, p = p->next)
        segments.emplace_back(p->x, p->y, p->next->x, p->next->y);
    // After the loop p stands on the last point, where the closing segment starts.
    if (c.IsClosed())
        segments.emplace_back(p->x, p->y, c.GetFirstPoint()->x, c.GetFirstPoint()->y);
}
} // namespace

M2DSliceIO_sli_3ds::M2DSliceIO_sli_3ds() = default;
M2DSliceIO_sli_3ds::~M2DSliceIO_sli_3ds() = default;

bool M2DSliceIO_sli_3ds::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

bool M2DSliceIO_sli_3ds::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    return true;
}

bool M2DSliceIO_sli_3ds::_ReadFooter(ITarget2DSlices*)
{
    return true;
}

bool M2DSliceIO_sli_3ds::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    // A source without parameters counts with the default spacings, so it still has to agree with
    // the others.
    auto spacings = [](ISource2DSlices const* s) {
        M2DSliceIOParameters const* p = s->GetSliceIOParameters();
        M2DSliceIOParameters const defaults;
        return std::make_pair(p != nullptr ? p->m_spacingX : defaults.m_spacingX,
                              p != nullptr ? p->m_spacingY : defaults.m_spacingY);
    };
    // The header has one -HX and one -HY for the whole file, so the sources must share their
    // spacings. The list must hold at least one source.
    auto const first = spacings(sources.front());
    if (first.first == 0 || first.second == 0)
        return false;
    for (ISource2DSlices const* s : sources)
        if (spacings(s) != first)
            return false;
    // The reader takes "-RES" as a 16-bit number.
    if (m_properties.resolution > 0xFFFF)
    {
        _SetWriteError("the resolution " + std::to_string(m_properties.resolution) + " exceeds 65535");
        return false;
    }
    // The layers written from here on are counted, and their z steps give the layer thickness.
    m_properties.layerCount = 0;
    m_properties.layerThickness = 0;
    double const step = LayerFileSupport::StepOf(m_properties);
    char text[600];
    // -ZS gets six zeros and a blank, a placeholder of seven characters that _CloseFile
    // overwrites. Its width must match the width written there.
    int const n = std::snprintf(
        text, sizeof text,
        "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES %ld -SCL 1.000000 -Z -ZS 000000 "
        "-MSA 40 -CURE 0.100000 -DELTA 0.05 -HX %d -HY %d -HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 -ALT 1 "
        "%s-SLA 250",
        long(m_properties.resolution), int(static_cast<std::uint16_t>(double(first.first) / step + 0.5)),
        int(static_cast<std::uint16_t>(double(first.second) / step + 0.5)),
        m_properties.units == MUnit::GetIE() ? "-MM " : "");
    // snprintf returns the length it needed, so a result of 600 or more means the text was cut.
    if (n <= 0 || n >= int(sizeof text))
        return false;
    return m_file.WRITE(text, (unsigned long)n) == (unsigned long)n &&
           m_file.WRITE(HeaderTail, sizeof HeaderTail) == sizeof HeaderTail;
}

bool M2DSliceIO_sli_3ds::_WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                                     M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    double const step = LayerFileSupport::StepOf(m_properties);
    // Check the whole layer first: nothing of a layer that does not fit the 16-bit fields is written.
    double const zSteps = double(z) / step;
    bool fits = zSteps >= 0 && zSteps < 65536.0;
    for (M2DSlice const* slice : slices)
    {
        for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); fits && c != nullptr;
             c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; fits && i < c->GetNumPoints(); ++i, p = p->next)
                fits = _Fits(double(p->x), step) && _Fits(double(p->y), step);
        }
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); fits && b != nullptr; b = b->next)
            for (M2DSliceVector const& v : *b)
                fits = fits && _Fits(double(v.x1), step) && _Fits(double(v.y1), step) && _Fits(double(v.x2), step) &&
                       _Fits(double(v.y2), step);
    }
    if (!fits)
    {
        _SetWriteError("a value outside the 16-bit range of SLI files");
        return false;
    }
    // A zero byte opens a layer. _FetchLayer tells the next layer from another record by it, so no
    // record may have type 0.
    unsigned char const start = 0;
    unsigned short const fileZ = static_cast<unsigned short>(zSteps);
    m_file.WRITE(&start, 1);
    m_file.WriteInt16(&fileZ, 1);
    std::vector<M2DSliceVector> segments;
    for (std::size_t k = 0; k < slices.size(); ++k)
    {
        M2DSlice const& slice = *slices[k];
        auto writeContours = [&]() {
            for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
            {
                // The buffer is shared by the contours and cleared for each one; a contour of
                // fewer than two points leaves it empty and writes no record.
                _ContourSegments(*c, segments);
                _WriteRecords(m_file, 1, segments, step);
            }
        };
        auto writeBlocks = [&]() {
            for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                if (!b->empty())
                    _WriteRecords(m_file, _RecordOfCode(M2DSliceVectorTypes::ConvertToSliType(b->GetTypeInfo())),
                                  *b, step);
        };
        // The index k picks both the slice and its source, whose setting decides the order of
        // contours and vectors.
        if (LayerFileSupport::ContoursFirst(LayerFileSupport::SourceOf(sources, k)))
        {
            writeContours();
            writeBlocks();
        }
        else
        {
            writeBlocks();
            writeContours();
        }
    }
    return true;
}

bool M2DSliceIO_sli_3ds::_CloseFile()
{
    if (_GetMode() != Write)
        return true;
    MFile file;
    if (!file.OPEN_UPDATE(_GetFilePath().c_str()))
        return false;
    // The blank belongs to the search text: it puts the write position on the first zero of the
    // placeholder.
    if (!file.SEARCH_STRING("-ZS ", -1, true))
    {
        file.CLOSE();
        return false;
    }
    unsigned const t = static_cast<std::uint16_t>(double(m_properties.layerThickness) /
                                                  LayerFileSupport::StepOf(m_properties) + 0.5);
    char text[16];
    // Left-aligned and padded to seven characters, the number covers the placeholder exactly: 50
    // steps become "50" and five blanks, and the text behind stays in place. A 16-bit value has at
    // most five digits, so it fits.
    std::snprintf(text, sizeof text, "%-7u", t);
    bool const ok = file.WRITE(text, 7) == 7;
    // CLOSE comes first so that it also runs when the write failed.
    return file.CLOSE() && ok;
}

// Reads a decimal number after any blanks or tabs and eats the one character that ends it: " 20
// -HY" gives 20 and leaves the position at "-HY". On failure value stays 0.
bool M2DSliceIO_sli_3ds::_ReadHeaderNumber(std::uint16_t& value)
{
    value = 0;
    char c = 0;
    do
    {
        if (m_file.READ(&c, 1) != 1)
            return false;
    } while (c == ' ' || c == '\t');
    if (c < '0' || c > '9')
        return false;
    // The header's numbers are 16-bit fields: a longer number is refused, not wrapped.
    std::uint32_t v = 0;
    while (c >= '0' && c <= '9')
    {
        // v is at most 65535 before this step, so the result is at most 655359 and cannot overflow
        // 32 bits.
        v = v * 10 + std::uint32_t(c - '0');
        if (v > 0xFFFF)
            return false;
        // A file that ends right after a digit still gives a number.
        if (m_file.READ(&c, 1) != 1)
            break;
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

// Looks up each value by its name from the start of the file, so the order of the options does not
// matter.
bool M2DSliceIO_sli_3ds::_ReadHeader(ITarget2DSlices*)
{
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING(HeaderEnd, -1, true))
        return false;
    long long const end = m_file.TELL();
    std::uint16_t resolution = 0, hx = 0, hy = 0, zs = 0;
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING("-RES", end, false) || !_ReadHeaderNumber(resolution))
        return _FailRead("\"-RES\" is not a number from 1 to 65535");
    // Every length is divided by the resolution.
    if (resolution == 0)
        return _FailRead("\"-RES\" is 0");
    m_properties.resolution = resolution;
    std::pair<char const*, std::uint16_t*> const fields[] = {{"-HX", &hx}, {"-HY", &hy}, {"-ZS", &zs}};
    for (auto const& field : fields)
        if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING(field.first, -1, false) || !_ReadHeaderNumber(*field.second))
            return _FailRead(std::string("\"") + field.first + "\" is not a number from 0 to 65535");
    double const step = LayerFileSupport::StepOf(m_properties);
    m_properties.hatchDistanceX = std::lround(hx * step);
    m_properties.hatchDistanceY = std::lround(hy * step);
    m_properties.layerThickness = std::lround(zs * step);
    // The searches moved the position, but the first _FetchLayer expects it right behind the
    // marker.
    return m_file.SEEK(end, 0);
}

// Reads one layer and leaves the file at the zero byte of the next. The flag decides whether
// vector records are read or skipped; contours are read either way. False comes back at the end of
// the file as well as on a failure.
bool M2DSliceIO_sli_3ds::_FetchLayer(MLayerInput& input, bool flag, std::int64_t& z)
{
    double const step = LayerFileSupport::StepOf(m_properties);
    // The layers end where the file does.
    if (LayerFileSupport::RemainingBytes(m_file) == 0)
        return false;
    unsigned char type = 0;
    if (m_file.READ(&type, 1) != 1 || type != 0)
        return _FailRead("record type " + std::to_string(type) + " where a layer belongs");
    unsigned short fileZ = 0;
    if (m_file.ReadInt16(&fileZ, 1) != 2)
        return _FailRead("the layer's z is cut off");
    z = std::lround(step * fileZ);
    input.GetScanInfo().z = z;
    // A file that ends here has a last layer without records, which still counts as a layer.
    if (m_file.READ(&type, 1) != 1)
        return true;
    // This zero byte already belongs to the next layer, so it is given back for the next call to
    // find.
    if (type == 0)
        return m_file.SEEK(-1, 1);
    // The contour chain of the layer: it goes on across records.
    bool chain = false;
    std::int64_t firstX = 0, firstY = 0, endX = 0, endY = 0;
    std::vector<unsigned short> values;
    for (;;)
    {
        unsigned short count = 0;
        if (m_file.ReadInt16(&count, 1) != 2)
            return _FailRead("a record's count is cut off");
        // Types above 14 and the gaps 4, 10 and 13 have no code and end the read.
        unsigned short const code = type > 14 ? 0 : _CodeOfRecord(type);
        if (code == 0)
            return _FailRead("unknown record type " + std::to_string(type));
        if (!LayerFileSupport::FitsRemaining(m_file, count, 2))
            return _FailRead("a record of " + std::to_string(count) + " values does not fit the file");
        bool const contours = type == 1;
        // Up to three values hold no whole segment. A skipped record must still be stepped over,
        // at two bytes a value, to reach the next type byte.
        if ((!contours && !flag) || count <= 3)
        {
            if (!m_file.SEEK(2 * (long long)count, 1))
                return _FailRead("a record is cut off");
        }
        else
        {
            values.resize(count);
            if (m_file.ReadInt16(values.data(), count) != 2ul * count)
                return _FailRead("a record is cut off");
            // Values beyond the last whole segment are dropped: a count of 10 gives two segments
            // and leaves two values unused.
            std::size_t const segments = count / 4;
            // MLayerReader goes on with its last block when the type is the same, so a block that
            // _WriteRecords split over several records becomes one again.
            if (!contours)
                input.AddNewVectorBlock(M2DSliceVectorTypes::ConvertFromSliType(code));
            else if (m_readOptions.contoursAsVectors)
                input.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
            for (std::size_t i = 0; i < segments; ++i)
            {
                std::int64_t const x1 = std::lround(step * values[4 * i]), y1 = std::lround(step * values[4 * i + 1]);
                std::int64_t const x2 = std::lround(step * values[4 * i + 2]), y2 = std::lround(step * values[4 * i + 3]);
                if (!contours || m_readOptions.contoursAsVectors)
                {
                    M2DSliceVector v(x1, y1, x2, y2);
                    input.AddVector(v);
                    continue;
                }
                // A segment without length would add its point a second time or open a contour of
                // two equal points.
                if (x1 == x2 && y1 == y2)
                    continue;
                // A segment that starts where the chain ends continues it. For a square, the first
                // segment opens a contour with two points, the next two add one point each, and
                // the fourth returns to the first point, so it only closes the contour and four
                // points remain.
                if (chain && x1 == endX && y1 == endY)
                {
                    if (x2 == firstX && y2 == firstY)
                    {
                        input.SetIsClosedContour(true);
                        chain = false;
                    }
                    else
                    {
                        input.AddContourPoint(long(x2), long(y2));
                        endX = x2;
                        endY = y2;
                    }
                    continue;
                }
                input.AddNewContour(e2DSliceVectorTypeBorder);
                // The flags must follow AddNewContour: in MLayerReader it closes the measures of
                // the contour before and resets both flags, so flags set earlier would count for
                // that contour instead.
                input.SetIsOuterContour(false);
                input.SetIsClosedContour(false);
                input.AddContourPoint(long(x1), long(y1));
                input.AddContourPoint(long(x2), long(y2));
                firstX = x1;
                firstY = y1;
                endX = x2;
                endY = y2;
                chain = true;
            }
        }
        if (m_file.READ(&type, 1) != 1)
            break;
        if (type == 0)
            return m_file.SEEK(-1, 1);
    }
    input.Finalize();
    return true;
}

bool M2DSliceIO_sli_3ds::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool flag)
{
    return LayerFileSupport::ReadLayerInto(slice, _LayerVectorRoom(), [&](MLayerInput& input, std::int64_t& z) {
        return _FetchLayer(input, flag, z);
    });
}

bool M2DSliceIO_sli_3ds::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool flag)
{
    std::int64_t z = 0;
    MLayerScanner scanner(info);
    // z can be dropped, as _FetchLayer also stores it in the scan info. The scanner's destructor
    // adds the sums of the last contour, so they are in info only after this method returns.
    return _FetchLayer(scanner, flag, z);
}
