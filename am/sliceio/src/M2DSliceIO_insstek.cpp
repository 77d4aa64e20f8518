/*
 * Writes layers as a text program for a machine: moves along the vectors, with a block of commands
 * before and after each connected run. The steps share m_currentZ, the height of the layer being
 * written, and m_containerIndex, which picks the additional info for rotation and jump height.
 * _WriteHeaderPerSliceContainer therefore has to run before the layers of its container. Text goes
 * out through _Write, directly or by way of _Line, and a failure there comes back as false and
 * ends the layer.
 */
#include "am/sliceio/M2DSliceIO_insstek.h"

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

M2DSliceIO_insstek::M2DSliceIO_insstek()
{
    m_additionalInfo.max_load_factor(1.0f);
}

M2DSliceIO_insstek::~M2DSliceIO_insstek() = default;

// A second call for the same index replaces the first. The entry must be there before its
// container is written, since rotation and jump height are looked up at that time.
void M2DSliceIO_insstek::AddAdditionalSliceInfo(unsigned long index, AdditionalSliceInfo const& info)
{
    m_additionalInfo[index] = info;
}

bool M2DSliceIO_insstek::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

bool M2DSliceIO_insstek::_CloseFile()
{
    return true;
}

bool M2DSliceIO_insstek::_ReadHeader(ITarget2DSlices*)
{
    return false;
}

bool M2DSliceIO_insstek::_ReadLayer(M2DSlice&, ITarget2DSlices*, bool)
{
    return false;
}

bool M2DSliceIO_insstek::_ScanLayer(M2DSliceContainerScanInfo&, ITarget2DSlices*, bool)
{
    return false;
}

bool M2DSliceIO_insstek::_ReadFooter(ITarget2DSlices*)
{
    return false;
}

bool M2DSliceIO_insstek::_Write(std::string const& text)
{
    if (m_file.WRITE_STRING(text) == text.size())
        return true;
    _SetWriteError("the machine program could not be written");
    return false;
}

bool M2DSliceIO_insstek::_Line(char const* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // The limit leaves two bytes of the buffer unused, so at most 253 characters fit beside the
    // terminator. vsnprintf returns the length the full text would have had, so 254 or more means
    // it was cut; such a line is refused as a whole instead of being written short.
    int const n = std::vsnprintf(text, sizeof text - 2, format, args);
    va_end(args);
    if (n < 0 || n >= int(sizeof text) - 2)
    {
        _SetWriteError("a machine program line too long");
        return false;
    }
    return _Write(std::string(text, std::size_t(n)) + "\r\n");
}

bool M2DSliceIO_insstek::_WriteHeader(std::vector<ISource2DSlices const*> const&)
{
    // _Write adds no line ends, unlike _Line, so the string carries its own.
    return _Write("M82\r\nG90\r\nM71\r\nM73\r\nM75\r\nG4 P1000\r\nF0.85\r\n\r");
}

bool M2DSliceIO_insstek::_WriteHeaderPerSliceContainer(unsigned long index)
{
    // Stored before the early return, because _GetZvalueForJump needs the index even for a
    // container without rotation.
    m_containerIndex = index;
    auto const it = m_additionalInfo.find(index);
    if (it == m_additionalInfo.end() || !it->second.writeRotation)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "G0 C%.3f\r\nG0 A%.3f\r\n", it->second.angleC, it->second.angleA);
    return _Write(text);
}

bool M2DSliceIO_insstek::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    // A program without layers ends one millimetre above the platform.
    double const top = (m_currentZ == Unset ? 0.0 : double(m_currentZ)) + 1.0;
    // With the last layer at 12.5 this moves to 13.5 before the travel back to X0 Y0, so the
    // travel happens above the part.
    return _Line("G0 Z%.3f", top) && _Write("G1 X0.000 Y0.000\r\nM79\r\nE\r\n\r");
}

// Gives the height for travel moves. Without additional info that is z itself, so the jump stays
// at layer height. In converted units, with z 10 and zValue 5, Relative gives 15; otherwise zValue
// is a fixed height to which the profile's z offset is added, so an offset of 2 gives 7 whatever z
// is.
float M2DSliceIO_insstek::_GetZvalueForJump(float z) const
{
    auto const it = m_additionalInfo.find(m_containerIndex);
    if (it == m_additionalInfo.end())
        return z;
    if (it->second.zCompensation == AdditionalSliceInfo::Relative)
        return z + _ConvertUnits(it->second.zValue);
    return _ConvertUnits(it->second.zValue + profile.positionOffset[2]);
}

// Leaves m_currentZ alone, so that a jump can go up and still know the layer height to come back
// to.
bool M2DSliceIO_insstek::_WriteZValue(float z)
{
    return _Line("G0 Z%.3f", double(z));
}

// The one z move that also makes its height the current layer height, which later jumps start from
// and return to.
bool M2DSliceIO_insstek::_CalculateAndWriteZValue(float z)
{
    bool const ok = _WriteZValue(z);
    m_currentZ = z;
    return ok;
}

bool M2DSliceIO_insstek::_WriteMoveTo(float x, float y)
{
    m_lastX = x;
    m_lastY = y;
    return _Line("G1 X%.3f Y%.3f", double(x), double(y));
}

// Writes the same text as _WriteMoveTo but does not record the position; _WriteJumpTo does that
// itself.
bool M2DSliceIO_insstek::_WriteJumpLine(float x, float y)
{
    return _Line("G1 X%.3f Y%.3f", double(x), double(y));
}

// Goes to the jump height, travels, and returns to the layer height. The chain stops at the first
// line that fails, while the target is recorded as the last position either way.
bool M2DSliceIO_insstek::_WriteJumpTo(float x, float y)
{
    bool const ok = _WriteZValue(_GetZvalueForJump(m_currentZ)) && _WriteJumpLine(x, y) && _WriteZValue(m_currentZ);
    m_lastX = x;
    m_lastY = y;
    return ok;
}

// Does not come down again, because _WriteLayer follows with the move to the new layer's height.
// m_currentZ is still that of the layer before: with 10 there and a Relative zValue of 5, the
// travel runs at 15.
bool M2DSliceIO_insstek::_MoveToStartPoint(float x, float y)
{
    return _WriteZValue(_GetZvalueForJump(m_currentZ)) && _WriteMoveTo(x, y);
}

bool M2DSliceIO_insstek::_WritePreContour()
{
    return _Write("M61\r\nM93\r\nG4 P3500\r\nM63\r\n\r");
}

bool M2DSliceIO_insstek::_WritePostContour()
{
    return _Write("M60\r\nM62\r\nM99\r\n");
}

bool M2DSliceIO_insstek::_WriteLayerNumber(unsigned long n)
{
    return _Line("; LAYER_NO %lu", n);
}

bool M2DSliceIO_insstek::_WriteMoveTo(float x, float y, float e)
{
    m_lastX = x;
    m_lastY = y;
    return _Line("G1 X%g Y%g E%g", double(x), double(y), double(e));
}

bool M2DSliceIO_insstek::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                     M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    // The blocks to write: those that hold vectors, from the first slice with a block on.
    std::vector<M2DSliceVectorBlock const*> blocks;
    for (M2DSlice const* slice : slices)
    {
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            if (!b->empty())
                blocks.push_back(b);
    }
    if (blocks.empty())
        return true;
    // The move to the start point reads m_currentZ, so the first layer needs a real height in it
    // before that.
    if (m_currentZ == Unset)
        m_currentZ = _ConvertUnits(z);
    M2DSliceVector const& first = blocks.front()->front();
    if (!_MoveToStartPoint(_ConvertUnits(first.x1), _ConvertUnits(first.y1)) ||
        !_CalculateAndWriteZValue(_ConvertUnits(z)) || !_WriteAllVectorBlocks(blocks))
        return false;
    // Counts layers that were written completely; those without vectors returned earlier.
    ++m_layerCounter;
    return true;
}

bool M2DSliceIO_insstek::_WriteAllVectorBlocks(std::vector<M2DSliceVectorBlock const*> const& blocks)
{
    bool firstBlock = true;
    for (M2DSliceVectorBlock const* b : blocks)
    {
        if (b->empty())
            continue;
        M2DSliceVector const& v0 = b->front();
        // The first block needs no jump, as _WriteLayer has already moved to its start point.
        if (!firstBlock && !_WriteJumpTo(_ConvertUnits(v0.x1), _ConvertUnits(v0.y1)))
            return false;
        firstBlock = false;
        if (!_WritePreContour() || !_WriteMoveTo(_ConvertUnits(v0.x2), _ConvertUnits(v0.y2)))
            return false;
        for (std::size_t i = 1; i < b->size(); ++i)
        {
            M2DSliceVector const& v = (*b)[i];
            M2DSliceVector const& previous = (*b)[i - 1];
            // Vectors join when the end and start match exactly in the unconverted coordinates.
            // After (0,0)-(10,0) and (10,0)-(10,10) the moves simply continue, but a next vector
            // from (20,0) first closes the run, jumps, and opens a new one.
            if ((v.x1 != previous.x2 || v.y1 != previous.y2) &&
                (!_WritePostContour() || !_WriteJumpTo(_ConvertUnits(v.x1), _ConvertUnits(v.y1)) ||
                 !_WritePreContour()))
                return false;
            if (!_WriteMoveTo(_ConvertUnits(v.x2), _ConvertUnits(v.y2)))
                return false;
        }
        if (!_WritePostContour())
            return false;
    }
    return true;
}

// Writes moves and jumps without the pre and post contour commands, so a caller that needs them
// has to add them. The first vector has no predecessor and is therefore reached by a jump.
bool M2DSliceIO_insstek::_WriteContour(M2DSliceVectorBlock const& block)
{
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        M2DSliceVector const& v = block[i];
        bool const touches = i > 0 && v.x1 == block[i - 1].x2 && v.y1 == block[i - 1].y2;
        if (!touches && !_WriteJumpTo(_ConvertUnits(v.x1), _ConvertUnits(v.y1)))
            return false;
        if (!_WriteMoveTo(_ConvertUnits(v.x2), _ConvertUnits(v.y2)))
            return false;
    }
    return true;
}

bool M2DSliceIO_insstek::_WriteContours(std::vector<M2DSliceVectorBlock const*> const& blocks)
{
    for (M2DSliceVectorBlock const* b : blocks)
        if (!_WriteContour(*b))
            return false;
    return true;
}

bool M2DSliceIO_insstek::_WriteHatches(std::vector<M2DSliceVectorBlock const*> const& blocks)
{
    return _WriteContours(blocks);
}

// Measures from the last recorded target, so x and y must be in the converted units that the move
// methods take.
float M2DSliceIO_insstek::_GetJumpLength(float x, float y) const
{
    return _GetJumpLength(m_lastX, m_lastY, x, y);
}

float M2DSliceIO_insstek::_GetJumpLength(float x1, float y1, float x2, float y2)
{
    return float(std::hypot(double(x2) - double(x1), double(y2) - double(y1)));
}
