/*
 * Measures a layer while it is read, keeping the bounds of its content and the length and area of
 * its contours in the caller's scan info. Contour points add to running sums, which go into the
 * info when the contour is closed off, at the latest on destruction. File vectors are converted
 * from floats to internal units: the base class places them in room that a derived class provides,
 * while the scanner only works out their bounds.
 */
#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "FileVectorRange.h"
#include "LayerFileSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

I2DSliceIO::MLayerInput::MLayerInput(M2DSliceContainerScanInfo& info) : m_info(&info) {}

// The last contour has no successor to close it off, so its sums are added here. The scan info
// must therefore outlive the input.
I2DSliceIO::MLayerInput::~MLayerInput()
{
    _CloseContourMeasures();
}

void I2DSliceIO::MLayerInput::_MeasurePoint(std::int64_t x, std::int64_t y)
{
    _Widen(x, y);
    if (m_numPoints > 0)
    {
        double const dx = double(x - m_lastX), dy = double(y - m_lastY);
        m_length += std::sqrt(dx * dx + dy * dy);
        // Twice the signed area under this stretch. Over a whole contour the sum is positive when
        // it runs clockwise, with x to the right and y up.
        m_doubledArea += double(y + m_lastY) * double(x - m_lastX);
    }
    else
    {
        m_firstX = x;
        m_firstY = y;
    }
    m_lastX = x;
    m_lastY = y;
    ++m_numPoints;
}

void I2DSliceIO::MLayerInput::_CloseContourMeasures()
{
    m_reversed = false;
    if (m_numPoints > 0)
    {
        double const dx = double(m_firstX - m_lastX), dy = double(m_firstY - m_lastY);
        m_length += std::sqrt(dx * dx + dy * dy);
        m_doubledArea += double(m_firstY + m_lastY) * double(m_firstX - m_lastX);
        m_info->length += m_length;
        if (m_closed)
        {
            // Outer contours add area and inner ones take it away, whichever way they run. The
            // square (0,0), (0,10), (10,10), (10,0) has a doubled area of 200: as an outer contour
            // it adds 100, as an inner one it is marked reversed and adds -100.
            m_reversed = (m_outer && m_doubledArea < 0) || (!m_outer && m_doubledArea > 0);
            double const s = m_reversed ? -m_doubledArea : m_doubledArea;
            m_info->area += s / 2;
        }
    }
    m_numPoints = 0;
    m_length = 0;
    m_doubledArea = 0;
    // The next contour counts as closed and outer until it is told otherwise.
    m_closed = true;
    m_outer = true;
}

I2DSliceIO::MLayerScanner::MLayerScanner(M2DSliceContainerScanInfo& info, M2DSlice*) : MLayerInput(info)
{
    // The limits start inverted so that the first point sets both ends; a layer without content
    // keeps them inverted.
    info.xMin = info.yMin = std::numeric_limits<std::int64_t>::max();
    info.xMax = info.yMax = std::numeric_limits<std::int64_t>::min();
    info.length = 0;
    info.area = 0;
}

I2DSliceIO::MLayerScanner::~MLayerScanner() = default;

void I2DSliceIO::MLayerInput::_WidenByBlock(M2DSliceVector const* vectors, std::size_t count)
{
    std::int64_t bounds[4] = {m_info->xMin, m_info->xMax, m_info->yMin, m_info->yMax};
    LayerFileSupport::WidenByVectors(vectors, count, bounds);
    m_info->xMin = bounds[0];
    m_info->xMax = bounds[1];
    m_info->yMin = bounds[2];
    m_info->yMax = bounds[3];
}

bool I2DSliceIO::MLayerInput::AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                                             M2DSliceVector const* after)
{
    std::size_t const n = count + (after != nullptr ? 1 : 0);
    M2DSliceVector* const out = PlaceVectors(n);
    std::int64_t extent[4];
    bool const ok = LayerFileSupport::ToInternalVectors(c, count, step, scale, out, extent);
    if (ok && after != nullptr)
    {
        out[count] = *after;
        LayerFileSupport::WidenByVectors(after, 1, extent);
    }
    // A failed conversion keeps none of the placed vectors, so no part of a section stays behind.
    KeepPlacedVectors(ok ? n : 0, extent);
    return ok;
}

bool I2DSliceIO::MLayerScanner::AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                                               M2DSliceVector const* after)
{
    if (step == 2 || step == 4)
    {
        // The vectors take every value of c up to the last vector's end, x at even and y at odd places.
        // The conversion is monotone, so the extent of the converted values is that of the converted
        // extremes of the file values, and every value converts when all are finite and both extremes
        // convert (none lies further from zero than they do).
        std::int64_t extent[4] = {
            std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
            std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
        if (count > 0)
        {
            float lo[2], hi[2];
            // The last vector starts at step * (count - 1) and takes four values: three vectors at
            // a step of 2 span 8 values. The count must not be 0 here, as count - 1 would wrap.
            if (!LayerFileSupport::PairExtent(c, step * (count - 1) + 4, lo, hi))
                return false;
            for (int axis = 0; axis < 2; ++axis)
            {
                std::int64_t a = 0, b = 0;
                if (!LayerFileSupport::ToInternal(double(lo[axis]), scale, a) ||
                    !LayerFileSupport::ToInternal(double(hi[axis]), scale, b))
                    return false;
                // A negative scale turns the smaller file value into the larger internal one.
                extent[2 * axis] = std::min(a, b);
                extent[2 * axis + 1] = std::max(a, b);
            }
        }
        if (after != nullptr)
            LayerFileSupport::WidenByVectors(after, 1, extent);
        if (count > 0 || after != nullptr)
            _WidenByExtent(extent);
        return true;
    }
    // Every chunk converted once, into the source's own room.
    LayerFileSupport::FileVectorSource source(c, count, step, scale, after);
    for (std::size_t i = 0; i < source.Size(); i += LayerFileSupport::FileVectorSource::Chunk)
        source.At(i);
    if (source.Ok() && source.Size() > 0)
        _WidenByExtent(source.Extent());
    return source.Ok();
}
