/*
 * Drives reading and writing of layered slice files: the public calls check state and keep the
 * bounds, layer count, z order and error text, while hooks such as _WriteLayer and _ReadHeader do
 * the format's part. A save goes to a temporary file beside the requested name, and CloseFile puts
 * it in place if nothing failed; AbandonFile and the destructor drop it. The order for a save is
 * OpenFile, WriteHeader, WriteLayer for each layer, WriteFooter, CloseFile. Layer scans run
 * between _StartLayer, which refuses to go on after a read error, and _EndLayer, which checks that
 * z rises.
 */
#include "am/sliceio/I2DSliceIO.h"

#include "AtomicFile.h"

#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <numeric>

namespace
{
// The greatest common divisor by Euclid's algorithm with signed remainders.
std::int64_t _Gcd(std::int64_t a, std::int64_t b)
{
    // The larger value goes first; if the smaller one is 0 the other is returned, which also keeps
    // the remainder below from dividing by zero. For 200 and 300 the pairs are (300, 200), (200,
    // 100), (100, 0), giving 100.
    if (a < b)
        std::swap(a, b);
    if (b == 0)
        return a;
    while (b != 0)
    {
        std::int64_t const r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool _IsUndefinedZ(std::int64_t z)
{
    // Two different values mark a missing height, and both have to be caught before z enters the
    // layer statistics.
    return z == std::numeric_limits<std::int64_t>::min() || z == M2DSliceZArea::Undefined;
}
} // namespace

I2DSliceIO::I2DSliceIO()
{
    m_properties.units = MUnit::GetIE();
    m_properties.resolution = 1;
}

I2DSliceIO::~I2DSliceIO()
{
    AbandonFile();
}

bool I2DSliceIO::OpenFile(std::string const& name, MOpenMode mode)
{
    m_fileName = name;
    m_mode = mode;
    if (mode != Read && mode != Write)
        return false;
    // Has to run before m_filePath is reassigned, because it deletes the temporary of an
    // unfinished earlier save by that path.
    AbandonFile();
    m_writeError.clear();
    m_readError.clear();
    m_layerIndex = 0;
    m_layerPosition = -1;
    m_havePreviousZ = false;
    if (mode == Write)
    {
        std::string temporary;
        if (!SliceIOFiles::CreateTemporaryBeside(name, temporary))
            return false;
        // The temporary is new and empty. Opened for update it is not truncated: on ext4 a truncated file
        // is pushed to disk at the first close of any handle on it, such as a checksum pass's.
        if (!m_file.OPEN_UPDATE(temporary.c_str()))
        {
            SliceIOFiles::RemoveFile(temporary);
            return false;
        }
        m_filePath = temporary;
        m_temporary = true;
        m_writeBehind.Start(name);
    }
    else
    {
        if (!m_file.OPEN_READ(name.c_str()))
            return false;
        m_filePath = name;
        m_temporary = false;
    }
    return _OpenFile(name, mode);
}

bool I2DSliceIO::CloseFile()
{
    // The hook runs even when closing failed, so a format can finish its own work in either case;
    // both results are judged afterwards.
    bool const closed = !m_file.IS_OPEN() || m_file.CLOSE();
    bool const hook = _CloseFile();
    if (!m_temporary)
        return closed && hook;
    if (!closed || !hook || HasWriteError())
    {
        _RemoveTemporary();
        return false;
    }
    // Cleared before the replacement, so that a later AbandonFile or the destructor does not try
    // to delete this path again.
    m_temporary = false;
    if (!SliceIOFiles::ReplaceFile(m_filePath, m_fileName))
    {
        SliceIOFiles::RemoveFile(m_filePath);
        return false;
    }
    return true;
}

void I2DSliceIO::AbandonFile()
{
    if (m_file.IS_OPEN())
        m_file.CLOSE();
    _RemoveTemporary();
}

void I2DSliceIO::_RemoveTemporary()
{
    if (m_temporary)
        SliceIOFiles::RemoveFile(m_filePath);
    m_temporary = false;
}

void I2DSliceIO::_SetWriteError(std::string const& message)
{
    // Keeps the first message, as later failures tend to follow from it. An empty message gets a
    // default text, since an empty m_writeError means no error.
    if (m_writeError.empty())
        m_writeError = message.empty() ? std::string("write failed") : message;
}

// Records why reading failed and returns false in each case, so callers can return its result
// directly. The first reason stays. A negative m_layerPosition means no layer has been started,
// hence "header"; otherwise index 4 at position 1200 gives "layer 5 at byte 1200: ...".
bool I2DSliceIO::_FailRead(std::string const& reason)
{
    if (!m_readError.empty())
        return false;
    std::string const what = reason.empty() ? std::string("damaged") : reason;
    if (m_layerPosition < 0)
        m_readError = "header: " + what;
    else
        m_readError = "layer " + std::to_string(m_layerIndex + 1) + " at byte " + std::to_string(m_layerPosition) +
                      ": " + what;
    return false;
}

void I2DSliceIO::SetNextLayerIndex(std::int64_t index)
{
    m_layerIndex = index;
    // The next layer need not follow the one read last, so its z must not be compared with that
    // one.
    m_havePreviousZ = false;
}

bool I2DSliceIO::_StartLayer()
{
    if (!m_file.IS_OPEN() || m_mode != Read || HasReadError())
        return false;
    // Where the format says the layer begins: a format that reads ahead in pieces has its file past it.
    m_layerPosition = _TellFilePos();
    return true;
}

bool I2DSliceIO::_EndLayer(bool read, std::int64_t z)
{
    // A false result is passed on without setting an error here; the index does not advance
    // either.
    if (!read)
        return false;
    // Equal heights fail too: z must rise strictly from layer to layer.
    if (m_havePreviousZ && z <= m_previousZ)
        return _FailRead("z " + std::to_string(z) + " does not rise above the layer before (" +
                         std::to_string(m_previousZ) + ")");
    m_havePreviousZ = true;
    m_previousZ = z;
    ++m_layerIndex;
    return true;
}

bool I2DSliceIO::WriteHeader(std::vector<ISource2DSlices const*> const& sources, long units, long resolution)
{
    if (!m_file.IS_OPEN() || m_mode != Write || sources.empty())
        return false;
    std::int64_t const mm = MUnit::GetIE();
    // Units are accepted as internal units per millimetre or per inch. If GetIE() were 1000, the
    // only valid values would be 1000 and 25400.
    std::int64_t const inch = std::lround(double(mm) * 25.4);
    if (units != mm && units != inch)
        return false;
    // Every format divides by the resolution.
    if (resolution <= 0)
        return false;
    m_properties.units = units;
    m_properties.resolution = resolution;
    return _WriteHeader(sources);
}

bool I2DSliceIO::_WriteHeaderPerSliceContainer(unsigned long)
{
    return true;
}

bool I2DSliceIO::WriteLayer(std::vector<ISource2DSlices const*> const& sources,
                            M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    // The pointers are borrowed from items and are dereferenced below without a test, so items
    // must hold no null slice.
    _GetSlicesFromItems(items, slices);
    if (!m_file.IS_OPEN() || m_mode != Write || slices.empty())
        return false;
    // Either each slice has its own source or one source supplies them all.
    if (slices.size() != sources.size() && sources.size() != 1)
        return false;
    std::int64_t const z = slices.back()->GetZArea().z;
    // A layer without a height counts as success, but it is neither written nor included in the
    // layer count.
    if (_IsUndefinedZ(z))
        return true;
    for (M2DSlice const* s : slices)
    {
        // A skipped empty slice takes no part in the height check or the bounds.
        if (!m_writeOptions.writeEmptyLayers && s->IsEmpty())
            continue;
        if (s->GetZArea().z != z)
            return false;
        M2DSliceXYArea const& a = s->GetXYArea();
        m_properties.xMin = std::min(m_properties.xMin, a.minX);
        m_properties.xMax = std::max(m_properties.xMax, a.maxX);
        m_properties.yMin = std::min(m_properties.yMin, a.minY);
        m_properties.yMax = std::max(m_properties.yMax, a.maxY);
    }
    m_properties.layerCount += 1;
    if (m_properties.layerCount == 1)
        m_properties.zFirst = z;
    else if (m_properties.layerCount == 2)
        m_properties.layerThickness = z - m_properties.zFirst;
    else
    {
        std::int64_t const d = z - m_properties.zLast;
        // The thickness shrinks to a step that fits all the gaps so far. Heights 200, 400 and 700
        // first give 200, then the gap of 300 reduces it to 100.
        if (d != m_properties.layerThickness)
            m_properties.layerThickness = _Gcd(m_properties.layerThickness, d);
    }
    m_properties.zLast = z;
    return _WriteLayer(sources, long(z), items) && _WriteBehind();
}

bool I2DSliceIO::_WriteBehind()
{
    // Only the save's own file: a format that writes a file of its own meanwhile (a plain file to
    // compress) is left alone, as that file is soon removed.
    char const* open = m_file.GET_FILENAME();
    if (!m_temporary || open == nullptr || m_filePath != open)
        return true;
    long long const at = m_file.TELL();
    if (!m_writeBehind.IsDue(at))
        return true;
    // The file is handed over by path, so bytes up to this position must have left the stream's
    // buffer first.
    if (!m_file.FLUSH())
        return false;
    m_writeBehind.HandOver(m_filePath, at);
    return true;
}

bool I2DSliceIO::WriteFooter(std::vector<ISource2DSlices const*> const& sources)
{
    if (!m_file.IS_OPEN() || m_mode != Write)
        return false;
    return _WriteFooter(sources);
}

bool I2DSliceIO::ReadHeader(ITarget2DSlices* target)
{
    if (!m_file.IS_OPEN() || m_mode != Read)
        return false;
    m_properties.units = MUnit::GetIE();
    m_properties.resolution = 1;
    m_readError.clear();
    m_layerIndex = 0;
    m_layerPosition = -1;
    m_havePreviousZ = false;
    // The general text applies only if the format recorded no reason of its own, because _FailRead
    // keeps the first one.
    return _ReadHeader(target) || _FailRead("damaged or not of this format");
}

bool I2DSliceIO::ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag)
{
    if (!_StartLayer())
        return false;
    bool read = false;
    try
    {
        read = _ScanLayer(info, target, flag);
    }
    catch (std::exception const& e)
    {
        return _FailRead(std::string("cannot be read: ") + e.what());
    }
    return _EndLayer(read, info.z);
}

// Scans a layer and also offers the caller's slice to the format through m_scanSlice. The format
// signals with m_scanBuilt that it filled the slice. A true result with isBuilt false means the
// layer was scanned but the slice is empty.
bool I2DSliceIO::ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag, M2DSlice& built,
                           bool& isBuilt)
{
    isBuilt = false;
    built.Clear();
    m_scanSlice = &built;
    m_scanBuilt = false;
    bool ok = false;
    try
    {
        ok = ScanLayer(info, target, flag);
        if (ok && m_scanBuilt)
        {
            // The contours were filled in by the format, so a stored XY area may not match them;
            // the height comes from the scan info.
            built.InvalidateXYArea();
            built.GetZArea().SetZ(info.z);
            _CleanUpLayer(built);
            isBuilt = true;
        }
    }
    catch (std::exception const& e)
    {
        ok = _FailRead(std::string("cannot be read: ") + e.what());
    }
    // Reached after a caught exception too, so no pointer to the caller's slice outlives the call.
    m_scanSlice = nullptr;
    m_scanBuilt = false;
    if (!isBuilt)
        built.Clear();
    return ok;
}

bool I2DSliceIO::ReadFooter(ITarget2DSlices* target)
{
    if (!m_file.IS_OPEN() || m_mode != Read || HasReadError())
        return false;
    m_layerPosition = -1;
    if (_ReadFooter(target))
        return true;
    // Set directly, because with the position at -1 _FailRead would report a header failure.
    m_readError = "the end of the file cannot be read";
    return false;
}

void I2DSliceIO::_GetSlicesFromItems(M2DSliceConstDataItems const& items,
                                     std::vector<M2DSlice const*>& slices) const
{
    slices.resize(items.m_slices.size());
    for (std::size_t i = 0; i < items.m_slices.size(); ++i)
        slices[i] = items.m_slices[i].get();
}
