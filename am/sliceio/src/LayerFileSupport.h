#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "common/filesystem/MFile.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Helpers shared by the binary layer formats (CLI, SLC, SLI) and the readers that scan them.
namespace LayerFileSupport
{
// Bytes between the read position and the end of the file: the most that a count read from the file can
// still describe.
inline long long RemainingBytes(MFile& file)
{
    long long const size = file.SIZE();
    long long const position = file.TELL();
    return size > position ? size - position : 0;
}

// True when `count` items of `itemBytes` bytes each fit in what remains of the file.
inline bool FitsRemaining(MFile& file, long long count, long long itemBytes)
{
    if (count < 0)
        return false;
    if (itemBytes <= 0 || count == 0)
        return true;
    return count <= RemainingBytes(file) / itemBytes;
}

// A file coordinate scaled to internal units and rounded; false for values that are not finite or do not
// fit the internal coordinates (a damaged file must not reach the rounding with them).
inline bool ToInternal(double fileValue, double scale, std::int64_t& out)
{
    double const v = fileValue * scale;
    // One comparison refuses NaN, the infinities and what the internal coordinates cannot hold.
    if (!(std::fabs(v) <= 4.0e18))
        return false;
    // std::lround's rounding (halves away from zero) without its library call: the truncation and the
    // rest are exact for every double in range. The rest's comparisons add without a branch, since the
    // rest of file coordinates falls on either side of a half at random.
    std::int64_t const t = static_cast<std::int64_t>(v);
    double const rest = v - double(t);
    out = t + std::int64_t(rest >= 0.5) - std::int64_t(rest <= -0.5);
    return true;
}

// Scales `count` vectors of file coordinates to internal units as ToInternal does each value: vector k
// takes x1, y1, x2, y2 from c + k * step (step 4: separate vectors; step 2: a chain of points), and sets
// `extent` (x min, x max, y min, y max) to that of both ends of the vectors, as WidenByVectors from empty
// bounds gives it. False when any value is refused, with `out` then partly written and `extent` of no
// meaning. Processors with AVX2 convert a vector at a time.
bool ToInternalVectors(float const* c, std::size_t count, std::size_t step, double scale, M2DSliceVector* out,
                       std::int64_t extent[4]);

// The same without the vector instructions (the path of other processors, and the measure of the other).
bool ToInternalVectorsPlain(float const* c, std::size_t count, std::size_t step, double scale,
                            M2DSliceVector* out, std::int64_t extent[4]);

// The smallest and largest x (values of even index) and y (odd index) of `n` values, n even and at least
// 2; false when a value is not finite, lo and hi then of no meaning. Processors with AVX2 take eight values
// at a time.
bool PairExtent(float const* f, std::size_t n, float lo[2], float hi[2]);
// The same without the vector instructions.
bool PairExtentPlain(float const* f, std::size_t n, float lo[2], float hi[2]);

// Widens bounds (x min, x max, y min, y max) by both ends of `count` vectors.
void WidenByVectors(M2DSliceVector const* vectors, std::size_t count, std::int64_t bounds[4]);

// The source that serves slice k of a layer: the only source, or the k-th.
inline ISource2DSlices const* SourceOf(std::vector<ISource2DSlices const*> const& sources, std::size_t k)
{
    if (sources.empty())
        return nullptr;
    return sources.size() == 1 ? sources.front() : (k < sources.size() ? sources[k] : nullptr);
}

// Whether the source's contours go before its vector blocks (the default).
inline bool ContoursFirst(ISource2DSlices const* source)
{
    M2DSliceIOParameters const* p = source != nullptr ? source->GetSliceIOParameters() : nullptr;
    return p == nullptr || p->m_writeContours;
}

// The most layers of only a height that the readers take at once (I2DSliceIO::TakeHeightOnlyLayers).
constexpr std::size_t HeightOnlyRun = 1024;

// The length of one file step in internal units (units / resolution).
inline double StepOf(I2DSliceIO::M2DSliceContainerIOProperties const& p)
{
    return double(p.units) / double(p.resolution);
}

// Adds one layer's measures to those of the layers before: widens the extent and sums length and area.
// The z and the position are left to the caller.
inline void AddLayerMeasures(I2DSliceIO::M2DSliceContainerScanInfo& total,
                             I2DSliceIO::M2DSliceContainerScanInfo const& layer)
{
    total.xMin = std::min(total.xMin, layer.xMin);
    total.xMax = std::max(total.xMax, layer.xMax);
    total.yMin = std::min(total.yMin, layer.yMin);
    total.yMax = std::max(total.yMax, layer.yMax);
    total.length += layer.length;
    total.area += layer.area;
}

/// Clears the box, length and area a scan measures, keeping the rest of the record.
inline void ResetScanMeasures(I2DSliceIO::M2DSliceContainerScanInfo& info)
{
    I2DSliceIO::M2DSliceContainerScanInfo const fresh;
    info.xMin = fresh.xMin;
    info.xMax = fresh.xMax;
    info.yMin = fresh.yMin;
    info.yMax = fresh.yMax;
    info.length = 0;
    info.area = 0;
}

// Reads one layer into `slice` through fetch(input, z), which parses the layer into the input and sets z
// (internal units). On success the slice's extent is invalidated and its z set; false, with what was read
// so far left in the slice, when fetch fails. `room` is the format's room for the reader's vectors.
template <typename Fetch>
bool ReadLayerInto(M2DSlice& slice, std::vector<M2DSliceVector>& room, Fetch&& fetch)
{
    I2DSliceIO::M2DSliceContainerScanInfo info;
    std::int64_t z = 0;
    bool ok = false;
    {
        I2DSliceIO::MLayerReader reader(info, slice, &room);
        ok = fetch(reader, z);
        // The gathered vectors go into the slice here, where running out of memory can still be told.
        if (ok)
            reader.Finalize();
    }
    if (!ok)
        return false;
    slice.InvalidateXYArea();
    slice.GetZArea().SetZ(z);
    return true;
}
// Scans one layer through fetch(input), which parses the layer into the input: into an MLayerReader that
// builds it into `slice` when a slice is given (the measures come out the same), else into an
// MLayerScanner. The extent, length and area of `info` start afresh either way. `room` is the format's
// room for the reader's vectors.
template <typename Fetch>
bool ScanLayerInto(I2DSliceIO::M2DSliceContainerScanInfo& info, M2DSlice* slice,
                   std::vector<M2DSliceVector>& room, Fetch&& fetch)
{
    if (slice == nullptr)
    {
        I2DSliceIO::MLayerScanner scanner(info);
        return fetch(static_cast<I2DSliceIO::MLayerInput&>(scanner));
    }
    ResetScanMeasures(info);
    I2DSliceIO::MLayerReader reader(info, *slice, &room);
    bool const ok = fetch(static_cast<I2DSliceIO::MLayerInput&>(reader));
    if (ok)
        reader.Finalize();
    return ok;
}
} // namespace LayerFileSupport
