// The BLT program reader: the form of the file, then per layer its z, its jumps and the chains of moves.

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "LayerFileSupport.h"

#include "common/shared/MUnit.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Whether the line starts with a literal prefix (compared inline).
template <std::size_t N> bool _StartsWith(std::string_view line, char const (&prefix)[N])
{
    // N counts the literal's terminating zero, hence N - 1. The size is tested first so that
    // memcmp stays inside the line.
    return line.size() >= N - 1 && std::memcmp(line.data(), prefix, N - 1) == 0;
}

// The kind is a set of bits. One base type is chosen, Contour before AdditionalBorder before
// Hatch, while the flags add up: Hatch with Support and UpSkin becomes hatching with both flags
// set. A kind of 0 stays general.
M2DSliceVectorTypeInfo _TypeInfoOf(M2DSliceIO_bltlc::eVectorType kind)
{
    e2DSliceVectorType type = e2DSliceVectorTypeGeneral;
    if (kind & M2DSliceIO_bltlc::Contour)
        type = e2DSliceVectorTypeBorder;
    else if (kind & M2DSliceIO_bltlc::AdditionalBorder)
        type = e2DSliceVectorTypeBorderAdditional;
    else if (kind & M2DSliceIO_bltlc::Hatch)
        type = e2DSliceVectorTypeHatching;
    M2DSliceVectorTypeInfo info(type);
    if (kind & M2DSliceIO_bltlc::Support)
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    if (kind & M2DSliceIO_bltlc::BlockedPath)
        info.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    if (kind & M2DSliceIO_bltlc::UpSkin)
        info.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
    if (kind & M2DSliceIO_bltlc::DownSkin)
        info.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    if (kind & M2DSliceIO_bltlc::Core)
        info.SetIndex(e2DSliceVectorTypeIndexCore3D, -1);
    return info;
}
} // namespace

bool M2DSliceIO_bltlc::_Fault(std::string const& reason)
{
    // The first reason is kept, as later faults may only follow from it. The constant false lets
    // callers return the call directly.
    if (m_fault.empty())
        m_fault = reason;
    return false;
}

bool M2DSliceIO_bltlc::_ReadHeader(ITarget2DSlices*)
{
    // This comes before the fault is cleared, because stopping the workers can seek in the file
    // and so set a fault of its own.
    _StopPrefetch();
    m_prefetchTried = false;
    m_fault.clear();
    m_readUnits = MUnit::GetIE();
    char marker[37] = {};
    if (!m_file.SEEK(0, 0))
        return false;
    unsigned long const n = m_file.READ(marker, sizeof marker);
    // A file shorter than the marker counts as plain text.
    m_make_encryption = n == sizeof marker && std::memcmp(marker, ENCRYPTED_GUID.data(), sizeof marker) == 0;
    m_text_start = m_make_encryption ? static_cast<long long>(sizeof marker) : 0;
    // The first _ReadLine then loads the chunk at m_text_start. Without dropping the piece it
    // could be served bytes held from before the form of the file was known.
    m_first_read_pending = true;
    _DropPiece();
    std::string_view& line = m_line;
    // Lines before the first layer are skipped. The layer's line is put back, since _LoadLayer
    // looks for it again.
    while (_ReadLine(line))
        if (_StartsWith(line, ";Layer"))
            return _StepBack() || _FailRead("the first layer cannot be found again");
    if (!m_fault.empty())
        return _FailRead(m_fault);
    return _FailRead(std::string("no \"") + LAYER_NAME + "\" line" +
                     (m_make_encryption ? " (encrypted under another key?)" : ""));
}

bool M2DSliceIO_bltlc::_ReadFooter(ITarget2DSlices*)
{
    return true;
}

// Returns 1 when both coordinates were read, 0 when the line is no move with X and Y, and -1 when
// a number is bad, with the fault set. After -1, x may already be overwritten.
int M2DSliceIO_bltlc::_ReadVectorPoint(std::string_view line, std::int64_t& x, std::int64_t& y)
{
    if (!_StartsWith(line, "G01 "))
        return 0;
    // The first X after the code and the first Y from there (the lines are short: no library search).
    std::size_t xAt = VECTOR_G01.size();
    while (xAt < line.size() && line[xAt] != 'X')
        ++xAt;
    if (xAt == line.size())
        return 0;
    // Y is searched for only behind X, so "G01 Y5 X3" counts as no move and gives 0.
    std::size_t yAt = xAt;
    while (yAt < line.size() && line[yAt] != 'Y')
        ++yAt;
    if (yAt == line.size())
        return 0;
    return _ParseNumber(line, xAt + 1, x) && _ParseNumber(line, yAt + 1, y) ? 1 : -1;
}

// Returning true with found false means that the text ended before a z; the caller turns that into
// a fault.
bool M2DSliceIO_bltlc::_ReadLayerZValue(std::int64_t& z, bool& found)
{
    found = false;
    std::string_view& line = m_line;
    while (_ReadLine(line))
    {
        // A lone ";" is skipped here and does not count as the comment that sets z to 0.
        if (line.size() < 2)
            continue;
        if (line[0] == ';')
        {
            // No z before the layer's first comment: the layer lies at 0.
            z = 0;
            found = true;
            // The comment may be the layer's first ";Jump" or the next ";Layer", so it has to be
            // read again.
            return _StepBack();
        }
        if (_StartsWith(line, "G01 "))
        {
            std::size_t const at = line.find('Z', VECTOR_G01.size());
            if (at == std::string_view::npos)
                continue;
            found = true;
            return _ParseNumber(line, at + 1, z);
        }
    }
    return m_fault.empty();
}

// Finds the start point of the next chain. True with found false ends the layer, at the next
// layer's line or the end of the text; false means a fault.
bool M2DSliceIO_bltlc::_ReadJumpVector(std::int64_t& x, std::int64_t& y, bool& found)
{
    found = false;
    std::string_view& line = m_line;
    while (_ReadLine(line))
    {
        if (_StartsWith(line, ";Layer"))
            return _StepBack();
        if (!_StartsWith(line, ";Jump"))
            continue;
        // If the read failed for a reason of its own, _Fault keeps that reason instead of this
        // one.
        if (!_ReadLine(line))
            return _Fault("a jump at byte " + std::to_string(m_line_start) + " without its move");
        int const point = _ReadVectorPoint(line, x, y);
        if (point == 0)
            return _Fault("the jump before byte " + std::to_string(m_line_start) + " has no move with X and Y");
        found = point == 1;
        // With -1 the number parser has already set the fault.
        return found;
    }
    return m_fault.empty();
}

// Returns 0 for an unknown comment, a missing one, the end of the text and a fault alike, so the
// caller has to look at m_fault. An unknown comment is consumed.
M2DSliceIO_bltlc::eVectorType M2DSliceIO_bltlc::_SeekNextVector()
{
    std::string_view& line = m_line;
    while (_ReadLine(line))
    {
        if (line.empty() || line[0] != ';')
            continue;
        // A chain without its comment: the next jump or layer is left for the loop.
        if (_StartsWith(line, ";Jump") || _StartsWith(line, ";Layer"))
        {
            _StepBack();
            return eVectorType(0);
        }
        // The first name in the map's order that starts the line.
        static std::vector<std::pair<eVectorType, std::string_view>> const names(m_vector_type_map.begin(),
                                                                                 m_vector_type_map.end());
        // Where one name is the beginning of another, the earlier one in the map wins. The second
        // character is compared first, as the first is known to be ';'.
        for (auto const& [kind, name] : names)
            if (line.size() >= name.size() && line[1] == name[1] &&
                std::memcmp(line.data(), name.data(), name.size()) == 0)
                return kind;
        return eVectorType(0);
    }
    return eVectorType(0);
}

// Each move becomes a vector from the point before it: a jump to (0,0) with moves to (5,0) and
// (5,3) gives (0,0)-(5,0) and (5,0)-(5,3).
bool M2DSliceIO_bltlc::_LoadVectorBlock(MLayerInput& input, std::int64_t x, std::int64_t y)
{
    std::string_view& line = m_line;
    // The chain's code lines and its "S " line come before its first move.
    for (;;)
    {
        if (!_ReadLine(line))
            return m_fault.empty();
        if (_StartsWith(line, ";Jump") || _StartsWith(line, ";Layer"))
            return _StepBack();
        if (_StartsWith(line, "G01 "))
            break;
    }
    // The chain's moves go straight into the room the input places, and are handed over at the chain's end;
    // a chain longer than that room continues in m_vectors. A chain with a malformed number hands over none.
    M2DSliceVector* const placed = input.PlaceVectors(PlacedChainVectors);
    std::size_t count = 0;
    bool inPlace = true;
    // Every way out of the loop except a bad number passes through here, so the chain is handed
    // over once, from the place where it was gathered.
    auto const end = [&](bool result) {
        if (inPlace)
            input.KeepPlacedVectors(count);
        else
            input.AddVectors(m_vectors.data(), m_vectors.size());
        return result;
    };
    for (;;)
    {
        std::int64_t nx = 0, ny = 0;
        int const point = _ReadVectorPoint(line, nx, ny);
        if (point < 0)
        {
            // Vectors gathered in m_vectors have not been handed over yet, so only the placed room
            // needs giving up.
            if (inPlace)
                input.KeepPlacedVectors(0);
            return false;
        }
        // A comment ends the chain and is put back, as it may be the next ";Jump" or ";Layer";
        // another line ends it too but is consumed.
        if (point == 0)
            return end(!_StartsWith(line, ";") || _StepBack());
        // A chain that just fills the room stays in place; only one more move causes the change.
        // The vectors are copied before the room is given up, and assign discards those of an
        // earlier chain.
        if (inPlace && count == PlacedChainVectors)
        {
            m_vectors.assign(placed, placed + count);
            input.KeepPlacedVectors(0);
            inPlace = false;
        }
        if (inPlace)
            placed[count++] = M2DSliceVector(x, y, nx, ny);
        else
            m_vectors.emplace_back(x, y, nx, ny);
        x = nx;
        y = ny;
        // The end of the text closes the chain normally. After a fault the vectors read so far are
        // still handed over, but the result is false.
        if (!_ReadLine(line))
            return end(m_fault.empty());
    }
}

// False with an empty m_fault means that no further layer was found, or none before a limit; false
// with a fault means a damaged layer. The callers tell the two apart by m_fault.
bool M2DSliceIO_bltlc::_LoadLayer(MLayerInput& input, std::int64_t& z)
{
    std::string_view& line = m_line;
    bool layer = false;
    while (!layer && _ReadLine(line))
    {
        // The search limit applies to any line, the layer limit below only to a ";Layer" line. A
        // line starting exactly at the limit is already beyond it. It is put back so that
        // _TellFilePos gives its start, and the result is false whether or not that works.
        if (m_searchLimit >= 0 && m_line_start >= m_searchLimit)
        {
            m_pastLimit = true;
            return _StepBack() && false;
        }
        layer = _StartsWith(line, ";Layer");
    }
    if (!layer)
        return false;
    if (m_layerLimit >= 0 && m_line_start >= m_layerLimit)
    {
        m_pastLimit = true;
        return _StepBack() && false;
    }
    // The position is taken now, because each further line read moves m_line_start.
    input.GetScanInfo().position = m_line_start;
    input.GetScanInfo().positionGiven = true;
    bool found = false;
    if (!_ReadLayerZValue(z, found))
        return false;
    if (!found)
        return _Fault("the layer at byte " + std::to_string(input.GetScanInfo().position) + " has no z");
    input.GetScanInfo().z = z;
    // A chain of the kind before it continues that chain's block: the input is told only of a change.
    bool started = false;
    // Kind 0 is a real kind, so previous alone could not tell that no block is open yet.
    eVectorType previous = eVectorType(0);
    for (;;)
    {
        std::int64_t x = 0, y = 0;
        if (!_ReadJumpVector(x, y, found))
            return false;
        if (!found)
            break;
        eVectorType const kind = _SeekNextVector();
        if (!started || kind != previous)
        {
            // The type info is built once per kind and then reused from m_type_infos.
            auto info = m_type_infos.find(kind);
            if (info == m_type_infos.end())
                info = m_type_infos.emplace(kind, _TypeInfoOf(kind)).first;
            input.AddNewVectorBlock(info->second);
            started = true;
            previous = kind;
        }
        // A fault in _SeekNextVector also comes back as kind 0, so it is tested before the chain
        // is read.
        if (!m_fault.empty() || !_LoadVectorBlock(input, x, y))
            return false;
    }
    // The last chain may have had no moves, which leaves its block empty.
    input.RemoveLastVectorBlockIfEmpty(true);
    input.Finalize();
    return true;
}

bool M2DSliceIO_bltlc::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool)
{
    if (_GetScanSlice() == nullptr)
        _StopPrefetch(); // only measured: the workers' slices would go unused
    else if (_TakePrefetched(info))
    {
        _SetScanBuilt(true);
        return true;
    }
    // When no prefetched layer is taken, the reader stands behind the last one that was, so
    // reading in order continues without a gap.
    std::int64_t z = 0;
    bool const ok = LayerFileSupport::ScanLayerInto(info, _GetScanSlice(), _LayerVectorRoom(),
                                                    [&](MLayerInput& input) { return _LoadLayer(input, z); });
    _SetScanBuilt(ok);
    // At the end of the text there is no fault, and false is returned without a reported failure.
    return ok || (!m_fault.empty() && _FailRead(m_fault));
}

bool M2DSliceIO_bltlc::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    // Stopping the workers also moves this reader behind the last layer taken from them, which is
    // where _LoadLayer has to start.
    _StopPrefetch();
    bool const ok = LayerFileSupport::ReadLayerInto(
        slice, _LayerVectorRoom(), [&](MLayerInput& input, std::int64_t& z) { return _LoadLayer(input, z); });
    return ok || (!m_fault.empty() && _FailRead(m_fault));
}
