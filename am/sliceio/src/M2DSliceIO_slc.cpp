/*
 * Reads and writes SLC files, whose layers hold a z, a boundary count and the boundaries as float
 * points. When writing, the header goes out with zeros for values not yet known, the layers and
 * the end mark follow, and _CloseFile reopens the file to fill in the extents and the sampling
 * table. When reading, _ReadHeader sets the unit and stops at the first layer, from which
 * _FetchLayer takes one layer per call for both reading and scanning. m_properties carries the
 * unit, extents and layer thickness between these steps.
 */
#include "am/sliceio/M2DSliceIO_slc.h"

#include "LayerFileSupport.h"

#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cmath>

namespace
{
constexpr unsigned char HeaderEnd[] = {13, 10, 26};
// Stands in the place of a layer's boundary count, so a real layer cannot have this many
// boundaries.
constexpr unsigned int EndOfLayers = 4294967295u;
constexpr std::int64_t HeaderBytes = 450;

void _PutPoint(MFile& f, double x, double y, double step)
{
    // The division is done in double and narrowed to float last, to round once. A point takes 8
    // bytes in the file.
    float const v[2] = {float(x / step), float(y / step)};
    f.WRITE(v, 2);
}

// A run of vectors where each starts exactly at the end of the one before.
std::size_t _ChainEnd(M2DSliceVectorBlock const& b, std::size_t first)
{
    // Returns the index behind the run, at least first + 1, so loops that step with it always move
    // on; first must be a valid index. If vectors 0 and 1 touch and 2 stands apart, the result is
    // 2 for first 0 and 3 for first 2.
    std::size_t last = first + 1;
    while (last < b.size() && b[last].x1 == b[last - 1].x2 && b[last].y1 == b[last - 1].y2)
        ++last;
    return last;
}
} // namespace

// SLC values are floats in the file's length unit: the resolution has no say in them (a file written at
// another resolution would carry values that every reader takes for millimetres or inches).
double M2DSliceIO_slc::_Step() const
{
    // Internal units per file unit: writing divides by it, and reading hands it to ToInternal.
    return double(m_properties.units);
}

M2DSliceIO_slc::M2DSliceIO_slc() = default;
M2DSliceIO_slc::~M2DSliceIO_slc() = default;

bool M2DSliceIO_slc::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

bool M2DSliceIO_slc::_ReadFooter(ITarget2DSlices*)
{
    return true;
}

bool M2DSliceIO_slc::_WriteHeader(std::vector<ISource2DSlices const*> const&)
{
    std::int64_t const mm = MUnit::GetIE();
    std::int64_t const inch = std::lround(double(mm) * 25.4);
    // Checked before anything is written, since the header can name just these two units.
    if (m_properties.units != mm && m_properties.units != inch)
        return false;
    // The layers written from here on are counted, and their z steps give the layer thickness.
    m_properties.layerCount = 0;
    m_properties.layerThickness = 0;
    std::string text = "-SLCVER 2.0 ";
    text += m_properties.units == mm ? "-UNIT MM " : "-UNIT INCH ";
    text += "-TYPE WEB -PACKAGE TREVALIS -EXTENTS ";
    char field[32];
    // Zeros hold the place of the extents. _CloseFile writes over them with the same width and
    // separators, so the two loops must be changed together or the new text would not fit the old.
    for (int k = 0; k < 6; ++k)
    {
        _ConvertDoubleToTextValue(field, 0.0, 16, k % 2 == 0 ? ", " : " ");
        text += field;
    }
    text.append(reinterpret_cast<char const*>(HeaderEnd), 3);
    text.append(256, '\0');
    text.push_back('\0'); // the sampling table: no entry yet, one reserved
    // Room for one table entry of 16 bytes. _CloseFile fills the first 8 and sets the count byte
    // before it to 1.
    text.append(16, '\0');
    return m_file.WRITE(text.data(), (unsigned long)text.size()) == text.size();
}

bool M2DSliceIO_slc::_WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                                 M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    double const step = _Step();
    float const fz = float(double(z) / step);
    m_file.WRITE(&fz, 1);
    // The count stands ahead of the boundaries in the file, so it is worked out in a pass of its
    // own. It must agree with what the two lambdas below write, or a reader loses its place.
    unsigned int boundaries = 0;
    for (M2DSlice const* slice : slices)
    {
        boundaries += unsigned(slice->GetBorder().GetNumContours());
        // A connected run of vectors becomes one boundary, so the index jumps from run to run.
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            for (std::size_t i = 0; i < b->size(); i = _ChainEnd(*b, i))
                ++boundaries;
    }
    m_file.WriteInt32(&boundaries, 1);
    for (std::size_t k = 0; k < slices.size(); ++k)
    {
        M2DSlice const& slice = *slices[k];
        auto writeContours = [&]() {
            for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
            {
                std::uint64_t const n = c->GetNumPoints();
                // A closed contour repeats its start point at the end, so a square with four
                // points is written as five vertices. An empty contour still writes its counts,
                // because it is included in the boundary count above.
                unsigned int const counts[2] = {unsigned(n + (c->IsClosed() && n > 0 ? 1 : 0)), 0};
                m_file.WriteInt32(counts, 2);
                if (n == 0)
                    continue;
                // Inner and open contours go backwards from their last point.
                bool const forward = c->IsOuter();
                M2DSliceContourPoint const* start = forward ? c->GetFirstPoint() : c->GetLastPoint();
                M2DSliceContourPoint const* p = start;
                // The point count ends the loop, not the pointer, so p may run past the end of the
                // list after the last point without being read.
                for (std::uint64_t i = 0; i < n; ++i, p = forward ? p->next : p->prev)
                    _PutPoint(m_file, double(p->x), double(p->y), step);
                if (c->IsClosed())
                    _PutPoint(m_file, double(start->x), double(start->y), step);
            }
        };
        auto writeChains = [&]() {
            for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                for (std::size_t i = 0; i < b->size();)
                {
                    std::size_t const end = _ChainEnd(*b, i);
                    // A run has one vertex more than it has vectors: three joined vectors give
                    // four vertices, the first start point and then three end points.
                    unsigned int const counts[2] = {unsigned(end - i + 1), 0};
                    m_file.WriteInt32(counts, 2);
                    _PutPoint(m_file, double((*b)[i].x1), double((*b)[i].y1), step);
                    for (std::size_t j = i; j < end; ++j)
                        _PutPoint(m_file, double((*b)[j].x2), double((*b)[j].y2), step);
                    i = end;
                }
        };
        // Decided for each slice from its source. The order has no effect on the boundary count
        // already written.
        if (LayerFileSupport::ContoursFirst(LayerFileSupport::SourceOf(sources, k)))
        {
            writeContours();
            writeChains();
        }
        else
        {
            writeChains();
            writeContours();
        }
    }
    return true;
}

bool M2DSliceIO_slc::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    double const step = _Step();
    // The closing z lies one layer thickness above the last layer: 10.1 for a last z of 10 and a
    // thickness of 0.1.
    float const z = float(double(m_properties.layerThickness + m_properties.zLast) / step);
    m_file.WRITE(&z, 1);
    m_file.WriteInt32(&EndOfLayers, 1);
    return true;
}

bool M2DSliceIO_slc::_CloseFile()
{
    // Nothing has to be filled in after reading.
    if (_GetMode() != Write)
        return true;
    MFile file;
    if (!file.OPEN_UPDATE(_GetFilePath().c_str()))
        return false;
    double const step = _Step();
    // If a minimum lies above its maximum there is no usable extent, and zeros are written in
    // place of the limits.
    bool const hasExtent = m_properties.xMin <= m_properties.xMax && m_properties.yMin <= m_properties.yMax &&
                           m_properties.zFirst <= m_properties.zLast;
    if (!file.SEARCH_STRING("-EXTENTS ", -1, true))
    {
        file.CLOSE();
        return false;
    }
    std::int64_t const values[6] = {m_properties.xMin,   m_properties.xMax,  m_properties.yMin,
                                    m_properties.yMax,   m_properties.zFirst, m_properties.zLast};
    std::string text;
    char field[32];
    for (int k = 0; k < 6; ++k)
    {
        _ConvertDoubleToTextValue(field, hasExtent ? double(values[k]) / step : 0.0, 16, k % 2 == 0 ? ", " : " ");
        text += field;
    }
    bool ok = file.WRITE_STRING(text) == text.size();
    // Starts again from the beginning, finds the end of the header text and skips the 256 bytes
    // behind it, which leads to the count byte of the sampling table.
    if (!file.SEEK(0, 0) || !file.SEARCH_STRING("\r\n\x1a", -1, true) || !file.SEEK(256, 1))
    {
        file.CLOSE();
        return false;
    }
    // A reader skips 16 bytes for each counted entry, so the count has to match the room the
    // header reserved. The last 8 bytes of the entry keep the zeros from the header.
    unsigned char const count = 1;
    float const table[2] = {float(hasExtent ? double(m_properties.zFirst) / step : 0.0),
                            float(double(m_properties.layerThickness) / step)};
    ok = file.WRITE(&count, 1) == 1 && file.WRITE(table, 2) == 2 && ok;
    // CLOSE comes first in the condition so that the file is closed even when a write has failed.
    return file.CLOSE() && ok;
}

bool M2DSliceIO_slc::_ReadHeader(ITarget2DSlices*)
{
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING("\r\n\x1a", -1, true))
        return false;
    long long const end = m_file.TELL();
    if (!m_file.SEEK(0, 0))
        return false;
    // The search is limited to the header text, so that layer data which happens to contain these
    // letters cannot change the unit. A header without them is taken as millimetres.
    if (m_file.SEARCH_STRING("INCH", end, false))
        m_properties.units = std::lround(double(MUnit::GetIE()) * 25.4);
    else
        m_properties.units = MUnit::GetIE();
    unsigned char count = 0;
    // With the header text ending at 166, the count byte is at 422; a count of 1 then puts the
    // first layer at 423 + 16 = 439.
    if (!m_file.SEEK(end + 256, 0) || m_file.READ(&count, 1) != 1)
        return false;
    return m_file.SEEK(16 * (long long)count, 1);
}

// Reads one layer into input, be it a slice or a scanner, and leaves the file at the next layer.
// It returns false both at the regular end and on bad data; the difference is that bad data goes
// through _FailRead.
bool M2DSliceIO_slc::_FetchLayer(MLayerInput& input, std::int64_t& z)
{
    double const step = _Step();
    float fz = 0;
    unsigned int boundaries = 0;
    // The layers end at the end-of-layers mark behind a last z; a file that ends without it is cut off.
    if (m_file.READ(&fz, 1) != 1 || m_file.ReadInt32(&boundaries, 1) != 4)
        return _FailRead("the file ends without the end-of-layers mark");
    if (boundaries == EndOfLayers)
        return false;
    if (!LayerFileSupport::ToInternal(double(fz), step, z))
        return _FailRead("z is not a usable number");
    input.GetScanInfo().z = z;
    // Every boundary takes at least its two counts.
    if (!LayerFileSupport::FitsRemaining(m_file, boundaries, 8))
        return _FailRead(std::to_string(boundaries) + " boundaries do not fit the file");
    // One block collects the vectors of all boundaries in this layer; it is removed at the end if
    // it stayed empty.
    input.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    auto readVertex = [&](std::int64_t& x, std::int64_t& y) {
        float v[2] = {0, 0};
        return (m_file.READ(v, 2) == 2 && LayerFileSupport::ToInternal(double(v[0]), step, x) &&
                LayerFileSupport::ToInternal(double(v[1]), step, y)) ||
               _FailRead("a vertex is missing or not a usable number");
    };
    for (unsigned int b = 0; b < boundaries; ++b)
    {
        unsigned int counts[2] = {0, 0};
        if (m_file.ReadInt32(counts, 2) != 8)
            return _FailRead("a boundary's counts are cut off");
        // Held in 64 bits because the largest count times 8 bytes does not fit in 32.
        std::int64_t const v = counts[0];
        if (!LayerFileSupport::FitsRemaining(m_file, v, 8))
            return _FailRead("a boundary of " + std::to_string(v) + " vertices does not fit the file");
        // One vertex makes no line, so its bytes are skipped to reach the next boundary.
        if (v < 2)
        {
            if (!m_file.SEEK(8 * v, 1))
                return _FailRead("a boundary is cut off");
            continue;
        }
        std::int64_t fx = 0, fy = 0, px = 0, py = 0, x = 0, y = 0;
        if (!readVertex(fx, fy))
            return false;
        // Two vertices enclose nothing and become a single vector even when contours are wanted.
        // In general v vertices give v - 1 vectors, each starting where the one before ended.
        if (v == 2 || m_readOptions.contoursAsVectors)
        {
            px = fx;
            py = fy;
            for (std::int64_t i = 1; i < v; ++i)
            {
                if (!readVertex(x, y))
                    return false;
                M2DSliceVector vec(px, py, x, y);
                input.AddVector(vec);
                px = x;
                py = y;
            }
            continue;
        }
        input.AddNewContour(e2DSliceVectorTypeBorder);
        input.SetIsOuterContour(false);
        input.AddContourPoint(long(fx), long(fy));
        // Stops short of the last vertex, which is read separately because it decides whether the
        // contour is closed.
        for (std::int64_t i = 1; i + 1 < v; ++i)
        {
            if (!readVertex(x, y))
                return false;
            input.AddContourPoint(long(x), long(y));
        }
        if (!readVertex(x, y))
            return false;
        // A last vertex equal to the first marks a closed contour and is not stored again: five
        // vertices of a square give back four points. Otherwise it is a point of its own and the
        // contour stays open.
        if (x == fx && y == fy)
            input.SetIsClosedContour(true);
        else
        {
            input.SetIsClosedContour(false);
            input.AddContourPoint(long(x), long(y));
        }
    }
    input.RemoveLastVectorBlockIfEmpty(true);
    input.Finalize();
    return true;
}

bool M2DSliceIO_slc::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    return LayerFileSupport::ReadLayerInto(
        slice, _LayerVectorRoom(),
        [&](MLayerInput& input, std::int64_t& z) { return _FetchLayer(input, z); });
}

bool M2DSliceIO_slc::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool)
{
    std::int64_t z = 0;
    MLayerScanner scanner(info);
    // Runs the same parser as _ReadLayer, so a scan accepts and refuses the same data. The local z
    // is dropped, as the scanner works on info.
    return _FetchLayer(scanner, z);
}

void M2DSliceIO_slc::_EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                                        std::vector<EstimatedRange>& layers)
{
    header = EstimatedRange();
    header.size = HeaderBytes;
    layers.clear();
    std::vector<boost::shared_ptr<M2DSlice const>> slices;
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        EstimatedRange r;
        r.count = 1;
        r.zFirst = r.zLast = source.GetSliceZPosition(i);
        source.GetSlices(slices, i);
        r.size = 4 + 4 * std::int64_t(slices.size());
        for (auto const& slice : slices)
        {
            if (!slice)
                continue;
            // Follows the writer: 8 bytes for the two counts and 8 per vertex, with the repeated
            // start point of a closed contour. A closed square takes 8 + 8 * 5 = 48 bytes.
            for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
                r.size += 8 + 8 * std::int64_t(c->GetNumPoints() + (c->IsClosed() ? 1 : 0));
            // Treats a vector as a boundary of its own, with 8 bytes of counts and two points.
            // Joined vectors take less: three in a run are estimated at 72 bytes but written in
            // 40.
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                r.size += 24 * std::int64_t(b->size());
        }
        layers.push_back(r);
    }
}
