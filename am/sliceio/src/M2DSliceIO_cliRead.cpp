#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_cli.h"

#include "LayerFileSupport.h"

#include <cmath>

namespace
{
bool _Get(MFile& f, unsigned short& v) { return f.ReadInt16(&v, 1) == 2; }
bool _Get(MFile& f, int& v) { return f.ReadInt32(&v, 1) == 4; }
bool _Get(MFile& f, float& v) { return f.READ(&v, 1) == 1; }

// Reads one point of type V scaled to internal units; false when it is missing or not a usable number.
template <class V> bool _GetPoint(MFile& f, double step, std::int64_t& x, std::int64_t& y)
{
    V fx{}, fy{};
    return _Get(f, fx) && _Get(f, fy) && LayerFileSupport::ToInternal(double(fx), step, x) &&
           LayerFileSupport::ToInternal(double(fy), step, y);
}
} // namespace

bool M2DSliceIO_cli::_ReadHeader(ITarget2DSlices*)
{
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING("$$HEADEREND", -1, true))
        return false;
    long long const end = m_file.TELL();
    for (char const* key : {"$$HEADERSTART", "$$BINARY", "$$UNITS/"})
        if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING(key, end, true))
            return false;
    float units = 0;
    if (!_ReadTextValue(units))
        return false;
    // Every length is divided by the resolution: a step of 0, or one so long that it rounds to no step
    // per unit, cannot be read.
    double const inverse = units > 0 ? 1.0 / double(units) : 0.0;
    if (!std::isfinite(inverse) || inverse < 0.5 || inverse > 1.0e15)
        return false;
    m_properties.resolution = std::lround(inverse);
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING("$$VERSION/", end, true))
        return false;
    return m_file.SEEK(end, 0);
}

bool M2DSliceIO_cli::_FetchLayer(MLayerInput& input, bool flag, std::int64_t& z)
{
    unsigned short code = 0;
    if (!_Get(m_file, code))
        return false;
    double const step = LayerFileSupport::StepOf(m_properties);
    double fileZ = 0;
    if (code == 127)
    {
        float v = 0;
        if (!_Get(m_file, v))
            return false;
        binaryFormat = 1;
        fileZ = v;
    }
    else if (code == 128)
    {
        unsigned short v = 0;
        if (!_Get(m_file, v))
            return false;
        binaryFormat = 0;
        fileZ = v;
    }
    else
        return false;
    if (!LayerFileSupport::ToInternal(fileZ, step, z))
        return false;
    input.GetScanInfo().z = z;
    m_chainOpen = false;
    bool const ok = _ReadCommands(input, flag);
    input.Finalize();
    return ok;
}

bool M2DSliceIO_cli::_ReadCommands(MLayerInput& input, bool flag)
{
    for (;;)
    {
        unsigned short code = 0;
        if (!_Get(m_file, code))
            return true; // the end of the file ends the layer
        switch (code)
        {
        case 127:
        case 128:
            return m_file.SEEK(-2, 1);
        case 129:
        {
            unsigned short id = 0;
            if (!_Get(m_file, id) || !_TypedReadContour<unsigned short, unsigned short>(input))
                return false;
            input.GetLastContourTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, id);
            break;
        }
        case 130:
        {
            int id = 0;
            if (!_Get(m_file, id) || !_TypedReadContour<float, int>(input))
                return false;
            input.GetLastContourTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, id);
            break;
        }
        case 131:
        {
            unsigned short id = 0;
            if (!_Get(m_file, id) || !_TypedReadVectorBlock<unsigned short, unsigned short>(input, flag, id))
                return false;
            break;
        }
        case 132:
        {
            int id = 0;
            if (!_Get(m_file, id) || !_TypedReadVectorBlock<float, int>(input, flag, id))
                return false;
            break;
        }
        default:
            return false;
        }
    }
}

template <class V, class I> bool M2DSliceIO_cli::_TypedReadContour(MLayerInput& input)
{
    I dir{}, count{};
    if (!_Get(m_file, dir) || !_Get(m_file, count))
        return false;
    std::int64_t const n = std::int64_t(count);
    // The points must be in the file before any is taken (a negative count included).
    if (!_CountFits(n, 2 * std::int64_t(sizeof(V)), "CLI polyline points"))
        return false;
    double const step = LayerFileSupport::StepOf(m_properties);
    std::int64_t x = 0, y = 0;
    if (dir == 0 || dir == 1)
    {
        input.AddNewContour(e2DSliceVectorTypeBorder);
        input.SetIsClosedContour(true);
        input.SetIsOuterContour(dir == 1);
        for (std::int64_t i = 0; i < n; ++i)
        {
            if (!_GetPoint<V>(m_file, step, x, y))
                return false;
            input.AddContourPoint(long(x), long(y));
        }
        input.FixOrientation();
        return true;
    }
    if (dir != 2)
        return false;
    if (n == 0)
        return true;
    if (!_GetPoint<V>(m_file, step, x, y))
        return false;
    if (!m_chainOpen || x != m_previousEndX || y != m_previousEndY)
    {
        input.AddNewContour(e2DSliceVectorTypeBorder);
        input.SetIsClosedContour(false);
        input.SetIsOuterContour(false);
        m_chainStartX = x;
        m_chainStartY = y;
        input.AddContourPoint(long(x), long(y));
    }
    for (std::int64_t i = 1; i + 1 < n; ++i)
    {
        if (!_GetPoint<V>(m_file, step, x, y))
            return false;
        input.AddContourPoint(long(x), long(y));
    }
    if (n >= 2)
    {
        if (!_GetPoint<V>(m_file, step, x, y))
            return false;
        m_previousEndX = x;
        m_previousEndY = y;
        m_chainOpen = true;
        if (x == m_chainStartX && y == m_chainStartY)
            input.SetIsClosedContour(true);
        else
            input.AddContourPoint(long(x), long(y));
    }
    return true;
}

template <class V, class I> bool M2DSliceIO_cli::_TypedReadVectorBlock(MLayerInput& input, bool flag, std::int64_t id)
{
    I count{};
    if (!_Get(m_file, count))
        return false;
    std::int64_t const n = std::int64_t(count);
    std::int64_t const hatchBytes = 4 * std::int64_t(sizeof(V));
    if (!_CountFits(n, hatchBytes, "CLI hatches"))
        return false;
    if (!flag)
        return m_file.SEEK(n * hatchBytes, 1);
    if (n == 0)
        return true;
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeHatching);
    info.SetIndex(e2DSliceVectorTypeIndexModel, id);
    input.AddNewVectorBlock(info);
    double const step = LayerFileSupport::StepOf(m_properties);
    for (std::int64_t i = 0; i < n; ++i)
    {
        M2DSliceVector v;
        if (!_GetPoint<V>(m_file, step, v.x1, v.y1) || !_GetPoint<V>(m_file, step, v.x2, v.y2))
            return false;
        input.AddVector(v);
    }
    return true;
}

bool M2DSliceIO_cli::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool flag)
{
    return LayerFileSupport::ReadLayerInto(
        slice, [&](MLayerInput& input, std::int64_t& z) { return _FetchLayer(input, flag, z); });
}

bool M2DSliceIO_cli::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool flag)
{
    M2DSliceContainerScanInfo layer;
    std::int64_t z = 0;
    bool ok = false;
    {
        MLayerScanner scanner(layer);
        ok = _FetchLayer(scanner, flag, z);
    }
    if (!ok)
        return false;
    LayerFileSupport::AddLayerMeasures(info, layer);
    info.z = z;
    info.position = -1;
    info.positionGiven = false;
    return true;
}
