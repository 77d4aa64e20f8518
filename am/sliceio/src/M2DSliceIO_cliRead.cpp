#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_cli.h"

#include "LayerFileSupport.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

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

// Headers are a few lines of text; a longer one is not a layer file.
constexpr long long MaxHeaderBytes = 1 << 20;

bool _IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The position of the header command `key`, or npos. A command starts the header, follows white space or
// follows "$$HEADERSTART"; the same letters inside a label's text are not the command.
std::size_t _FindCommand(std::string const& header, char const* key)
{
    static constexpr char Start[] = "$$HEADERSTART";
    std::size_t const startLength = sizeof Start - 1;
    for (std::size_t at = header.find(key); at != std::string::npos; at = header.find(key, at + 1))
        if (at == 0 || _IsSpace(header[at - 1]) ||
            (at >= startLength && header.compare(at - startLength, startLength, Start) == 0))
            return at;
    return std::string::npos;
}

// The unsigned decimal number (a ',' or '.' fraction allowed) at `at` after optional spaces; it must end at
// white space, a '$' or the header's end. False for anything else (a sign included) and for 0.
bool _ParseUnits(std::string const& header, std::size_t at, double& units)
{
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t'))
        ++at;
    std::string number;
    bool point = false;
    for (; at < header.size() && !_IsSpace(header[at]) && header[at] != '$'; ++at)
    {
        char const c = header[at];
        if (c == '.' || c == ',')
        {
            if (point)
                return false;
            point = true;
            number += '.';
        }
        else if (c >= '0' && c <= '9')
            number += c;
        else
            return false;
        if (number.size() > 64)
            return false;
    }
    if (number.empty() || number == ".")
        return false;
    auto const parsed = std::from_chars(number.data(), number.data() + number.size(), units);
    return parsed.ec == std::errc() && parsed.ptr == number.data() + number.size() && std::isfinite(units) &&
           units > 0;
}
} // namespace

bool M2DSliceIO_cli::_ReadHeader(ITarget2DSlices*)
{
    if (!m_file.SEEK(0, 0) || !m_file.SEARCH_STRING("$$HEADEREND", -1, true))
        return _FailRead("no \"$$HEADEREND\"");
    long long const end = m_file.TELL();
    if (end > MaxHeaderBytes)
        return _FailRead("longer than " + std::to_string(MaxHeaderBytes) + " bytes");
    std::string header(static_cast<std::size_t>(end), '\0');
    if (!m_file.SEEK(0, 0) || m_file.READ(&header[0], static_cast<unsigned long>(end)) != static_cast<unsigned long>(end))
        return _FailRead("cannot be read");
    for (char const* key : {"$$HEADERSTART", "$$BINARY", "$$VERSION/"})
        if (_FindCommand(header, key) == std::string::npos)
            return _FailRead(std::string("no \"") + key + "\" command");
    std::size_t const at = _FindCommand(header, "$$UNITS/");
    double units = 0;
    if (at == std::string::npos || !_ParseUnits(header, at + std::strlen("$$UNITS/"), units))
        return _FailRead("\"$$UNITS/\" does not give a positive number");
    // Every length is divided by the resolution: a step of 0, or one so long that it rounds to no step
    // per unit, cannot be read.
    double const inverse = 1.0 / units;
    if (!std::isfinite(inverse) || inverse < 0.5 || inverse > 1.0e15)
        return _FailRead("the units give no usable resolution");
    m_properties.resolution = std::lround(inverse);
    m_fileEnd = m_file.SIZE();
    return m_file.SEEK(end, 0);
}

bool M2DSliceIO_cli::_FetchLayer(MLayerInput& input, bool flag, std::int64_t& z)
{
    // The layers end where the file does; a single byte left is a cut-off command.
    if (m_file.TELL() >= m_fileEnd)
        return false;
    unsigned short code = 0;
    if (!_Get(m_file, code))
        return _FailRead("the layer command is cut off");
    double const step = LayerFileSupport::StepOf(m_properties);
    double fileZ = 0;
    if (code == 127)
    {
        float v = 0;
        if (!_Get(m_file, v))
            return _FailRead("the layer command is cut off");
        binaryFormat = 1;
        fileZ = v;
    }
    else if (code == 128)
    {
        unsigned short v = 0;
        if (!_Get(m_file, v))
            return _FailRead("the layer command is cut off");
        binaryFormat = 0;
        fileZ = v;
    }
    else
        return _FailRead("command " + std::to_string(code) + " where a layer command belongs");
    if (!LayerFileSupport::ToInternal(fileZ, step, z))
        return _FailRead("z is not a usable number");
    input.GetScanInfo().z = z;
    m_chainOpen = false;
    bool const ok = _ReadCommands(input, flag);
    input.Finalize();
    return ok || _FailRead("damaged");
}

void M2DSliceIO_cli::_TakeHeightOnlyLayers(ITarget2DSlices*, bool, std::vector<HeightOnlyLayer>& layers,
                                           std::size_t max)
{
    long long const start = m_file.TELL();
    // Files of the other byte order are left to _FetchLayer.
    if (start >= m_fileEnd || m_file.GET_FILESWAP() != MSwap::SWAP_LITTLE)
        return;
    // The step as _FetchLayer finds it.
    double const step = LayerFileSupport::StepOf(m_properties);
    // One piece of the file: a long-form layer command is 6 bytes, a short-form one 4, and the code after
    // it, which must be the next layer command (or the end of the file), 2. A layer is taken only when all
    // of that lies in the piece; the first that does not, or that is anything but a whole layer command
    // with a usable z followed by another, is left to _FetchLayer, which reads it again from its start
    // and reports what is wrong with it.
    unsigned char bytes[4096];
    unsigned long const got = m_file.READ(bytes, sizeof bytes);
    unsigned long at = 0;
    int form = binaryFormat;
    while (layers.size() < max && at + 2 <= got)
    {
        unsigned short code = 0;
        std::memcpy(&code, bytes + at, 2);
        double fileZ = 0;
        unsigned long length = 0;
        if (code == 127 && at + 6 <= got)
        {
            float v = 0;
            std::memcpy(&v, bytes + at + 2, 4);
            fileZ = v;
            length = 6;
        }
        else if (code == 128 && at + 4 <= got)
        {
            unsigned short v = 0;
            std::memcpy(&v, bytes + at + 2, 2);
            fileZ = v;
            length = 4;
        }
        else
            break;
        std::int64_t z = 0;
        if (!LayerFileSupport::ToInternal(fileZ, step, z))
            break;
        long long const end = start + static_cast<long long>(at + length);
        if (end < m_fileEnd)
        {
            if (at + length + 2 > got)
                break;
            unsigned short next = 0;
            std::memcpy(&next, bytes + at + length, 2);
            if (next != 127 && next != 128)
                break;
        }
        layers.push_back({z, start + static_cast<long long>(at)});
        form = code == 127 ? 1 : 0;
        at += length;
        if (end >= m_fileEnd)
            break;
    }
    if (!m_file.SEEK(start + static_cast<long long>(at), 0))
    {
        // The read position cannot be put behind the layers: none is taken.
        layers.clear();
        m_file.SEEK(start, 0);
        return;
    }
    if (!layers.empty())
    {
        binaryFormat = form;
        m_chainOpen = false;
    }
}

bool M2DSliceIO_cli::_ReadCommands(MLayerInput& input, bool flag)
{
    for (;;)
    {
        if (m_file.TELL() >= m_fileEnd)
            return true; // the end of the file ends the layer
        unsigned short code = 0;
        if (!_Get(m_file, code))
            return _FailRead("a command is cut off");
        switch (code)
        {
        case 127:
        case 128:
            return m_file.SEEK(-2, 1);
        case 129:
        {
            unsigned short id = 0;
            if (!_Get(m_file, id))
                return _FailRead("a polyline command is cut off");
            if (!_TypedReadContour<unsigned short, unsigned short>(input))
                return false;
            input.GetLastContourTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, id);
            break;
        }
        case 130:
        {
            int id = 0;
            if (!_Get(m_file, id))
                return _FailRead("a polyline command is cut off");
            if (!_TypedReadContour<float, int>(input))
                return false;
            input.GetLastContourTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, id);
            break;
        }
        case 131:
        {
            unsigned short id = 0;
            if (!_Get(m_file, id))
                return _FailRead("a hatch command is cut off");
            if (!_TypedReadVectorBlock<unsigned short, unsigned short>(input, flag, id))
                return false;
            break;
        }
        case 132:
        {
            int id = 0;
            if (!_Get(m_file, id))
                return _FailRead("a hatch command is cut off");
            if (!_TypedReadVectorBlock<float, int>(input, flag, id))
                return false;
            break;
        }
        default:
            return _FailRead("unknown command " + std::to_string(code));
        }
    }
}

template <class V, class I> bool M2DSliceIO_cli::_TypedReadContour(MLayerInput& input)
{
    I dir{}, count{};
    if (!_Get(m_file, dir) || !_Get(m_file, count))
        return _FailRead("a polyline command is cut off");
    std::int64_t const n = std::int64_t(count);
    // The points must be in the file before any is taken (a negative count included).
    if (!LayerFileSupport::FitsRemaining(m_file, n, 2 * std::int64_t(sizeof(V))))
        return _FailRead("a polyline of " + std::to_string(n) + " points does not fit the file");
    if (dir != 0 && dir != 1 && dir != 2)
        return _FailRead("polyline direction " + std::to_string(std::int64_t(dir)));
    double const step = LayerFileSupport::StepOf(m_properties);
    std::int64_t x = 0, y = 0;
    auto const point = [&]() {
        return _GetPoint<V>(m_file, step, x, y) || _FailRead("a polyline point is not a usable number");
    };
    if (dir == 0 || dir == 1)
    {
        input.AddNewContour(e2DSliceVectorTypeBorder);
        input.SetIsClosedContour(true);
        input.SetIsOuterContour(dir == 1);
        for (std::int64_t i = 0; i < n; ++i)
        {
            if (!point())
                return false;
            input.AddContourPoint(long(x), long(y));
        }
        input.FixOrientation();
        return true;
    }
    if (n == 0)
        return true;
    if (!point())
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
        if (!point())
            return false;
        input.AddContourPoint(long(x), long(y));
    }
    if (n >= 2)
    {
        if (!point())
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
        return _FailRead("a hatch command is cut off");
    std::int64_t const n = std::int64_t(count);
    std::int64_t const hatchBytes = 4 * std::int64_t(sizeof(V));
    if (!LayerFileSupport::FitsRemaining(m_file, n, hatchBytes))
        return _FailRead("a block of " + std::to_string(n) + " hatches does not fit the file");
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
            return _FailRead("a hatch end is not a usable number");
        input.AddVector(v);
    }
    return true;
}

bool M2DSliceIO_cli::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool flag)
{
    return LayerFileSupport::ReadLayerInto(slice, _LayerVectorRoom(), [&](MLayerInput& input, std::int64_t& z) {
        return _FetchLayer(input, flag, z);
    });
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
